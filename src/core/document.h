#pragma once
// The one open recording and what the user made of it: the recording as loaded (written only by
// the WAVE loader) and the content (see core/content.h for who writes which part). The state of
// the views belongs to the shell, that of playback to the audio layer and that of an export to
// the export itself.

#include <cstdint>
#include <string_view>

#include "core/content.h"
#include "core/recording.h"
#include "platform/dialogs.h"

namespace tavlenor {

// What the document tells the window about. The shell implements it; the command-line tool and
// most tests leave it out.
class DocumentListener {
 public:
  virtual ~DocumentListener() = default;
  // The F0 limits of a new analysis, formatted for the minimum and maximum edit boxes.
  virtual void show_f0_limits(std::string_view min_text, std::string_view max_text) = 0;
};

// The services a document's operations use, in place of the instance and main-window handles.
struct DocumentPorts {
  platform::Dialogs* dialogs = nullptr;  // null: nothing is shown, every question is declined
  DocumentListener* listener = nullptr;  // may be null
};

class VoiceDocument {
 public:
  // A created document: no recording, no analysis, every syllable entry free.
  VoiceDocument() = default;
  explicit VoiceDocument(const DocumentPorts& p) : ports(p) {}
  VoiceDocument(const VoiceDocument&) = delete;
  VoiceDocument& operator=(const VoiceDocument&) = delete;

  DocumentPorts ports;
  Recording recording;
  Content content;
};

// The number of frames of the open recording's analysis.
int32_t frame_count(const VoiceDocument& document);
// The frames that both tracks really hold: the frame count, but never past the end of
// `f0_track` or `volume_track`.
int32_t readable_frames(const Analysis& analysis);
int32_t readable_frames(const VoiceDocument& document);

// The dialogs a document's operations report through: its port, or the stand-in that shows
// nothing and declines every question when it has none.
platform::Dialogs& document_dialogs(const VoiceDocument& document);

// A message box through the document's dialogs, owned by the main window or by nobody.
platform::Answer show_message(const VoiceDocument& document, platform::Owner owner,
                              std::string_view text, std::string_view caption,
                              platform::Buttons buttons = platform::Buttons::ok);

// Seconds to frame: t / 0.01 as a float, then round_half_away.
int32_t time_to_frame(float seconds);
// Frame to seconds: frame * 0.01 in single precision.
float frame_to_seconds(int32_t frame);

}  // namespace tavlenor
