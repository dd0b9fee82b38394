#include "io/export_options.h"

#include <charconv>

namespace tavlenor {
namespace {

struct GridName {
  Grid grid;
  const char* text;
};
constexpr GridName kGridNames[] = {{Grid::eighth, "1/8"},
                                   {Grid::sixteenth, "1/16"},
                                   {Grid::thirty_second, "1/32"},
                                   {Grid::eighth_triplet, "1/8t"},
                                   {Grid::sixteenth_triplet, "1/16t"}};

std::optional<int32_t> whole_number(std::string_view text) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<Grid> grid_from_text(std::string_view text) {
  for (const GridName& g : kGridNames) {
    if (text == g.text) return g.grid;
  }
  return std::nullopt;
}

const char* grid_text(Grid grid) {
  for (const GridName& g : kGridNames) {
    if (g.grid == grid) return g.text;
  }
  return "";
}

std::optional<TimeSignature> time_signature_from_text(std::string_view text) {
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::optional<int32_t> beats = whole_number(text.substr(0, slash));
  const std::optional<int32_t> type = whole_number(text.substr(slash + 1));
  if (!beats || !type) return std::nullopt;
  return TimeSignature{*beats, *type};
}

std::string time_signature_text(const TimeSignature& time) {
  return std::to_string(time.beats) + "/" + std::to_string(time.beat_type);
}

}  // namespace tavlenor
