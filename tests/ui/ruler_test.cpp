// The ruler's labels: the table's steps where they leave room, larger steps of the same series
// where its labels would run into each other, on recordings from seconds to hours.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/wave.h"
#include "platform/raster.h"
#include "support/fake_text_painter.h"
#include "ui/geometry.h"
#include "ui/render.h"
#include "ui/time_axis.h"

namespace tavlenor::testing {
namespace {

using ui::TimeAxis;

constexpr int32_t kSurfaceWidth = ui::kSmallestGeometry.surface_width();
constexpr int32_t kZoomColumns = ui::kSmallestGeometry.span_columns();

// Pixels the ruler keeps free between two labels at least.
constexpr int kLeastGap = 2;

// The time axis of a 16-bit mono recording of `seconds` at `rate` at every zoom level, as the
// loader and the view caches derive it.
struct RecordingAxes {
  EnvelopeGeometry geometry;
  float seconds = 0;

  RecordingAxes(int32_t rate, int32_t duration)
      : geometry(envelope_geometry(duration * rate * 2, static_cast<uint32_t>(rate) * 2, 2)),
        seconds(geometry.duration) {}

  TimeAxis at(int32_t zoom, int32_t scroll_pos) const {
    const int32_t blocks_per_pixel = ((geometry.block_count / kZoomColumns) >> zoom) + 1;
    return {geometry.block_seconds, geometry.block_count, blocks_per_pixel, scroll_pos};
  }
};

struct LabelBox {
  int left;
  int right;  // one past the last column
  std::string text;
};

std::vector<LabelBox> ruler_labels(const TimeAxis& axis, float recording_seconds) {
  platform::Raster ruler(kSurfaceWidth, 20);
  FakeTextPainter text;
  ui::draw_ruler(ruler, text, ui::view_axis(axis), recording_seconds, 1);
  std::vector<LabelBox> boxes;
  for (const TextCall& call : text.calls) {
    boxes.push_back({call.x, call.x + text.text_width(call.text), call.text});
  }
  return boxes;
}

// The time a label shows: seconds ("125.500") or minutes and seconds ("02:00").
double label_seconds(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return std::atof(text.c_str());
  return std::atof(text.substr(0, colon).c_str()) * 60 + std::atof(text.substr(colon + 1).c_str());
}

// Scroll positions from the start to the end, the ends and their neighbours among them.
std::vector<int32_t> scroll_positions(const TimeAxis& axis) {
  const int32_t limit = std::max(ui::scroll_limit(axis), 0);
  std::vector<int32_t> positions{0, 1, 3, limit / 3, limit / 2, limit - 1, limit};
  for (int32_t k = 1; k < 8; ++k) positions.push_back(static_cast<int32_t>(int64_t{limit} * k / 8));
  std::erase_if(positions, [limit](int32_t p) { return p < 0 || p > limit; });
  return positions;
}

TEST(RulerLabels, NeverOverlapAtAnyZoomOrScrollOfLongRecordings) {
  for (const int32_t seconds : {180, 7200}) {
    const RecordingAxes recording(44100, seconds);
    ASSERT_GT(recording.geometry.max_zoom, 5) << seconds;
    for (int32_t zoom = 0; zoom <= recording.geometry.max_zoom; ++zoom) {
      for (const int32_t scroll : scroll_positions(recording.at(zoom, 0))) {
        const TimeAxis axis = recording.at(zoom, scroll);
        const std::vector<LabelBox> labels = ruler_labels(axis, recording.seconds);
        const std::string where = std::to_string(seconds) + " s, zoom " + std::to_string(zoom) +
                                  ", scroll " + std::to_string(scroll);
        // Enough labels to read the time from: at least three in every view.
        ASSERT_GE(labels.size(), 3u) << where;
        for (size_t i = 1; i < labels.size(); ++i) {
          EXPECT_GE(labels[i].left - labels[i - 1].right, kLeastGap)
              << where << ": '" << labels[i - 1].text << "' and '" << labels[i].text << "'";
        }
        // Whole, inside the ruler's border.
        for (const LabelBox& label : labels) {
          EXPECT_GE(label.left, 1) << where << ": '" << label.text << "'";
          EXPECT_LE(label.right, kSurfaceWidth - 1) << where << ": '" << label.text << "'";
        }
        // Evenly stepped, increasing times; minutes and seconds where the step is a minute or
        // more, seconds otherwise.
        const double step = label_seconds(labels[1].text) - label_seconds(labels[0].text);
        EXPECT_GT(step, 0) << where;
        for (const LabelBox& label : labels) {
          EXPECT_EQ(label.text.find(':') != std::string::npos, step >= 60) << where << label.text;
        }
        for (size_t i = 1; i < labels.size(); ++i) {
          const double gap = label_seconds(labels[i].text) - label_seconds(labels[i - 1].text);
          EXPECT_NEAR(gap, step, 0.0015) << where << " at label " << i;
        }
      }
    }
  }
}

TEST(RulerLabels, KeepTheTableStepWhereItsLabelsLeaveRoom) {
  FakeTextPainter text;
  for (const int32_t seconds : {2, 5, 30, 180, 7200}) {
    const RecordingAxes recording(44100, seconds);
    for (int32_t zoom = 0; zoom <= recording.geometry.max_zoom; ++zoom) {
      const TimeAxis axis = recording.at(zoom, 0);
      const float a = axis.seconds_per_column();
      const float longest = std::max(recording.seconds, a * kZoomColumns);
      // The table's 100 s is taken as whole minutes: 2 minutes.
      const float table = ui::ruler_step(a) == 100.0f ? 120.0f : ui::ruler_step(a);
      const float chosen = ui::ruler_label_step(a, longest, text, 1);
      const auto widest = [&](float step) {
        return static_cast<float>(text.text_width(ui::ruler_label(longest + a, step)));
      };
      // The table's step wherever its ticks lie a label and a few pixels apart; otherwise the
      // smallest larger step that does.
      if (table / a - 1 >= widest(table) + 4) {
        EXPECT_EQ(chosen, table) << seconds << " s, zoom " << zoom;
      } else {
        EXPECT_GT(chosen, table) << seconds << " s, zoom " << zoom;
        EXPECT_GE(chosen / a - 1, widest(chosen) + 4) << seconds << " s, zoom " << zoom;
      }
    }
  }
}

TEST(RulerLabels, LargerStepsContinueTheTableSeries) {
  FakeTextPainter text;
  struct Case {
    float a;        // seconds per column
    float longest;  // the longest time labelled
    float step;
  };
  const Case cases[] = {
      // Zoom 0 of 3 minutes: the table's 10 s would put 42-pixel labels 41 pixels apart.
      {180.0f / 754, 180, 25},
      // Zoom 0 of 2 hours: "120:00" is 36 pixels wide; 5-minute ticks would lie 31 apart.
      {7200.0f / 754, 7200, 600},
      // Zoom 3 of 2 hours: the table's 100 s as 2 minutes, 100 pixels apart.
      {7200.0f / 754 / 8, 7200, 120},
      // The bundled example's zoom 0 (4.6 s at 22.05 kHz): the table's 0.5 s, 82 pixels apart.
      {4.6f / 754, 4.6f, 0.5f},
      // One column of 1/64 s: the table's second, 64 pixels apart.
      {1.0f / 64, 10, 1},
      // Deep zooms of an hour-long recording: wider labels need a larger step than the table's.
      {0.0001f, 3600, 0.01f},
      {0.00005f, 3600, 0.005f},
      // The longest recording the loader takes (2^31 bytes at 4 kHz) at zoom 0.
      {536870.0f / 754, 536870, 36000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::ruler_label_step(c.a, c.longest, text, 1), c.step) << c.a << " " << c.longest;
  }
}

TEST(RulerLabels, ReadSecondsOrWhereTheStepIsAMinuteOrMoreMinutesAndSeconds) {
  struct Case {
    float seconds;
    float step;
    const char* label;
  };
  const Case cases[] = {
      {3.0f, 1.0f, "  3.000"},     {125.5f, 0.5f, "125.500"},   {7200.0f, 50.0f, "7200.000"},
      {60.0f, 60.0f, "01:00"},     {59.99997f, 60.0f, "01:00"}, {600.0f, 300.0f, "10:00"},
      {7200.0f, 600.0f, "120:00"}, {0.0f, 120.0f, "00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::ruler_label(c.seconds, c.step), c.label) << c.seconds;
}

}  // namespace
}  // namespace tavlenor::testing
