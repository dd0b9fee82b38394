#include "core/analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/view_caches.h"
#include "core/wave.h"

namespace tavlenor {
namespace {

// For a document without dialogs: every question is declined, nothing is shown.
class SilentDialogs final : public platform::Dialogs {
 public:
  platform::Answer message_box(platform::Owner, std::string_view, std::string_view,
                               platform::Buttons) override {
    return platform::Answer::cancel;
  }
  std::optional<std::string> file_dialog(platform::Owner, const platform::FileDialogSpec&) override {
    return std::nullopt;
  }
  void show_progress(std::string_view, std::string_view) override {}
  void update_progress(double) override {}
  void close_progress() override {}
};

// The largest window that still keeps every sum and index in range; real recordings have
// blocks of at most 0.5 ms and so a half-width of at least 40.
constexpr int32_t kMaxHalfWindow = 1 << 24;

// The volume of one frame: the mean peak magnitude over the 2W blocks around the block at the
// time of frame m + 1, as 40 x log10 of it.
int8_t frame_volume(const VoiceDocument& d, const FrameClock& clock, int32_t m,
                    int32_t half_window) {
  // Product and quotient in single precision: frame 99 of a 10 s, 44.1 kHz recording centres on
  // block 2450 (double precision would give 2449).
  const auto centre = static_cast<int64_t>(clock.seconds(m + 1) / d.block_seconds);
  const int64_t end = std::min<int64_t>(centre + half_window, d.block_count);
  int64_t sum = 0;
  for (int64_t j = std::max<int64_t>(centre - half_window, 1); j < end; ++j) {
    sum += std::max(65 - int{d.envelope_high[static_cast<size_t>(j)]},
                    int{d.envelope_low[static_cast<size_t>(j)]} - 65);
  }
  const auto level = static_cast<float>(static_cast<float>(sum) /
                                        static_cast<float>(half_window) * 0.5);
  // A level below 1 (and silence) would give a negative or undefined logarithm.
  if (!(level >= 1.0f)) return 0;
  const auto log_level = static_cast<float>(std::log10(static_cast<double>(level)));
  const auto volume = static_cast<int32_t>(40.0 * static_cast<double>(log_level));
  return static_cast<int8_t>(std::clamp(volume, 0, 127));
}

}  // namespace

platform::Dialogs& document_dialogs(const VoiceDocument& document) {
  static SilentDialogs silent;
  return document.ports.dialogs != nullptr ? *document.ports.dialogs : silent;
}

int32_t volume_half_window(float block_seconds) {
  if (!(block_seconds > 0)) return 0;
  // A width, not a place in time: it stays 5 ms at every rate, while the window's centre follows
  // the frame clock.
  const double blocks_in_5ms =
      std::floor(static_cast<double>(0.01f) / static_cast<double>(block_seconds) * 0.5);
  return static_cast<int32_t>(4 * std::min<double>(blocks_in_5ms, kMaxHalfWindow / 4));
}

void derive_volume_frames(VoiceDocument& d, int32_t first, int32_t last) {
  const int32_t held = static_cast<int32_t>(d.volume_track.size());
  first = std::max(first, 0);
  last = std::min(last, held);
  const int32_t half_window = volume_half_window(d.block_seconds);
  const FrameClock clock = frame_clock(d);
  const bool envelopes_complete = d.envelope_high.size() >= static_cast<size_t>(d.block_count) &&
                                  d.envelope_low.size() >= static_cast<size_t>(d.block_count);
  for (int32_t m = first; m < last; ++m) {
    d.volume_track[static_cast<size_t>(m)] =
        half_window > 0 && envelopes_complete ? frame_volume(d, clock, m, half_window) : 0;
  }
}

void derive_volume(VoiceDocument& d) {
  derive_volume_frames(d, 0, std::max(frame_count(d), 0));
}

std::string format_f0_limit(float hz) {
  char text[256];
  std::snprintf(text, sizeof text, "%3.0f", static_cast<double>(hz));
  return text;
}

void take_over_f0(VoiceDocument& d) {
  pitch::TrackerOutput& output = d.tracker->output;
  std::vector<float> f0 = std::move(output.f0);
  output.f0 = {};
  // A tracker that kept fewer values than it counted leaves the rest unvoiced.
  f0.resize(static_cast<size_t>(std::max(output.frame_count, 0)), 0.0f);
  d.f0_track = std::move(f0);
}

bool open_wave(VoiceDocument& d, const char* path) {
  if (!load_wave(d, path)) return false;
  d.tracker = std::make_unique<pitch::PitchTracker>();
  d.zoom = 0;
  d.scroll_pos = 0;
  if (!d.tracker->run(document_dialogs(d), d.signal)) return false;
  if (d.ports.listener != nullptr) {
    d.ports.listener->show_f0_limits(format_f0_limit(d.tracker->params.f0_floor),
                                     format_f0_limit(d.tracker->params.f0_ceiling));
  }
  take_over_f0(d);
  d.volume_track.assign(d.f0_track.size(), 0);
  derive_volume(d);
  build_f0_axis(d);
  build_view_caches(d);
  return true;
}

}  // namespace tavlenor
