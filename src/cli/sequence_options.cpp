#include "cli/sequence_options.h"

#include <charconv>
#include <cstdio>

#include "io/musicxml.h"
#include "io/tempo.h"

namespace tavlenor::cli {
namespace {

std::optional<int32_t> whole_number(std::string_view text) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<TimeSignature> parse_time(std::string_view text) {
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::optional<int32_t> beats = whole_number(text.substr(0, slash));
  const std::optional<int32_t> type = whole_number(text.substr(slash + 1));
  if (!beats || !type) return std::nullopt;
  return TimeSignature{*beats, *type};
}

bool refuse(const char* option, const char* value, const char* wanted) {
  std::fprintf(stderr, "tavlenor-cli: %s %s: %s\n", option, value, wanted);
  return false;
}

}  // namespace

std::optional<Grid> parse_grid(std::string_view text) {
  if (text == "1/8") return Grid::eighth;
  if (text == "1/16") return Grid::sixteenth;
  if (text == "1/32") return Grid::thirty_second;
  if (text == "1/8t") return Grid::eighth_triplet;
  if (text == "1/16t") return Grid::sixteenth_triplet;
  return std::nullopt;
}

std::optional<int32_t> parse_tempo(std::string_view text) {
  const std::optional<int32_t> bpm = whole_number(text);
  if (!bpm || *bpm < kSlowestTempo || *bpm > kFastestTempo) return std::nullopt;
  return bpm;
}

std::optional<SequenceOptions> sequence_options(const SequenceArguments& a) {
  SequenceOptions o;
  o.export_options.lyrics_in_smf = a.lyrics_in_smf;
  if (a.tempo != nullptr) {
    o.estimate_tempo = std::string_view(a.tempo) == "auto";
    if (!o.estimate_tempo) o.tempo = parse_tempo(a.tempo);
    if (!o.estimate_tempo && !o.tempo) {
      refuse("--tempo", a.tempo, "a whole number of beats per minute from 20 to 255, or auto");
      return std::nullopt;
    }
  }
  if (a.grid != nullptr) {
    o.export_options.grid = parse_grid(a.grid);
    if (!o.export_options.grid) {
      refuse("--grid", a.grid, "1/8, 1/16, 1/32, 1/8t or 1/16t");
      return std::nullopt;
    }
  }
  if (a.time != nullptr) {
    const std::optional<TimeSignature> time = parse_time(a.time);
    if (!time) {
      refuse("--time", a.time, "beats/beat-type, such as 3/4");
      return std::nullopt;
    }
    o.export_options.time_signature = *time;
  }
  if (const std::optional<std::string> why = score_options_refusal(o.export_options)) {
    std::fprintf(stderr, "tavlenor-cli: %s\n", why->c_str());
    return std::nullopt;
  }
  return o;
}

Target tempo_target(const SequenceOptions& options) {
  Target target;
  target.tempo = options.tempo;
  target.estimate_tempo = options.estimate_tempo;
  return target;
}

}  // namespace tavlenor::cli
