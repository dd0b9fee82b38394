#include "platform/progress.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/fake_dialogs.h"

namespace tavlenor::platform {
namespace {

// Two runs as the tracker makes them, each beginning and ending its own progress.
void run_twice(StagedProgress& stages, const std::vector<double>& fractions) {
  for (int run = 0; run < 2; ++run) {
    stages.begin("Tavlenor", "正在分析WAVE文件");
    for (const double f : fractions) stages.advance(f);
    stages.end();
  }
}

TEST(StagedProgress, OneBoxWhoseBarEachRunFillsItsShareOf) {
  testing::FakeDialogs outer;
  {
    StagedProgress stages(outer, 2, "Tavlenor", "正在分析WAVE文件");
    EXPECT_TRUE(outer.progress_open);
    EXPECT_EQ(outer.progress_caption, "Tavlenor");
    run_twice(stages, {-1.0, 0.5, 2.0});
    // A third run past the last share keeps filling that share.
    stages.advance(0.5);
    EXPECT_EQ(outer.progress_shown, 1);
    EXPECT_EQ(outer.progress_closed, 0);
  }
  EXPECT_EQ(outer.progress_closed, 1);
  EXPECT_EQ(outer.progress_fractions, (std::vector<double>{0, 0.25, 0.5, 0.5, 0.75, 1, 0.75}));
}

TEST(StagedProgress, AMessageClosesTheBoxFirstAndTheCancelIsTheOuterOnes) {
  testing::FakeDialogs outer;
  outer.cancel_at_update = 2;
  {
    StagedProgress stages(outer, 3, "Tavlenor", "正在分析WAVE文件");
    stages.advance(0.5);
    EXPECT_FALSE(stages.cancelled());
    stages.advance(1.0);
    EXPECT_TRUE(stages.cancelled());
    stages.show_message("error: get_f0()", "Get_F0");
    EXPECT_FALSE(outer.progress_open);
    ASSERT_EQ(outer.messages.size(), 1u);
    EXPECT_EQ(outer.messages[0].text, "error: get_f0()");
    EXPECT_EQ(outer.messages[0].caption, "Get_F0");
    EXPECT_EQ(outer.messages[0].owner, Owner::none);
    EXPECT_EQ(outer.messages[0].buttons, Buttons::ok);
    // Nothing moves a closed box.
    stages.advance(0.5);
    EXPECT_EQ(outer.progress_fractions.size(), 2u);
  }
  EXPECT_EQ(outer.progress_closed, 1);
}

TEST(SilentProgress, NeverCancels) {
  SilentProgress silent;
  ProgressReporter& progress = silent;
  progress.begin("Tavlenor", "正在分析WAVE文件");
  for (const double fraction : {0.0, 0.5, 1.0}) {
    progress.advance(fraction);
    EXPECT_FALSE(progress.cancelled());
  }
  progress.end();
}

}  // namespace
}  // namespace tavlenor::platform
