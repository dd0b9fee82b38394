#include "platform/translation.h"
#pragma once
// Recordings that are not WAVE files (FLAC, Ogg Vorbis or Opus, MP3, AIFF, CAF, W64, ... whatever
// libsndfile decodes), told apart by their content rather than their name, and converted into a
// canonical PCM WAVE file: a 44-byte header (format chunk, then data chunk) and 16-bit samples, or
// 24-bit ones when the source has more than 16 bits; the source's rate and channels.

#include <cstdint>
#include <string>
#include <string_view>

namespace tavlenor::import {

enum class FileKind {
  wave,         // a RIFF, RF64 or BW64 file, or one that cannot be opened: for the WAVE loader,
                // which reads it or says why not
  convertible,  // another audio format that can be converted
  unknown,      // nothing that can be read (or the file cannot be opened)
};

struct AudioProbe {
  FileKind kind = FileKind::unknown;
  std::string format_name;  // e.g. "FLAC", "Ogg Vorbis", "MP3", "WAVE, IMA ADPCM"
  std::string wave_coding;  // for a WAVE file the loader does not read: its coding's name
  int channels = 0;
  int sample_rate = 0;
  int output_bits = 16;  // what a conversion writes
};

AudioProbe probe_audio(const char* path);

// Whether this build reads and converts other formats. A build without libsndfile (the Windows
// one) reads WAVE files only: its probe says `wave` for RIFF files and files that cannot be
// opened, `unknown` for anything else, and it converts nothing.
bool conversion_available();

struct ConversionResult {
  bool ok = false;
  std::string message;      // why not, for a message box
  std::string format_name;  // of the source
  int channels = 0;
  int sample_rate = 0;
  int bits = 0;  // of the copy
  int64_t frames = 0;
};

// Converts the audio file at `source` into a PCM WAVE file at `target`; a failure leaves any
// existing target as it was.
ConversionResult convert_to_wave(const char* source, const char* target);

// Where a conversion of `source` goes unless the user says otherwise: beside it, with the
// extension replaced by ".wav" (or "-pcm.wav" when the source already ends in ".wav").
std::string default_wave_path(std::string_view source);

// Message texts (caption "WAVE打开").
inline constexpr const char* kUnreadableAudio =
    TAVLENOR_TEXT("message",
                  "このファイルは読めません\n\n"
                  "開けるのはWAVE、FLAC、Ogg Vorbis、Ogg Opus、MP3、AIFF、CAF、W64のファイルです");
// The question before a conversion, with the format's name in front.
std::string conversion_question(const AudioProbe& probe);

}  // namespace tavlenor::import
