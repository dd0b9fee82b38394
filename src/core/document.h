#pragma once
// The one open recording and what the user made of it: the recording as loaded (written only by
// the WAVE loader) and the content (see core/content.h for who writes which part). The state of
// the views belongs to the shell, that of playback to the audio layer and that of an export to
// the export itself.

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/content.h"
#include "core/recording.h"
#include "pitch/records.h"
#include "platform/progress.h"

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
  // Where the tracker's own messages go (its failures, worded by itself); null: nowhere.
  platform::MessageSink* messages = nullptr;
  platform::ProgressReporter* progress = nullptr;  // null: the analysis shows no progress
  DocumentListener* listener = nullptr;            // may be null
};

struct NoteEvidence;  // auto/note_evidence.h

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
  // The channel the next load is to read (set by the caller before load_wave; read by the loader).
  int32_t requested_channel = kDefaultChannel;
  // Whether the next load keeps the tracker's signal. Work that never runs the tracker again
  // (exports, syllable and lyric edits, listings) loads only the geometry and the envelopes; the
  // signal's rate and length are still set, its samples stay empty.
  bool keep_signal = true;
  // Whether the next load reads the samples at all. Work on a project's tracks and syllables alone
  // (listings, syllable and lyric edits, segmentation, exports) sets it false: the recording is
  // then checked by its header (format, rate, length and the frames they give), the geometry and
  // the signal's rate and length are set, and neither envelopes nor samples are read.
  bool scan_samples = true;
  // The size of the recording's data chunk that a project being loaded names (set by
  // open_content, checked by the re-attachment of its recording); -1 outside a project load.
  int32_t project_data_size = -1;
  // The voice's range the last automatic analysis of this document found (0 and 0: none yet), so
  // that limits typed afterwards that would hide part of it can be warned about.
  float voice_low = 0;
  float voice_high = 0;
  // What the automatic steps measured of the recording (auto/note_evidence.h), kept so that the
  // next step on the same recording (the lyrics after the syllables) does not measure it again.
  // No part of the document's content or history; the loader drops it with the recording.
  mutable std::shared_ptr<const NoteEvidence> note_evidence;
};

// The number of frames of the open recording's analysis.
int32_t frame_count(const VoiceDocument& document);
// The frames that both tracks really hold: the frame count, but never past the end of
// `f0_track` or `volume_track`.
int32_t readable_frames(const Analysis& analysis);
int32_t readable_frames(const VoiceDocument& document);

// Where a document's analysis reports: its progress port and its message sink, or stand-ins that
// nobody sees for those it has not.
platform::Reporting document_reporting(const VoiceDocument& document);

// The time base of the frames. A frame lasts as long as the tracker's frame step: `step` samples
// at the sample rate, the step being the frame period times the rate rounded to whole samples
// (160 at 16 kHz, 441 at 44.1 kHz, but 220 at 22.05 kHz). The interval is step / rate rounded to
// single precision, as the tracker computes it. Where the step is exact (8, 16, 32, 44.1, 48,
// 88.2 and 96 kHz) the interval is the single-precision 0.01 itself, so every time and frame
// comes out bit for bit as on a fixed 10 ms grid; at 22.05 kHz it is 9.977 ms, and a grid of
// 10 ms would drift from the recording by 0.23 %.
class FrameClock {
 public:
  // Frames of 10 ms (one sample at 100 Hz): the time base of a document without a recording.
  FrameClock() = default;
  // The frames a tracker with `params` makes of a signal at `sample_rate`. Without a usable rate
  // or period the frames are 10 ms; a period shorter than half a sample counts as one sample.
  FrameClock(const pitch::PitchParams& params, int32_t sample_rate);

  int32_t step() const { return step_; }  // samples per frame
  int32_t rate() const { return rate_; }  // samples per second
  // Seconds per frame: step / rate in double, rounded to single precision.
  float interval() const { return interval_; }
  // True when the interval is the single-precision 0.01 that the 10 ms grid uses.
  bool ten_milliseconds() const { return interval_ == 0.01f; }

  // Frame to seconds: frame x interval in single precision.
  float seconds(int32_t frame) const { return static_cast<float>(frame) * interval_; }
  // Seconds to frame: t / interval as a float, then round_half_away.
  int32_t frame_at(float seconds) const;

 private:
  int32_t step_ = 1;
  int32_t rate_ = 100;
  float interval_ = 0.01f;
};

// The frames of a recording's analysis: its frame period at the rate of the signal (10 ms frames
// before there is an analysis).
FrameClock frame_clock(const Recording& recording, const Analysis& analysis);
FrameClock frame_clock(const VoiceDocument& document);
// Seconds to frame and back on the document's own frame clock.
int32_t time_to_frame(const VoiceDocument& document, float seconds);
float frame_to_seconds(const VoiceDocument& document, int32_t frame);

}  // namespace tavlenor
