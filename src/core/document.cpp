#include "core/document.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/phoneme_table.h"

namespace tavlenor {

using platform::Answer;
using platform::Buttons;
using platform::Owner;
using platform::Raster;

VoiceDocument::~VoiceDocument() {
  stop_playback(*this);
  // The arrays, the tracker, the surfaces and the sound device are released by their owners in
  // reverse order of declaration; whatever was never allocated is simply empty.
}

Answer show_message(const VoiceDocument& document, Owner owner, std::string_view text,
                    std::string_view caption, Buttons buttons) {
  if (document.ports.dialogs == nullptr) return Answer::cancel;
  return document.ports.dialogs->message_box(owner, text, caption, buttons);
}

namespace {

void create_surfaces(ViewSurfaces& s) {
  s.waveform = Raster(755, 130);
  s.ruler = Raster(755, 20);
  s.syllables = Raster(755, 30);
  s.f0 = Raster(755, 102);
  s.f0_scale = Raster(26, 102);
  s.volume = Raster(755, 91);
  s.selection_mask = Raster(755, 130);
  s.selection_mask.fill_rect(0, 0, 754, 130, {200, 200, 100});
}

void reset_syllables(VoiceDocument& document) {
  for (Syllable& s : document.syllables) {
    s = Syllable{};
    s.start_frame = -1;
  }
  document.selected_syllable = -1;
}

}  // namespace

bool setup_document(VoiceDocument& document, const DocumentPorts& ports) {
  document.ports = ports;
  document.sound_device = ports.sound ? ports.sound->open_default_device() : nullptr;
  if (!document.sound_device) {
    show_message(document, Owner::none, "DirectSoundが生成できません\nDirectSoundの使用が不可能です",
                 "");
    return false;
  }
  if (!document.sound_device->set_cooperative_level()) {
    show_message(document, Owner::none, "DirectSoundの協調に失敗しました", "");
    return false;
  }
  create_surfaces(document.surfaces);
  if (ports.clock != nullptr && ports.clock->has_performance_counter()) {
    document.has_perf_counter = true;
    document.seconds_per_count = 1.0f / static_cast<float>(ports.clock->performance_frequency());
  } else {
    document.has_perf_counter = false;
    document.seconds_per_count = 0.001f;
  }
  reset_syllables(document);
  document.inv_ln2 = 1.0f / std::log(2.0f);
  fill_phoneme_table(document.phoneme_table);
  return true;
}

namespace {

// Asks a running stream thread to stop, waits until it has released its buffer, and joins it.
// The request is a compare-and-swap so that a thread finishing on its own at the same moment
// (writing 2) is never overwritten with a request that nobody would answer.
void finish_stream_thread(VoiceDocument& document) {
  if (!document.play_thread.joinable()) return;
  int32_t expected = kStreaming;
  document.stop_state.compare_exchange_strong(expected, kStopRequested, std::memory_order_acq_rel,
                                              std::memory_order_acquire);
  platform::Clock* clock = document.ports.clock;
  if (expected != kStreamFinished) {
    while (document.stop_state.load(std::memory_order_acquire) != kStreamFinished) {
      if (clock != nullptr) {
        clock->sleep_ms(1);
      } else {
        std::this_thread::yield();
      }
    }
    if (clock != nullptr) clock->yield();
  }
  document.play_thread.join();
}

}  // namespace

void clear_stream_state(VoiceDocument& document) {
  // A thread cannot simply be forgotten; in the normal order stop_playback has already joined it.
  finish_stream_thread(document);
  document.wave_file.reset();
  document.sound_buffer.reset();
  document.stream_handle.close();
}

void stop_playback(VoiceDocument& document) {
  finish_stream_thread(document);
  // Only now, with the thread gone (state 2 read with acquire), are the handles the main
  // thread's to close.
  document.wave_file.reset();
  document.stream_handle.close();
  clear_stream_state(document);
}

int32_t frame_count(const VoiceDocument& document) {
  return document.tracker ? document.tracker->output.frame_count : 0;
}

int32_t readable_frames(const VoiceDocument& document) {
  const size_t held = std::min(document.f0_track.size(), document.volume_track.size());
  return static_cast<int32_t>(
      std::min<size_t>(static_cast<size_t>(std::max(frame_count(document), 0)), held));
}

int32_t round_half_away(double x) {
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  if (std::isnan(x)) return 0;
  if (x <= lo) return std::numeric_limits<int32_t>::min();
  if (x >= hi) return std::numeric_limits<int32_t>::max();
  const auto whole = static_cast<int64_t>(x);
  if (x >= 0) {
    const auto tenths = static_cast<int64_t>(10 * x);
    return static_cast<int32_t>(tenths % 10 >= 5 ? whole + 1 : whole);
  }
  const auto tenths = static_cast<int64_t>(-10 * x);
  return static_cast<int32_t>(tenths % 10 >= 5 ? whole - 1 : whole);
}

FrameClock::FrameClock(const pitch::PitchParams& params, int32_t sample_rate) {
  if (sample_rate <= 0) return;
  // The tracker's own rule for its step: the single-precision period times the rate, rounded
  // half away from zero.
  const double samples = double{params.frame_period} * sample_rate;
  // No period (or NaN, or one too long for a step): nothing better than 10 ms is known.
  if (!(samples > 0 && samples < std::numeric_limits<int32_t>::max())) return;
  step_ = std::max(pitch::round_away(samples), 1);
  rate_ = sample_rate;
  interval_ = static_cast<float>(step_ / static_cast<double>(rate_));
}

FrameClock frame_clock(const VoiceDocument& document) {
  if (!document.tracker) return FrameClock{};
  return FrameClock(document.tracker->params, document.signal.sample_rate);
}

int32_t time_to_frame(const VoiceDocument& document, float seconds) {
  return frame_clock(document).frame_at(seconds);
}

float frame_to_seconds(const VoiceDocument& document, int32_t frame) {
  return frame_clock(document).seconds(frame);
}

}  // namespace tavlenor
