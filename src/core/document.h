#pragma once
// Everything the program knows about the one open recording: the WAVE file and its format, the
// display envelopes, the tracker's signal and result, the two per-frame tracks, the syllables and
// the per-recording state of the views, the exporters and playback.

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "core/sample_stream.h"
#include "pitch/tracker.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/raster.h"
#include "platform/sound.h"

namespace tavlenor {

class VoiceDocument;

// What the document tells the window about. The shell implements it; the command-line tool and
// most tests leave it out.
class DocumentListener {
 public:
  virtual ~DocumentListener() = default;
  // The tracker's F0 limits, formatted for the minimum and maximum edit boxes.
  virtual void show_f0_limits(std::string_view min_text, std::string_view max_text) = 0;
  // The F0 display range was fixed anew: the scale beside the F0 panel has to be redrawn.
  virtual void f0_axis_changed(VoiceDocument& document) = 0;
};

// The services a document uses, in place of the instance and main-window handles.
struct DocumentPorts {
  platform::Dialogs* dialogs = nullptr;
  platform::SoundSystem* sound = nullptr;
  platform::Clock* clock = nullptr;
  DocumentListener* listener = nullptr;  // may be null
};

// Format of the open WAVE file (the PCM wave format record).
struct WaveFormat {
  uint16_t wFormatTag = 0;
  uint16_t nChannels = 0;
  uint32_t nSamplesPerSec = 0;
  uint32_t nAvgBytesPerSec = 0;
  uint16_t nBlockAlign = 0;
  uint16_t wBitsPerSample = 0;
  uint16_t cbSize = 0;
};

// Which channel of a recording the tracker and the volume curve read, as asked before a load.
// 0, 1, ...: that channel. kDefaultChannel: the second channel (a mono file's only one), or the
// loudest channel when that one is silent. kMixedChannels: the mean of all channels.
inline constexpr int32_t kDefaultChannel = -2;
inline constexpr int32_t kMixedChannels = -1;

constexpr int kLyricBytes = 10;  // 9 bytes of Shift-JIS text and the terminator

struct Syllable {
  int32_t start_frame = 0;  // -1 marks a free entry
  int32_t end_frame = 0;    // exclusive
  char lyric[kLyricBytes] = {};
  int32_t note = 0;  // written by the exporters before they use it

  bool occupied() const { return start_frame >= 0; }
};

constexpr int kSyllableCapacity = 1000;
using SyllableTable = std::array<Syllable, kSyllableCapacity>;

// One row of the kana-to-phoneme table.
struct PhonemeRow {
  char kana[10] = {};     // Shift-JIS
  char phoneme[10] = {};  // ASCII phoneme symbols separated by spaces
};
constexpr int kPhonemeRows = 181;
using PhonemeTable = std::array<PhonemeRow, kPhonemeRows>;

// The off-screen images of the views (sizes in the rendering code).
struct ViewSurfaces {
  platform::Raster waveform, ruler, syllables, f0, f0_scale, volume, selection_mask;
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using CFile = std::unique_ptr<std::FILE, FileCloser>;

// Playback handshake between the main thread and the stream thread.
enum StopState : int32_t { kStreaming = 0, kStopRequested = 1, kStreamFinished = 2 };

class VoiceDocument {
 public:
  // A created document: every field zero or empty.
  VoiceDocument() = default;
  // Stops playback first, then frees what exists.
  ~VoiceDocument();
  VoiceDocument(const VoiceDocument&) = delete;
  VoiceDocument& operator=(const VoiceDocument&) = delete;

  DocumentPorts ports;  // stands in for the instance and main-window handles

  std::vector<uint8_t> envelope_high;  // per block, 1..65 (1 = positive full scale)
  std::vector<uint8_t> envelope_low;   // per block, 65..130
  SyllableTable syllables{};
  std::vector<int8_t> volume_track;  // per frame, 0..72
  std::vector<float> f0_track;       // per frame, Hz, 0 = unvoiced
  std::unique_ptr<pitch::PitchTracker> tracker;
  int32_t f0_axis_top = 0;
  int32_t f0_axis_bottom = 0;
  std::vector<uint8_t> view_high;
  std::vector<uint8_t> view_low;
  std::vector<int32_t> view_f0_y;
  std::vector<int8_t> view_volume_y;
  int32_t view_columns = 0;
  // The view caches hold the columns view_first .. view_first + size - 1 of the view_columns:
  // all of them, or for deep zooms a window around the view (see core/view_caches.h).
  int32_t view_first = 0;
  pitch::SignalBuffer signal;
  bool has_perf_counter = false;
  int64_t play_start_count = 0;
  double play_from = 0;
  double play_to = 0;
  float seconds_per_count = 0;
  int32_t selected_syllable = 0;
  int64_t smfbuf_used = 0;
  // The most bytes an export may put into the buffer: a MIDI track's 32-bit length field counts
  // them and the 4 bytes of its end-of-track event. Tests lower it.
  int64_t smfbuf_limit = 0xFFFFFFFF - 4;
  std::vector<uint8_t> smfbuf;  // grows during an export; empty, without memory, while none runs
  float inv_ln2 = 0;
  PhonemeTable phoneme_table{};
  std::unique_ptr<platform::SoundDevice> sound_device;
  std::unique_ptr<platform::SoundBuffer> sound_buffer;
  WaveFormat wave_format;
  CFile wave_file;
  char wave_path[256] = {};
  int32_t sound_buffer_bytes = 0;
  std::thread play_thread;
  int32_t data_size = 0;
  int32_t data_read = 0;
  int32_t data_offset = 0;
  SampleStream stream_handle;
  int32_t requested_channel = kDefaultChannel;  // read by the loader
  int32_t analysed_channel = 0;                 // what the loader read, or kMixedChannels
  int32_t replaced_silent_channel = -1;  // the default channel, when it was silent and replaced
  std::atomic<int32_t> stop_state{kStreaming};
  int32_t short_reads = 0;
  int32_t block_count = 0;
  int32_t max_zoom = 0;
  int32_t zoom = 0;
  ViewSurfaces surfaces;
  int32_t blocks_per_pixel = 0;
  int32_t scroll_pos = 0;
  float duration = 0;
  int32_t stream_limit = 0;
  float block_seconds = 0;
  int32_t sel_start_x = 0;
  int32_t sel_end_x = 0;
  bool follow_play = false;
  int32_t syl_start_x = 0;
  int32_t syl_end_x = 0;
  float syl_sel_start = 0;
  float syl_sel_end = 0;
};

// Prepares a created document: sound device and its cooperative level, drawing surfaces, clock
// base, empty syllable table, 1/ln 2 and the phoneme table. False (after a message) when the sound
// device cannot be used.
bool setup_document(VoiceDocument& document, const DocumentPorts& ports);

// Forgets the stream's file handles, thread and sound buffer. Callers have already stopped and
// closed them (stop_playback); anything still left is released here rather than leaked, and a
// thread still running is stopped and joined first.
void clear_stream_state(VoiceDocument& document);

// Stops the stream thread if one runs: requests the stop (stop_state 0 -> 1), waits in 1 ms sleeps
// until the thread reports 2 (its buffer released), joins it, then closes the WAVE handles.
// Safe to call at any time, also without playback or after the stream ended by itself.
void stop_playback(VoiceDocument& document);

// The number of frames of the open recording: the frame count of the tracker's output.
int32_t frame_count(const VoiceDocument& document);
// The frames that both tracks really hold: the frame count, but never past the end of
// `f0_track` or `volume_track`.
int32_t readable_frames(const VoiceDocument& document);

// A message box through the document's dialogs port, owned by the main window or by nobody.
platform::Answer show_message(const VoiceDocument& document, platform::Owner owner,
                              std::string_view text, std::string_view caption,
                              platform::Buttons buttons = platform::Buttons::ok);

// Rounding to the nearest integer with halves away from zero, decided on the first decimal digit.
int32_t round_half_away(double x);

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
  int32_t frame_at(float seconds) const { return round_half_away(seconds / interval_); }

 private:
  int32_t step_ = 1;
  int32_t rate_ = 100;
  float interval_ = 0.01f;
};

// The frames of the open recording: its tracker's frame period at the rate of its signal.
FrameClock frame_clock(const VoiceDocument& document);
// Seconds to frame and back on the document's own frame clock.
int32_t time_to_frame(const VoiceDocument& document, float seconds);
float frame_to_seconds(const VoiceDocument& document, int32_t frame);

}  // namespace tavlenor
