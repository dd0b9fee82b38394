#include "core/analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/analysis_constants.h"
#include "core/block_scan.h"
#include "core/wave.h"
#include "pitch/tracker.h"

namespace tavlenor {
namespace {

// The largest window that still keeps every sum and index in range; real recordings have
// blocks of at most 0.5 ms and so a half-width of at least 40.
constexpr int32_t kMaxHalfWindow = 1 << 24;

// The volume of one frame: the mean peak magnitude over the 2W blocks around the block at the
// time of frame m + 1, as 40 x log10 of it.
// The sum of the analysed channel's block peaks over blocks first .. end - 1: its own peaks where
// the envelopes show more than that channel, the envelopes' otherwise.
int64_t peak_sum(const Recording& d, int64_t first, int64_t end) {
  int64_t sum = 0;
  if (!d.analysed_peaks.empty()) {
    for (int64_t j = first; j < end; ++j) sum += d.analysed_peaks[static_cast<size_t>(j)];
    return sum;
  }
  for (int64_t j = first; j < end; ++j) {
    const auto at = static_cast<size_t>(j);
    sum += envelope_peak(d.envelope_high[at], d.envelope_low[at]);
  }
  return sum;
}

int8_t frame_volume(const Recording& d, const FrameClock& clock, int32_t m, int32_t half_window) {
  // Product and quotient in single precision: frame 99 of a 10 s, 44.1 kHz recording centres on
  // block 2450 (double precision would give 2449).
  const auto centre = static_cast<int64_t>(clock.seconds(m + 1) / d.block_seconds);
  const int64_t end = std::min<int64_t>(centre + half_window, d.block_count);
  const int64_t sum = peak_sum(d, std::max<int64_t>(centre - half_window, 1), end);
  const auto level =
      static_cast<float>(static_cast<float>(sum) / static_cast<float>(half_window) * 0.5);
  // A level below 1 (and silence) would give a negative or undefined logarithm.
  if (!(level >= 1.0f)) return 0;
  const auto log_level = static_cast<float>(std::log10(static_cast<double>(level)));
  const auto volume = static_cast<int32_t>(40.0 * static_cast<double>(log_level));
  return static_cast<int8_t>(std::clamp(volume, 0, 127));
}

}  // namespace

int32_t volume_half_window(float block_seconds) {
  if (!(block_seconds > 0)) return 0;
  // A width, not a place in time: it stays 5 ms at every rate, while the window's centre follows
  // the frame clock.
  const double blocks_in_5ms =
      std::floor(static_cast<double>(0.01f) / static_cast<double>(block_seconds) * 0.5);
  return static_cast<int32_t>(4 * std::min<double>(blocks_in_5ms, kMaxHalfWindow / 4));
}

void derive_volume_frames(VoiceDocument& document, int32_t first, int32_t last) {
  const Recording& r = document.recording;
  std::vector<int8_t>& volume = document.content.analysis.volume_track;
  const int32_t held = static_cast<int32_t>(volume.size());
  first = std::max(first, 0);
  last = std::min(last, held);
  const int32_t half_window = volume_half_window(r.block_seconds);
  const FrameClock clock = frame_clock(document);
  const auto blocks = static_cast<size_t>(std::max(r.block_count, 0));
  const bool envelopes_complete = r.envelope_high.size() >= blocks &&
                                  r.envelope_low.size() >= blocks &&
                                  (r.analysed_peaks.empty() || r.analysed_peaks.size() >= blocks);
  for (int32_t m = first; m < last; ++m) {
    volume[static_cast<size_t>(m)] =
        half_window > 0 && envelopes_complete ? frame_volume(r, clock, m, half_window) : 0;
  }
}

void derive_volume(VoiceDocument& d) { derive_volume_frames(d, 0, std::max(frame_count(d), 0)); }

std::string format_f0_limit(float hz) {
  char text[256];
  std::snprintf(text, sizeof text, "%3.0f", static_cast<double>(hz));
  return text;
}

Result run_tracker(const VoiceDocument& document, const pitch::PitchParams& params,
                   Analysis& analysis) {
  pitch::PitchTracker tracker;
  tracker.params = params;
  if (!tracker.run(document_reporting(document), document.recording.signal)) {
    return Result::failed(tracker.cancelled() ? MessageId::analysis_cancelled
                                              : MessageId::analysis_failed);
  }
  pitch::TrackerOutput& output = tracker.output;
  Analysis a;
  a.f0_floor = params.f0_floor;
  a.f0_ceiling = params.f0_ceiling;
  a.frame_period = params.frame_period;
  a.frame_count = output.frame_count;
  a.f0_track = std::move(output.f0);
  // A tracker that kept fewer values than it counted leaves the rest unvoiced.
  a.f0_track.resize(static_cast<size_t>(std::max(output.frame_count, 0)), 0.0f);
  analysis = std::move(a);
  return Result::ok();
}

namespace {

void announce_limits(const VoiceDocument& d) {
  if (d.ports.listener == nullptr) return;
  const Analysis& a = d.content.analysis;
  d.ports.listener->show_f0_limits(format_f0_limit(a.f0_floor), format_f0_limit(a.f0_ceiling));
}

}  // namespace

Result open_wave(VoiceDocument& d, const char* path) {
  // One box from the first moment: the read, the tracker's run and the volume fill their shares
  // of its bar.
  const platform::Reporting outer = document_reporting(d);
  platform::StagedProgress box(outer, {0.05, 0.93, 0.02}, pitch::kProgressCaption,
                               pitch::kProgressText);
  const DocumentPorts ports = d.ports;
  d.ports.progress = &box;
  d.ports.messages = &box;
  Result opened = load_wave(d, path);
  Analysis analysis;
  if (opened) {
    box.enter(1);
    opened = run_tracker(d, pitch::PitchParams{}, analysis);
  }
  d.ports = ports;
  if (!opened) return opened;
  d.content.analysis = std::move(analysis);
  announce_limits(d);
  Analysis& a = d.content.analysis;
  a.volume_track.assign(a.f0_track.size(), 0);
  box.enter(2);
  // The volume in pieces, asking between them.
  constexpr int32_t kVolumeFrames = 1 << 15;
  const int32_t frames = std::max(frame_count(d), 0);
  for (int32_t first = 0; first < frames; first += kVolumeFrames) {
    derive_volume_frames(
        d, first, static_cast<int32_t>(std::min<int64_t>(int64_t{first} + kVolumeFrames, frames)));
    box.advance(static_cast<double>(first) / frames);
    if (box.cancelled()) return Result::failed(MessageId::analysis_cancelled);
  }
  return Result::ok();
}

Result open_content(VoiceDocument& d, Content&& loaded, int32_t expected_data_size) {
  std::memcpy(d.content.wave_path, loaded.wave_path, sizeof d.content.wave_path);
  d.content.analysis = std::move(loaded.analysis);
  announce_limits(d);
  d.content.syllables = loaded.syllables;
  d.content.tempo = loaded.tempo;
  d.project_data_size = expected_data_size;
  return reattach_wave(d);
}

}  // namespace tavlenor
