// The content history: steps back and forth, the redo side cleared by a new step, and the byte
// budget dropping the oldest steps first.

#include "core/history.h"

#include <gtest/gtest.h>

namespace tavlenor {
namespace {

// A content told apart by its first F0 value, with `frames` frames.
Content content_with(float f0, size_t frames = 10) {
  Content c;
  c.analysis.frame_count = static_cast<int32_t>(frames);
  c.analysis.f0_track.assign(frames, f0);
  c.analysis.volume_track.assign(frames, 1);
  return c;
}

float first_f0(const Content& c) { return c.analysis.f0_track.front(); }

TEST(ContentHistory, UndoAndRedoWalkTheStepsBothWays) {
  ContentHistory history;
  Content current = content_with(1);
  EXPECT_FALSE(history.can_undo());
  EXPECT_FALSE(history.undo(current));
  EXPECT_FALSE(history.redo(current));
  for (float f0 : {2.0f, 3.0f}) {
    history.record(current);
    current = content_with(f0);
  }
  ASSERT_TRUE(history.undo(current));
  EXPECT_EQ(first_f0(current), 2);
  ASSERT_TRUE(history.undo(current));
  EXPECT_EQ(first_f0(current), 1);
  EXPECT_FALSE(history.can_undo());
  EXPECT_TRUE(history.can_redo());
  ASSERT_TRUE(history.redo(current));
  EXPECT_EQ(first_f0(current), 2);
  ASSERT_TRUE(history.redo(current));
  EXPECT_EQ(current, content_with(3));
  EXPECT_FALSE(history.redo(current));
}

TEST(ContentHistory, ANewStepClearsTheRedoSide) {
  ContentHistory history;
  Content current = content_with(1);
  history.record(current);
  current = content_with(2);
  ASSERT_TRUE(history.undo(current));
  history.record(current);
  current = content_with(5);
  EXPECT_FALSE(history.can_redo());
  ASSERT_TRUE(history.undo(current));
  EXPECT_EQ(first_f0(current), 1);
}

// Each step keeps its name across undo and redo: the edit menu names what it takes back.
TEST(ContentHistory, StepsKeepTheirNamesBothWays) {
  ContentHistory history;
  Content current = content_with(1);
  EXPECT_EQ(history.undo_name(), "");
  history.record(current, "自动分割");
  current = content_with(2);
  history.record(current, "注册");
  current = content_with(3);
  EXPECT_EQ(history.undo_name(), "注册");
  EXPECT_EQ(history.redo_name(), "");
  ASSERT_TRUE(history.undo(current));
  EXPECT_EQ(history.undo_name(), "自动分割");
  EXPECT_EQ(history.redo_name(), "注册");
  ASSERT_TRUE(history.undo(current));
  EXPECT_EQ(history.undo_name(), "");
  EXPECT_EQ(history.redo_name(), "自动分割");
  ASSERT_TRUE(history.redo(current));
  EXPECT_EQ(history.undo_name(), "自动分割");
  EXPECT_EQ(history.redo_name(), "注册");
}

TEST(ContentHistory, TheBudgetDropsTheOldestStepsFirst) {
  const size_t one = snapshot_bytes(content_with(0, 1000));
  ContentHistory history(3 * one);
  Content current = content_with(0, 1000);
  for (int step = 1; step <= 5; ++step) {
    history.record(current);
    current = content_with(static_cast<float>(step), 1000);
    EXPECT_LE(history.held_bytes(), 3 * one);
  }
  EXPECT_EQ(history.held_bytes(), 3 * one);
  // Steps 2, 3 and 4 are kept; 0 and 1 were dropped.
  for (float expected : {4.0f, 3.0f, 2.0f}) {
    ASSERT_TRUE(history.undo(current));
    EXPECT_EQ(first_f0(current), expected);
  }
  EXPECT_FALSE(history.undo(current));
  history.clear();
  EXPECT_EQ(history.held_bytes(), 0u);
  EXPECT_FALSE(history.can_redo());
}

TEST(ContentHistory, AStepLargerThanTheBudgetIsNotKept) {
  ContentHistory history(snapshot_bytes(content_with(0, 10)));
  history.record(content_with(0, 100000));
  EXPECT_FALSE(history.can_undo());
  EXPECT_EQ(history.held_bytes(), 0u);
}

TEST(ContentHistory, TheDefaultBudgetIs64MiB) {
  EXPECT_EQ(kDefaultHistoryBytes, 64u * 1024 * 1024);
}

}  // namespace
}  // namespace tavlenor
