// The desktop program's analysis progress box on the offscreen platform: how it is built, and a
// click on its 取消 while the program analyses a long recording.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "app/desktop.h"
#include "platform/qt/qt_progress_box.h"
#include "support/fake_dialogs.h"
#include "support/fake_sound.h"
#include "support/temp_dir.h"
#include "ui/ids.h"
#include "ui/shell_fixture.h"

namespace tavlenor::testing {
namespace {

using platform::qt::ProgressBox;
using platform::qt::QtProgress;

TEST(ProgressBox, ShowsCaptionTextBarAndCancelAndPaintsBeforeTheWorkStarts) {
  QWidget owner;
  owner.show();
  QtProgress progress;
  progress.set_main_window(&owner);
  EXPECT_EQ(progress.box(), nullptr);
  EXPECT_FALSE(progress.cancelled());

  progress.begin("Tavlenor", "正在分析WAVE文件");
  ProgressBox* box = progress.box();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->parentWidget(), &owner);
  EXPECT_EQ(box->windowTitle(), "Tavlenor");
  EXPECT_EQ(box->text_label()->text(), "正在分析WAVE文件");
  EXPECT_EQ(box->cancel_button()->text(), "取消");
  EXPECT_TRUE(box->cancel_button()->isEnabled());
  // Shown and painted before the work starts.
  EXPECT_TRUE(box->painted());
  // A title bar with the caption and a close button (which cancels), nothing else.
  const Qt::WindowFlags flags = box->windowFlags();
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  for (const Qt::WindowType hint : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                    Qt::WindowContextHelpButtonHint}) {
    EXPECT_FALSE(flags & hint) << hint;
  }
  // The rest of the program waits for it.
  EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(QApplication::activeModalWidget(), box);
  // A fixed frame.
  EXPECT_EQ(box->minimumSize(), box->maximumSize());

  EXPECT_EQ(box->bar()->value(), 0);
  progress.advance(0.5);
  EXPECT_EQ(box->bar()->value(), ProgressBox::kBarSteps / 2);
  progress.advance(1.0);
  EXPECT_EQ(box->bar()->value(), ProgressBox::kBarSteps);
  EXPECT_FALSE(progress.cancelled());

  // Escape and a close from the window manager cancel too, and the box stays until the work is
  // done with it.
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_TRUE(progress.cancelled());
  EXPECT_FALSE(box->cancel_button()->isEnabled());
  box->close();
  EXPECT_TRUE(box->isVisible());
  progress.end();
  EXPECT_EQ(progress.box(), nullptr);
  EXPECT_FALSE(progress.cancelled());

  // A new box starts uncancelled; its button cancels.
  progress.begin("Tavlenor", "正在分析WAVE文件");
  QTest::mouseClick(progress.box()->cancel_button(), Qt::LeftButton);
  EXPECT_TRUE(progress.cancelled());
  progress.end();
}

// Watches the box from inside the event handling it does while the tracker runs.
struct BoxWatch {
  QtProgress* progress = nullptr;
  bool cancel = false;  // click 取消 once the bar has moved
  bool clicked = false;
  int value_at_click = -1;
  int highest_value = -1;
  bool always_modal = true;
  int seen = 0;

  void look() {
    ProgressBox* box = progress->box();
    if (box == nullptr) return;
    ++seen;
    highest_value = std::max(highest_value, box->bar()->value());
    always_modal = always_modal && QApplication::activeModalWidget() == box;
    if (cancel && !clicked && box->bar()->value() > 0) {
      value_at_click = box->bar()->value();
      clicked = true;
      QTest::mouseClick(box->cancel_button(), Qt::LeftButton);
    }
  }
};

class ProgressBoxInTheProgram : public ::testing::Test {
 protected:
  ProgressBoxInTheProgram() {
    // The fake's message boxes and file dialogs with the real progress box.
    app::DesktopOptions options;
    options.dialogs = &fake;
    options.progress = &qt;
    options.sound = &sound;
    program = std::make_unique<app::DesktopProgram>(options);
    qt.set_main_window(&program->window());
    program->start("");
    program->window().show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&program->window()));
    // A timer that fires whenever the box handles its events.
    connect_watch = QObject::connect(&poll, &QTimer::timeout, [this] { watch.look(); });
    poll.start(0);
  }
  ~ProgressBoxInTheProgram() override { poll.stop(); }

  ui::Application& shell() { return program->application(); }

  void open_wave(const std::string& path) {
    fake.chosen_paths.push_back(path);
    program->window().menu_action(ui::IDM_OPEN_WAVE)->trigger();
  }

  FakeDialogs fake;
  QtProgress qt;
  FakeSoundSystem sound;
  TempDir dir;
  BoxWatch watch{&qt};
  QTimer poll;
  QMetaObject::Connection connect_watch;
  std::unique_ptr<app::DesktopProgram> program;
};

TEST_F(ProgressBoxInTheProgram, CancelDuringOpenWaveLeavesNoDocument) {
  // Ten minutes of recording: the analysis runs over many rounds of the box's events.
  const std::string wave = write_test_wave(dir, 600.0, "long.wav");
  watch.cancel = true;
  open_wave(wave);
  EXPECT_TRUE(watch.clicked);
  EXPECT_GT(watch.value_at_click, 0);
  EXPECT_LT(watch.value_at_click, ProgressBox::kBarSteps);
  EXPECT_TRUE(watch.always_modal);
  EXPECT_EQ(qt.box(), nullptr);
  EXPECT_TRUE(fake.messages.empty());
  EXPECT_EQ(shell().document(), nullptr);
  EXPECT_EQ(program->window().windowTitle(), "Tavlenor");
  EXPECT_FALSE(program->window().menu_action(ui::IDM_SAVE)->isEnabled());

  // Uncancelled, the same recording opens, the box handling its events as the bar moves.
  watch = BoxWatch{&qt};
  open_wave(wave);
  ASSERT_NE(shell().document(), nullptr);
  EXPECT_GT(watch.seen, 1);
  EXPECT_GT(watch.highest_value, 0);
  EXPECT_TRUE(watch.always_modal);
  EXPECT_EQ(qt.box(), nullptr);

  // A cancelled re-run keeps the analysis the document has.
  const Content before = shell().document()->content;
  watch = BoxWatch{&qt};
  watch.cancel = true;
  program->window().set_control_text(ui::IDC_MIN_F0, "80");
  QTest::mouseClick(qobject_cast<QPushButton*>(program->window().control(ui::IDC_RECOMPUTE)),
                    Qt::LeftButton);
  EXPECT_TRUE(watch.clicked);
  EXPECT_EQ(shell().document()->content, before);
  EXPECT_FALSE(shell().can_undo());
  EXPECT_TRUE(fake.messages.empty());
}

}  // namespace
}  // namespace tavlenor::testing
