#pragma once
// How the second 播放 (under the F0 panel) plays the selection: the F0 curve as a tone, with the
// voice (the tone taking its share of the mix) or alone. It lasts from run to run in the config
// folder's "listening-settings", a "name=value" line each (tone-with-voice=1, tone-share=50); a
// line that does not read keeps the default.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavlenor::ui {

inline constexpr const char* kListeningSettingsName = "listening-settings";

struct ListeningSettings {
  bool tone_with_voice = true;
  int32_t tone_share = 50;  // the tone's share of the mix with the voice, in percent (0..100)

  static constexpr size_t kMaxFileBytes = 4096;
  static ListeningSettings parse(std::string_view text);
  std::string text() const;

  // The gains the tone's playback gives the voice and the tone: shares adding up to 1 with the
  // voice (so that the two never clip together), the tone at full level alone.
  float voice_gain() const;
  float tone_gain() const;
  // The share as its box shows it ("50").
  std::string share_text() const;
  // The settings with the share typed into that box: a whole number 0..100, "%" after it allowed;
  // nothing when it reads as none.
  std::optional<ListeningSettings> with_share_text(std::string_view typed) const;

  bool operator==(const ListeningSettings&) const = default;
};

ListeningSettings load_listening_settings(const std::string& folder);
bool save_listening_settings(const std::string& folder, const ListeningSettings& settings);

}  // namespace tavlenor::ui
