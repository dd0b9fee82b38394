// The multi-line text box of the Qt dialogs (填入歌词…), answered as a user would.

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <optional>
#include <string>

#include "platform/qt/qt_dialogs.h"

namespace tavlenor::testing {
namespace {

struct Seen {
  QString title;
  QString label;
  QString initial;
};

// Answers the next modal text box: types `text` and confirms, or cancels when there is none.
void answer_text_box(Seen& seen, std::optional<QString> text) {
  QTimer::singleShot(50, [&seen, text] {
    auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen = {box->windowTitle(), box->labelText(), box->textValue()};
    if (text) {
      box->setTextValue(*text);
      box->accept();
    } else {
      box->reject();
    }
  });
}

TEST(QtTextInput, ReturnsTheConfirmedTextAndNothingWhenCancelled) {
  platform::qt::QtDialogs dialogs;
  Seen seen;
  answer_text_box(seen, QString::fromUtf8("きゃ\nシュ"));
  const std::optional<std::string> typed =
      dialogs.text_input(platform::Owner::none, "填入歌词", "かな", "かえる");
  EXPECT_EQ(typed, std::optional<std::string>("きゃ\nシュ"));
  EXPECT_EQ(seen.title, QString::fromUtf8("填入歌词"));
  EXPECT_EQ(seen.label, QString::fromUtf8("かな"));
  EXPECT_EQ(seen.initial, QString::fromUtf8("かえる"));

  answer_text_box(seen, std::nullopt);
  EXPECT_EQ(dialogs.text_input(platform::Owner::none, "填入歌词", "かな", "の"), std::nullopt);
  EXPECT_EQ(seen.initial, QString::fromUtf8("の"));
}

// Return is a new line in the text; Ctrl+Return confirms from the keyboard, and Tab leaves the
// text for the buttons.
TEST(QtTextInput, CtrlReturnConfirmsAndTabLeavesTheText) {
  platform::qt::QtDialogs dialogs;
  bool tab_left_the_text = false;
  QTimer::singleShot(50, [&tab_left_the_text] {
    auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    auto* edit = box->findChild<QPlainTextEdit*>();
    if (edit == nullptr) return;
    // Shortcuts and focus follow the active window: on a busy machine the box may be shown
    // before the platform has made it active.
    if (!QTest::qWaitForWindowActive(box)) {
      box->reject();
      return;
    }
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    tab_left_the_text = !edit->hasFocus() && !edit->toPlainText().contains(QLatin1Char('\t'));
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("ka"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, QStringLiteral("no"));
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    // A box the keys did not confirm is cancelled, so that the test fails instead of waiting.
    if (QApplication::activeModalWidget() == box) box->reject();
  });
  const std::optional<std::string> typed =
      dialogs.text_input(platform::Owner::none, "填入歌词", "かな", "");
  EXPECT_EQ(typed, std::optional<std::string>("ka\nno"));
  EXPECT_TRUE(tab_left_the_text);
}

}  // namespace
}  // namespace tavlenor::testing
