#include "audio/play_position.h"

#include "core/numeric.h"


namespace tavlenor {
namespace {

constexpr int32_t kCentreColumn = 377;
constexpr int32_t kLastColumn = 753;
constexpr int32_t kBlocksPerScrollUnit = 64;

// The column of time t for the document's scroll position.
int32_t column_of(const VoiceDocument& d, float t) {
  const float view_start =
      static_cast<float>(int64_t{d.scroll_pos} * kBlocksPerScrollUnit) * d.block_seconds;
  const float column_seconds = static_cast<float>(d.blocks_per_pixel) * d.block_seconds;
  return trunc_to_int((t - view_start) / column_seconds);
}

}  // namespace

int64_t play_clock_now(const VoiceDocument& document) {
  const platform::Clock* clock = document.ports.clock;
  if (clock == nullptr) return 0;
  if (document.has_perf_counter) return clock->performance_counter();
  return static_cast<int64_t>(clock->milliseconds());
}

int32_t play_column(VoiceDocument& document, bool follow) {
  document.follow_play = follow;
  const int64_t elapsed = play_clock_now(document) - document.play_start_count;
  float t = static_cast<float>(document.play_from) +
            static_cast<float>(elapsed) * document.seconds_per_count;
  bool ended = false;
  const float end = static_cast<float>(document.play_to);
  if (end < t) {
    t = end;
    ended = true;
  }
  if (follow) {
    const float centre_blocks =
        static_cast<float>(int64_t{document.blocks_per_pixel} * kCentreColumn);
    document.scroll_pos =
        static_cast<int32_t>(floor_div(trunc_to_int(t / document.block_seconds - centre_blocks),
                                       kBlocksPerScrollUnit));
    return ended ? column_of(document, t) : kCentreColumn;
  }
  const int32_t column = column_of(document, t);
  if (column < 0) return 0;
  return column > kLastColumn ? kLastColumn : column;
}

std::array<ClientRect, 4> cursor_rects(int32_t x) {
  return {ClientRect{x, 27, x + 1, 158}, ClientRect{x, 227, x + 1, 257},
          ClientRect{x, 312, x + 1, 414}, ClientRect{x, 459, x + 1, 550}};
}

}  // namespace tavlenor
