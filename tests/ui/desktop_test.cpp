// The real Qt main window on the offscreen platform, driven like a user would: menus, buttons,
// mouse drags in the client area, the lyric box, and the image the window shows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/desktop.h"
#include "io/note_keys.h"
#include "platform/qt/qt_translation.h"
#include "support/fake_dialogs.h"
#include "support/fake_sound.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"
#include "ui/commands.h"
#include "ui/ids.h"
#include "ui/layout.h"
#include "ui/note_bars.h"
#include "ui/shell_fixture.h"
#include "ui/time_axis.h"

namespace tavlenor::testing {
namespace {

using namespace tavlenor::ui;

class DesktopTest : public ::testing::Test {
 protected:
  DesktopTest() { program_ = make_program(); }

  std::unique_ptr<app::DesktopProgram> make_program() {
    app::DesktopOptions options;
    options.dialogs = &dialogs;
    options.progress = &dialogs;
    options.progress = &dialogs;
    options.sound = &sound;
    options.config_folder = dir.file("config");
    return std::make_unique<app::DesktopProgram>(options);
  }

  app::DesktopProgram& program() { return *program_; }
  platform::qt::QtMainWindow& window() { return program_->window(); }
  Application& shell() { return program_->application(); }

  // The ASSERT leaves this helper only, not the calling test, so tests that need a document check
  // for it themselves. The wait for exposure comes before any input because the mouse events go to
  // the native window.
  void start(const std::string& command_line) {
    program().start(command_line);
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    settle();
  }

  // Lets the tick run a few times.
  static void settle() { QTest::qWait(40); }

  // Window coordinates of a client point, for the QWindow overloads of the mouse functions.
  QPoint at(int x, int y) { return window().client_area()->mapTo(&window(), QPoint(x, y)); }

  // The distance has to be a multiple of 10, because the loop ends when x equals to_x exactly.
  // From 420 to 220 it sends moves at 420, 410 and so on down to 230, twenty in all.
  void drag(int from_x, int to_x, int y) {
    QWindow* handle = window().windowHandle();
    QTest::mouseMove(handle, at(from_x, y));
    QTest::mousePress(handle, Qt::LeftButton, {}, at(from_x, y));
    for (int x = from_x; x != to_x; x += from_x < to_x ? 10 : -10) {
      QTest::mouseMove(handle, at(x, y));
    }
    // The loop stops one step short of the target, so this move delivers the final position while
    // the button is still down.
    QTest::mouseMove(handle, at(to_x, y));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at(to_x, y));
    settle();
  }

  // Checks that the control is an enabled button before clicking, so a wrongly disabled button
  // fails here with its id and not later as a click without effect.
  void click(int id) {
    auto* button = qobject_cast<QPushButton*>(window().control(id));
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
  }

  // The path is queued before the action is triggered, since the fake dialog must have its answer
  // ready when the command asks for a file.
  void choose(int menu_id, const std::string& path) {
    dialogs.chosen_paths.push_back(path);
    QAction* action = window().menu_action(menu_id);
    ASSERT_NE(action, nullptr) << menu_id;
    ASSERT_TRUE(action->isEnabled()) << menu_id;
    action->trigger();
    settle();
  }

  // Gives null when the control is not a line edit; the tests use the result unchecked, so pass
  // only ids of edit boxes.
  QLineEdit* edit(int id) { return qobject_cast<QLineEdit*>(window().control(id)); }

  QColor client_pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

  FakeDialogs dialogs;
  FakeSoundSystem sound;
  TempDir dir;
  // Declared last so that it is destroyed first: the program holds pointers to dialogs and sound,
  // and its config folder lies inside dir.
  std::unique_ptr<app::DesktopProgram> program_;
};

TEST_F(DesktopTest, WindowIsBuiltFromTheLayout) {
  start("");
  EXPECT_EQ(window().windowTitle(), "Tavlenor");
  // It opens at its smallest size and can be enlarged and maximised.
  EXPECT_EQ(window().client_area()->size(), QSize(kClientWidth, kClientHeight));
  EXPECT_EQ(window().client_area()->minimumSize(), QSize(kClientWidth, kClientHeight));
  EXPECT_EQ(window().minimumSize().width(), kClientWidth);
  EXPECT_GT(window().maximumSize().width(), 4000);
  EXPECT_TRUE(window().windowFlags() & Qt::WindowMaximizeButtonHint);
  for (const platform::ControlSpec& spec : main_window_layout().controls) {
    QWidget* widget = window().control(spec.id);
    ASSERT_NE(widget, nullptr) << spec.id;
    EXPECT_EQ(widget->geometry(), QRect(spec.x, spec.y, spec.width, spec.height)) << spec.id;
    EXPECT_FALSE(widget->isEnabled()) << spec.id;
    EXPECT_TRUE(widget->isVisible()) << spec.id;
  }
  EXPECT_EQ(qobject_cast<QPushButton*>(window().control(IDC_PLAY_BEFORE))->text(), "前一秒");
  EXPECT_TRUE(qobject_cast<QPushButton*>(window().control(IDC_FOLLOW))->isCheckable());
  // Menus: five popups, items in order with their separators.
  const QList<QAction*> popups = window().menuBar()->actions();
  ASSERT_EQ(popups.size(), 5);
  EXPECT_EQ(popups[0]->text(), "文件(&F)");
  EXPECT_EQ(popups[2]->text(), "音节(&S)");
  EXPECT_EQ(popups[3]->text(), "播放(&P)");
  EXPECT_EQ(popups[4]->text(), "帮助(&H)");
  const QList<QAction*> listening = popups[3]->menu()->actions();
  ASSERT_EQ(listening.size(), 4);
  EXPECT_EQ(listening[0]->text(), "循环播放(&L)");
  EXPECT_EQ(listening[0]->shortcut(), QKeySequence("Ctrl+L"));
  EXPECT_TRUE(listening[1]->isSeparator());
  EXPECT_EQ(listening[3]->text(), "F0音的比例…(&B)");
  const QList<QAction*> file = popups[0]->menu()->actions();
  ASSERT_EQ(file.size(), 26);
  EXPECT_EQ(file[0]->text(), "打开(&O)");
  EXPECT_TRUE(file[3]->isSeparator());
  // The exports, then the tempo and the export settings.
  EXPECT_EQ(file[6]->text(), "输出VSQ(&V)");
  EXPECT_EQ(file[8]->text(), "输出MusicXML(&X)");
  EXPECT_EQ(file[9]->text(), "输出UST(&U)");
  EXPECT_TRUE(file[10]->isSeparator());
  EXPECT_EQ(file[11]->text(), "设置速度…(&T)");
  EXPECT_EQ(file[12]->text(), "乐谱设置…(&G)");
  EXPECT_EQ(file[13]->text(), "输出SMF时写入歌词(&L)");
  EXPECT_TRUE(file[13]->isEnabled());  // a setting, also without a document
  EXPECT_EQ(file[14]->text(), "输出VSQ/SMF/UST时对齐网格(&Q)");
  EXPECT_TRUE(file[14]->isEnabled());
  EXPECT_FALSE(file[11]->isEnabled());
  // The recent files' eight items, hidden while the list is empty.
  for (int i = 16; i < 24; ++i) {
    EXPECT_EQ(file[i], window().menu_action(IDM_RECENT_FIRST + i - 16));
    EXPECT_FALSE(file[i]->isVisible()) << i;
  }
  EXPECT_TRUE(file[24]->isSeparator());
  EXPECT_EQ(file[25]->text(), "退出(&X)");
  EXPECT_EQ(window().menu_action(IDM_F0_ZERO)->text(), "F0→0 (&F)");
  EXPECT_FALSE(window().menu_action(IDM_SAVE)->isEnabled());
  EXPECT_TRUE(window().menu_action(IDM_OPEN_WAVE)->isEnabled());
  EXPECT_TRUE(window().menu_action(IDM_ABOUT)->isEnabled());
}

// An enlarged window shows more columns of the same zoom and a taller F0 panel, every control
// beside its panel; made small again it draws what it drew before, pixel for pixel.
TEST_F(DesktopTest, AnEnlargedWindowGrowsThePanelsAndSmallAgainDrawsAsBefore) {
  start(
      write_test_project(dir, {6.0, {{100, 150, "\x82\xa9"}, {160, 240, "\x82\xab"}}}, "grow.tvl"));
  for (int i = 0; i < 2; ++i) shell().on_command(IDC_ZOOM_IN);
  settle();
  const QImage small = program().grab_client();
  const int menu_height = window().height() - kClientHeight;
  const int32_t zoom = shell().view().cache.zoom();
  const int32_t scroll_pos = shell().view().cache.scroll_pos();

  window().resize(1600, 1000 + menu_height);
  settle();
  ASSERT_EQ(window().client_area()->size(), QSize(1600, 1000));
  const WindowGeometry g = window_geometry(1600, 1000, 1);
  EXPECT_EQ(shell().view().geometry, g);
  EXPECT_EQ(shell().view().cache.zoom(), zoom);
  EXPECT_EQ(shell().view().cache.scroll_pos(), scroll_pos);
  EXPECT_EQ(shell().time_axis().visible_columns(), 753 + 806);
  for (const platform::ControlSpec& spec : main_window_layout().controls) {
    const platform::Rect r = control_place(spec, g);
    EXPECT_EQ(window().control(spec.id)->geometry(),
              QRect(r.left, r.top, r.right - r.left, r.bottom - r.top))
        << spec.id;
  }
  // The scroll bar spans the wider panels; the F0 panel's controls lie under its new bottom.
  EXPECT_EQ(window().control(IDC_SCROLL)->geometry(), QRect(34, 157, 754 + 806, 18));
  EXPECT_EQ(window().control(IDC_RECOMPUTE)->geometry(), QRect(355, 419 + 444, 50, 25));
  EXPECT_EQ(window().control(IDC_ZOOM_IN)->geometry(), QRect(170, 185, 25, 25));

  const QImage big = program().grab_client();
  ASSERT_EQ(big.size(), QSize(1600, 1000));
  // The ruler's and the waveform's first columns show what they showed, the new columns the
  // recording after them: the F0 curve goes on there.
  EXPECT_EQ(big.copy(33, 8, 754, 149), small.copy(33, 8, 754, 149));
  int curve_columns = 0;
  for (int x = 788; x < g.f0.right() - 1; ++x) {
    int red = 0;
    for (int y = g.f0.y + 1; y < g.f0.bottom() - 1; ++y) {
      red += big.pixelColor(x, y) == QColor(255, 0, 0);
    }
    curve_columns += red > 0;
  }
  EXPECT_GT(curve_columns, 700);
  // The panels' outlines at their new right edges and bottoms, the frame around them (the bottom
  // at the right, where the volume curve of the voiced frames runs above it: at the recording's
  // start the silent frames' zero volume lies on that row).
  for (const PanelGeometry* p : {&g.waveform, &g.syllables, &g.f0, &g.volume}) {
    EXPECT_EQ(big.pixelColor(p->right() - 1, p->y + 5), QColor(0, 0, 0)) << p->y;
    EXPECT_EQ(big.pixelColor(p->right() - 5, p->bottom() - 1), QColor(0, 0, 0)) << p->y;
    EXPECT_EQ(big.pixelColor(p->right() + 1, p->y + 5), QColor(100, 100, 100)) << p->y;
  }
  EXPECT_EQ(g.f0.rows, 102 + 444);
  EXPECT_EQ(g.volume.y, 459 + 444);

  window().resize(kClientWidth, kClientHeight + menu_height);
  settle();
  EXPECT_EQ(shell().view().geometry, kSmallestGeometry);
  EXPECT_TRUE(program().grab_client() == small);
}

// On a screen of two device pixels per pixel (QT_SCALE_FACTOR=2) the client area draws each of
// them: twice the pixels each way, lines one device pixel wide, not a picture scaled up. At one
// device pixel a pixel it is the plain window.
TEST_F(DesktopTest, TheClientAreaDrawsEveryDevicePixelAtTheScreensRatio) {
  start(write_test_project(dir, {6.0, {{100, 150, "\x82\xa9"}}}, "ratio.tvl"));
  const int scale = static_cast<int>(std::lround(window().devicePixelRatioF()));
  RecordProperty("device_pixels_per_pixel", scale);
  const WindowGeometry g = window_geometry(kClientWidth, kClientHeight, scale);
  EXPECT_EQ(shell().view().geometry, g);
  const QImage image = program().grab_client();
  ASSERT_EQ(image.size(), QSize(g.width, g.height));
  // The waveform's zero line and the volume panel's top outline: one device row of black
  // between rows that are not, in the stretch after the recording's end.
  const int x = g.waveform.right() - 4 * scale;
  const int zero = g.waveform.y + g.waveform_zero_row();
  EXPECT_EQ(image.pixelColor(x, zero), QColor(0, 0, 0));
  EXPECT_NE(image.pixelColor(x, zero - 1), QColor(0, 0, 0));
  EXPECT_NE(image.pixelColor(x, zero + 1), QColor(0, 0, 0));
  EXPECT_EQ(image.pixelColor(x, g.volume.y), QColor(0, 0, 0));
  EXPECT_NE(image.pixelColor(x, g.volume.y + 1), QColor(0, 0, 0));
  // The mouse is reported in device pixels: a click in the syllable lane selects the syllable
  // under it.
  const platform::Rect lane{g.syllables.x, g.syllables.y, g.syllables.right(),
                            g.syllables.bottom()};
  int column = 0;
  while (shell().frame_under(g.first_data_x() + column) < 120) ++column;
  const QPoint where((g.first_data_x() + column) / scale, (lane.top + lane.bottom) / 2 / scale);
  QTest::mouseClick(window().windowHandle(), Qt::LeftButton, {},
                    window().client_area()->mapTo(&window(), where));
  settle();
  EXPECT_EQ(shell().selected_syllable(), 0);
}

// The language of the texts: the setting when it names a translation or says "original", else the
// first of the user's languages that has one; where none fits, the program's own texts.
TEST(DesktopLanguage, TheSettingThenTheFirstOfTheUsersLanguagesWithATranslation) {
  struct Case {
    const char* setting;
    QStringList languages;
    const char* chosen;
  };
  for (const Case& c : {
           Case{"", {"ja-JP", "ja-Jpan-JP", "ja"}, "ja"},
           Case{"", {"en-US", "en-Latn-US", "en"}, "en"},
           Case{"", {"zh-CN", "zh-Hans-CN", "zh"}, ""},
           Case{"", {"C"}, ""},
           Case{"", {"de-DE", "de", "en-US"}, "en"},
           Case{"", {"ja_JP"}, "ja"},
           Case{"ja", {"en-US"}, "ja"},
           Case{" EN ", {"ja-JP"}, "en"},
           Case{"original", {"ja-JP"}, ""},
           Case{"fr", {"ja-JP"}, "ja"},
       }) {
    EXPECT_EQ(platform::qt::choose_language(c.setting, c.languages), QString(c.chosen))
        << c.setting << " " << c.languages.join(',').toStdString();
  }
}

// Both catalogs are built into the program: a menu, a button, a message with its argument; a
// language without one is refused.
TEST(DesktopLanguage, TheCatalogsAreBuiltInAndTranslate) {
  platform::qt::QtTranslation ja;
  platform::qt::QtTranslation en;
  platform::qt::QtTranslation other;
  ASSERT_TRUE(ja.load(QStringLiteral("ja")));
  ASSERT_TRUE(en.load(QStringLiteral("en")));
  EXPECT_FALSE(other.load(QStringLiteral("fr")));
  EXPECT_EQ(ja.find("menu", "文件(&F)"), "ファイル(&F)");
  EXPECT_EQ(ja.find("control", "播放"), "再生");
  EXPECT_EQ(en.find("control", "播放"), "Play");
  EXPECT_EQ(en.find("message", "音節を%1個追加しました"), "Added %1 syllables");
  EXPECT_EQ(en.find("menu", "no such text"), "");
}

// The window in the language the start-up chose (TAVLENOR_TEST_LANGUAGE here; LANG or the
// setting for the program): its menus, its buttons and what its boxes say.
TEST_F(DesktopTest, TheWindowIsInTheLanguageChosenAtTheStart) {
  const QString language = qEnvironmentVariable("TAVLENOR_TEST_LANGUAGE");
  struct Texts {
    const char* file_menu;
    const char* exit_item;
    const char* play;
    const char* drop_one;
  };
  const Texts texts =
      language == QStringLiteral("ja")
          ? Texts{"ファイル(&F)", "終了(&X)", "再生",
                  "ファイルは1つずつドロップしてください\n\n何も開いていません"}
      : language == QStringLiteral("en")
          ? Texts{"&File", "E&xit", "Play", "Drop one file at a time\n\nNothing was opened"}
          : Texts{"文件(&F)", "退出(&X)", "播放",
                  "ファイルは1つずつドロップしてください\n\n何も開いていません"};
  start("");
  EXPECT_EQ(window().menuBar()->actions()[0]->text(), QString::fromUtf8(texts.file_menu));
  EXPECT_EQ(window().menu_action(IDM_EXIT)->text(), QString::fromUtf8(texts.exit_item));
  EXPECT_EQ(qobject_cast<QPushButton*>(window().control(IDC_PLAY))->text(),
            QString::fromUtf8(texts.play));
  shell().on_drop_files({dir.file("a.tvl"), dir.file("b.tvl")});
  ASSERT_FALSE(dialogs.messages.empty());
  EXPECT_EQ(dialogs.messages.back().text, texts.drop_one);
}

TEST_F(DesktopTest, EmptyWindowShowsTheEmptyPanels) {
  start("");
  // The samples are compared by exact colour, so each point has to stay clear of text and borders
  // if the layout moves.
  const QImage image = program().grab_client();
  EXPECT_EQ(client_pixel(image, 5, 5), QColor(100, 100, 100));
  EXPECT_EQ(client_pixel(image, 100, 15), QColor(255, 235, 205));
  EXPECT_EQ(client_pixel(image, 100, 50), QColor(255, 255, 255));
  EXPECT_EQ(client_pixel(image, 100, 92), QColor(0, 0, 0));
  EXPECT_EQ(client_pixel(image, 100, 500), QColor(255, 255, 255));
}

TEST_F(DesktopTest, LabelsAreDrawnInTheLabelFont) {
  start("");
  const QImage image = program().grab_client();
  // "最大" in white at (260, 427) on the grey frame bar.
  int white = 0;
  for (int y = 427; y < 439; ++y) {
    // Each comparison adds 0 or 1, which counts the white pixels in a box 24 wide and 12 high.
    for (int x = 260; x < 284; ++x) white += client_pixel(image, x, y) == QColor(255, 255, 255);
  }
  // A lower bound is enough to show that text was drawn, without fixing the exact glyph shapes.
  EXPECT_GT(white, 20);
  // Antialiasing off: only the two colours.
  for (int y = 427; y < 439; ++y) {
    for (int x = 260; x < 284; ++x) {
      const QColor c = client_pixel(image, x, y);
      EXPECT_TRUE(c == QColor(255, 255, 255) || c == QColor(100, 100, 100)) << x << "," << y;
    }
  }
}

TEST_F(DesktopTest, AWholeSessionFromProjectToExport) {
  const std::string project = write_test_project(dir, {}, "session.tvl");
  start("");
  choose(IDM_OPEN, project);
  ASSERT_NE(shell().document(), nullptr);
  const VoiceDocument& d = *shell().document();
  EXPECT_EQ(window().windowTitle().toStdString(), "Tavlenor [" + project + "]");
  EXPECT_TRUE(window().control(IDC_REGISTER)->isEnabled());
  EXPECT_FALSE(window().control(IDC_ZOOM_OUT)->isEnabled());
  EXPECT_EQ(edit(IDC_MIN_F0)->text(), "100");
  EXPECT_EQ(edit(IDC_MAX_F0)->text(), "800");

  // Drag a selection in the waveform panel, right to left.
  drag(420, 220, 90);
  EXPECT_EQ(shell().selection().start, x_to_seconds(shell().time_axis(), 220));
  EXPECT_EQ(shell().selection().end, x_to_seconds(shell().time_axis(), 420));
  EXPECT_FALSE(shell().dragging());

  // The lyric box takes kana; registering stores it as Shift-JIS.
  edit(IDC_LYRIC)->setText(QStringLiteral("か"));
  click(IDC_REGISTER);
  ASSERT_TRUE(d.content.syllables[0].occupied());
  EXPECT_EQ(std::string(d.content.syllables[0].lyric), "\x82\xa9");
  EXPECT_EQ(d.content.syllables[0].start_frame,
            time_to_frame(d, x_to_seconds(shell().time_axis(), 220)));

  // The window shows the tinted selection, the red (selected) syllable and the curves.
  QImage image = program().grab_client();
  EXPECT_EQ(client_pixel(image, 300, 40), QColor(200, 200, 100));  // waveform, tinted
  EXPECT_EQ(client_pixel(image, 300, 240), QColor(200, 0, 0));     // the red syllable, tinted
  EXPECT_EQ(client_pixel(image, 600, 40), QColor(255, 255, 255));  // untinted
  int red = 0, green = 0, blue = 0;
  for (int x = 34; x < 787; ++x) {
    for (int y = 313; y < 413; ++y) red += client_pixel(image, x, y) == QColor(255, 0, 0);
    for (int y = 460; y < 549; ++y) green += client_pixel(image, x, y) == QColor(0, 128, 0);
    for (int y = 28; y < 156; ++y) blue += client_pixel(image, x, y) == QColor(0, 0, 255);
  }
  EXPECT_GT(red, 300);
  EXPECT_GT(green, 300);
  EXPECT_GT(blue, 300);

  // Zoom in: "-" comes alive, the view is redrawn around the selection.
  click(IDC_ZOOM_IN);
  EXPECT_EQ(shell().view().cache.zoom(), 1);
  EXPECT_TRUE(window().control(IDC_ZOOM_OUT)->isEnabled());
  EXPECT_TRUE(shell().views_current());
  EXPECT_NEAR((shell().view().hits.sel_start_x + shell().view().hits.sel_end_x) / 2, 377,
              64 / shell().view().cache.blocks_per_pixel() + 1);
  EXPECT_EQ(window().findChild<QScrollBar*>()->value(), shell().view().cache.scroll_pos());

  // Save as, export, and open the saved project from the command line of a new program.
  const std::string saved = dir.file("saved.tvl");
  choose(IDM_SAVE_AS, saved);
  EXPECT_EQ(shell().project_path(), saved);
  EXPECT_EQ(window().windowTitle().toStdString(), "Tavlenor [" + saved + "]");
  const std::string vsq = dir.file("song.vsq");
  choose(IDM_EXPORT_VSQ, vsq);
  EXPECT_EQ(read_file(vsq).substr(0, 4), "MThd");
  const std::string mid = dir.file("song.mid");
  choose(IDM_EXPORT_SMF, mid);
  EXPECT_EQ(read_file(mid).substr(0, 4), "MThd");

  program_.reset();
  program_ = make_program();
  start("\"" + saved + "\"");
  ASSERT_NE(shell().document(), nullptr);
  EXPECT_EQ(std::string(shell().document()->content.syllables[0].lyric), "\x82\xa9");
  EXPECT_EQ(window().windowTitle().toStdString(), "Tavlenor [" + saved + "]");
  image = program().grab_client();
  EXPECT_EQ(client_pixel(image, 300, 240), QColor(100, 200, 0));  // unselected after a load
}

TEST_F(DesktopTest, OpenWaveThroughTheMenuShowsTheAnalysis) {
  start("");
  choose(IDM_OPEN_WAVE, TAVLENOR_DEMO_WAV);
  ASSERT_NE(shell().document(), nullptr);
  const VoiceDocument& d = *shell().document();
  EXPECT_EQ(dialogs.file_dialogs.back().spec.title, "WAVE打开");
  EXPECT_EQ(window().windowTitle().toStdString(),
            std::string("Tavlenor [") + TAVLENOR_DEMO_WAV + "]");
  EXPECT_EQ(edit(IDC_MIN_F0)->text(), "100");
  EXPECT_EQ(edit(IDC_MAX_F0)->text(), "800");
  EXPECT_GT(std::count_if(d.content.analysis.f0_track.begin(), d.content.analysis.f0_track.end(),
                          [](float f) { return f > 0; }),
            100);
  const QImage image = program().grab_client();
  int red = 0;
  for (int x = 34; x < 787; ++x) {
    for (int y = 313; y < 413; ++y) red += client_pixel(image, x, y) == QColor(255, 0, 0);
  }
  EXPECT_GT(red, 300);
  // The Hz scale beside the F0 panel has its labels.
  int black = 0;
  for (int x = 9; x < 28; ++x) {
    for (int y = 313; y < 413; ++y) black += client_pixel(image, x, y) == QColor(0, 0, 0);
  }
  EXPECT_GT(black, 20);
}

TEST_F(DesktopTest, LyricCommittedByAnInputMethodIsRegistered) {
  start(write_test_project(dir, {}, "ime.tvl"));
  ASSERT_NE(shell().document(), nullptr);
  drag(300, 360, 500);
  QLineEdit* lyric = edit(IDC_LYRIC);
  lyric->setFocus();
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("しゃ"));
  QApplication::sendEvent(lyric, &commit);
  EXPECT_EQ(lyric->text(), "しゃ");
  click(IDC_REGISTER);
  EXPECT_EQ(std::string(shell().document()->content.syllables[0].lyric), "\x82\xb5\x82\xe1");
}

// As on any desktop: a click on the views, the lane, the scroll bar or a button takes the
// keyboard focus from an edit box, Escape leaves one, and a lyric registered from the box gives
// the focus back to the views, so that the window's keys work again. The keys go where the focus
// is, as the window system sends them. Blanks typed around the lyric are not part of it.
TEST_F(DesktopTest, TheFocusLeavesTheEditBoxesAsOnADesktop) {
  start(write_test_project(dir, {}, "focus.tvl"));
  ASSERT_NE(shell().document(), nullptr);
  window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  QWidget* views = window().client_area();
  const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(QApplication::focusWidget(), k, modifiers);
    settle();
  };
  const auto click_at = [&](int x, int y) {
    QTest::mouseMove(window().windowHandle(), at(x, y));
    QTest::mouseClick(window().windowHandle(), Qt::LeftButton, {}, at(x, y));
    settle();
  };
  const auto click_into = [&](int id) {
    QTest::mouseClick(edit(id), Qt::LeftButton);
    ASSERT_TRUE(edit(id)->hasFocus()) << id;
  };
  EXPECT_EQ(QApplication::focusWidget(), views);  // from the start

  // か and a blank typed into 发音, then Enter: か is registered and the views have the focus.
  drag(220, 420, 90);
  click_into(IDC_LYRIC);
  edit(IDC_LYRIC)->setText(QStringLiteral("か"));
  key(Qt::Key_Space);
  EXPECT_EQ(edit(IDC_LYRIC)->text(), "か ");  // in the box, Space is text
  EXPECT_FALSE(shell().playing());
  key(Qt::Key_Return);
  ASSERT_TRUE(shell().document()->content.syllables[0].occupied());
  EXPECT_EQ(std::string(shell().document()->content.syllables[0].lyric), "\x82\xa9");
  EXPECT_EQ(QApplication::focusWidget(), views);
  key(Qt::Key_Space);
  EXPECT_TRUE(shell().playing());
  key(Qt::Key_Space);
  EXPECT_FALSE(shell().playing());

  // Escape leaves a limit box; a click on a button, the lane or the scroll bar takes the focus
  // from one. Each time Ctrl+Z or Ctrl+Y then undoes or redoes the registration rather than the
  // box's typing.
  struct Leave {
    const char* how;
    std::function<void()> leave;
  };
  const std::vector<Leave> leaves = {
      {"Escape", [&] { key(Qt::Key_Escape); }},
      {"a button", [&] { click(IDC_STOP); }},
      {"the lane", [&] { click_at(700, 240); }},
      {"the scroll bar",
       [&] {
         QTest::mouseClick(window().control(IDC_SCROLL), Qt::LeftButton, {}, QPoint(4, 4));
         settle();
       }},
  };
  bool registered = true;
  for (const Leave& l : leaves) {
    click_into(IDC_MIN_F0);
    l.leave();
    EXPECT_EQ(QApplication::focusWidget(), views) << l.how;
    key(Qt::Key_Z, registered ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
    registered = !registered;
    EXPECT_EQ(shell().document()->content.syllables[0].occupied(), registered) << l.how;
  }
}

TEST_F(DesktopTest, SyllableEdgeDragInTheLane) {
  start(write_test_project(dir, {2.0, {{50, 100, "\x82\xa9"}}}, "lane.tvl"));
  const VoiceDocument& d = *shell().document();
  QWindow* handle = window().windowHandle();
  int x = 34;
  while (shell().frame_under(x) < 75) ++x;
  QTest::mouseMove(handle, at(x, 240));
  QTest::mouseClick(handle, Qt::LeftButton, {}, at(x, 240));
  settle();
  ASSERT_EQ(shell().selected_syllable(), 0);
  const int edge = shell().view().hits.syl_end_x + 33;
  QTest::mouseMove(handle, at(edge, 240));
  EXPECT_EQ(window().client_area()->cursor().shape(), Qt::SizeHorCursor);
  drag(edge, edge + 40, 240);
  EXPECT_GT(d.content.syllables[0].end_frame, 100);
  EXPECT_EQ(d.content.syllables[0].end_frame, shell().frame_under(edge + 40));
}

// A double click on a syllable's box opens an edit box over it, holding its lyric, with the focus;
// Enter stores what was typed, Escape nothing. Letters typed into a box are text, not the window's
// keys (S splits, M merges outside the boxes).
TEST_F(DesktopTest, ALyricIsTypedInPlaceAfterADoubleClick) {
  start(write_test_project(dir, {2.0, {{50, 100, "\x82\xa9"}}}, "in-place.tvl"));
  const VoiceDocument& d = *shell().document();
  window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  int x = 34;
  while (shell().frame_under(x) < 75) ++x;
  QWindow* handle = window().windowHandle();
  const auto open_box = [&] {
    QTest::mouseMove(handle, at(x, 240));
    QTest::mouseDClick(handle, Qt::LeftButton, {}, at(x, 240));
    settle();
    return window().client_area()->findChild<QLineEdit*>(platform::qt::kInPlaceEditName);
  };
  QLineEdit* box = open_box();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->text(), "か");
  EXPECT_EQ(box->selectedText(), "か");
  EXPECT_TRUE(box->hasFocus());
  EXPECT_EQ(box->geometry().top(), kSmallestGeometry.syllables.y + 5);
  QTest::keyClicks(box, QStringLiteral("sm"));
  EXPECT_EQ(box->text(), "sm");
  box->setText(QStringLiteral("さ"));
  QTest::keyClick(box, Qt::Key_Return);
  settle();
  EXPECT_EQ(std::string(d.content.syllables[0].lyric), "\x82\xb3");
  EXPECT_EQ(d.content.syllables[0].end_frame, 100);  // neither split nor merged
  EXPECT_EQ(window().client_area()->findChild<QLineEdit*>(platform::qt::kInPlaceEditName), nullptr);

  box = open_box();
  ASSERT_NE(box, nullptr);
  box->setText(QStringLiteral("た"));
  QTest::keyClick(box, Qt::Key_Escape);
  settle();
  EXPECT_EQ(std::string(d.content.syllables[0].lyric), "\x82\xb3");
  EXPECT_EQ(window().client_area()->findChild<QLineEdit*>(platform::qt::kInPlaceEditName), nullptr);
  // Outside the boxes S splits under the pointer.
  QTest::mouseMove(handle, at(x, 240));
  QTest::keyClick(&window(), Qt::Key_S);
  settle();
  EXPECT_EQ(d.content.syllables[0].end_frame, shell().frame_under(x));
}

// The note bar in the real window: the pointer over it shows the up-down cursor, and a drag up
// sets a higher key.
TEST_F(DesktopTest, ANoteBarDraggedUpSetsAHigherKey) {
  start(write_test_project(dir, {2.0, {{100, 150, "\x82\xa9"}}}, "bar.tvl"));
  const int from = shell().syllable_keys()[0].key;
  const NoteBar& bar = shell().view().curves_shown.bars.at(0);
  const int x = kSmallestGeometry.waveform.x +
                static_cast<int>(bar.first - shell().view().curves_shown.first_column) + 5;
  const int y = kSmallestGeometry.f0.y + bar.row;
  QWindow* handle = window().windowHandle();
  QTest::mouseMove(handle, at(x, y));
  EXPECT_EQ(window().client_area()->cursor().shape(), Qt::SizeVerCursor);
  QTest::mousePress(handle, Qt::LeftButton, {}, at(x, y));
  const int up = kSmallestGeometry.f0.y + f0_panel_row(shell().view().cache.f0_axis(),
                                                       kSmallestGeometry.f0.rows, key_hz(from + 3));
  for (int to = y; to >= up; --to) QTest::mouseMove(handle, at(x, to));
  QTest::mouseRelease(handle, Qt::LeftButton, {}, at(x, up));
  settle();
  EXPECT_EQ(shell().syllable_keys()[0].key, from + 3);
}

TEST_F(DesktopTest, ScrollBarMovesTheView) {
  start(write_test_project(dir, {4.0, {}}, "scroll.tvl"));

  click(IDC_ZOOM_IN);
  click(IDC_ZOOM_IN);
  auto* bar = window().findChild<QScrollBar*>();
  const int before = shell().view().cache.scroll_pos();
  // The tick moves the thumb after the view; on a busy machine it may take more than one settle.
  const auto thumb_follows = [&] {
    return QTest::qWaitFor([&] { return bar->value() == shell().view().cache.scroll_pos(); }, 5000);
  };
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  settle();
  EXPECT_EQ(shell().view().cache.scroll_pos(),
            std::min(before + scroll_page(shell().time_axis()), scroll_limit(shell().time_axis())));
  EXPECT_TRUE(thumb_follows()) << bar->value() << " " << shell().view().cache.scroll_pos();
  bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  settle();
  EXPECT_TRUE(thumb_follows()) << bar->value() << " " << shell().view().cache.scroll_pos();
}

TEST_F(DesktopTest, FollowToggleIsReadAsTheCheckState) {
  start(write_test_project(dir, {}, "follow.tvl"));
  EXPECT_FALSE(window().is_checked(IDC_FOLLOW));
  // One click checks the button and the next clears it; the window reports the button's own state.
  click(IDC_FOLLOW);
  EXPECT_TRUE(window().is_checked(IDC_FOLLOW));
  click(IDC_FOLLOW);
  EXPECT_FALSE(window().is_checked(IDC_FOLLOW));
}

TEST_F(DesktopTest, PlayAndStopButtons) {
  start(write_test_project(dir, {}, "play.tvl"));
  click(IDC_PLAY);
  EXPECT_TRUE(shell().playing());
  click(IDC_STOP);
  EXPECT_FALSE(shell().playing());
}

// Following playback has Qt move the curve panels' pixels in its backing store; what the window
// shows must stay what the client area paints afresh at the same moment.
TEST(DesktopFollowing, TheWindowShowsTheViewsWhileThePlaybackScrollsThem) {
  TempDir dir;
  FakeDialogs dialogs;
  FakeSoundSystem sound;
  ManualClock clock;
  app::DesktopOptions options;
  options.dialogs = &dialogs;
  options.progress = &dialogs;
  options.sound = &sound;
  options.clock = &clock;
  options.config_folder = std::string();
  app::DesktopProgram program(options);
  program.start(write_test_project(
      dir, {6.0, {{100, 150, "\x82\xa9"}, {160, 240, "\x82\xab"}, {300, 420, "\x82\xa9"}}},
      "follow.tvl"));
  Application& shell = program.application();
  platform::qt::QtMainWindow& window = program.window();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  for (int i = 0; i < 3; ++i) shell.on_command(IDC_ZOOM_IN);
  shell.select(1.2f, 2.0f);  // a shaded stretch scrolls through the view too
  QTest::mouseClick(qobject_cast<QPushButton*>(window.control(IDC_FOLLOW)), Qt::LeftButton);
  shell.on_command(IDC_PLAY);
  ASSERT_TRUE(shell.playing());
  const QPoint origin = window.client_area()->mapTo(&window, QPoint(0, 0));
  const QRect client(origin, window.client_area()->size());
  int scrolled = 0;
  for (int step = 0; step < 40; ++step) {
    const int32_t scroll = shell.view().cache.scroll_pos();
    clock.advance_ms(37);
    QTest::qWait(25);  // ticks, then the repaints they asked for
    // A tick at the very end of the wait changes nothing more (the clock stands still), but its
    // repaints may still be waiting.
    QCoreApplication::sendPostedEvents();
    if (shell.view().cache.scroll_pos() != scroll) ++scrolled;
    // The offscreen screen's picture of the window is its backing store.
    const QImage shown =
        window.screen()
            ->grabWindow(window.winId(), client.x(), client.y(), client.width(), client.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    // The window may show a row less than the client area has, below the menu bar.
    const QImage painted = program.grab_client().copy(0, 0, shown.width(), shown.height());
    ASSERT_GE(shown.height(), 550);
    ASSERT_TRUE(shown == painted) << "step " << step;
  }
  EXPECT_GT(scrolled, 20);
  shell.on_command(IDC_STOP);
}

TEST_F(DesktopTest, ExitClosesTheWindow) {
  start("");
  window().menu_action(IDM_EXIT)->trigger();
  settle();
  EXPECT_FALSE(window().isVisible());
}

TEST_F(DesktopTest, CtrlZUndoesAndTheCloseButtonAsksAboutUnsavedChanges) {
  const std::string project = write_test_project(dir, {}, "unsaved.tvl");
  const std::string title = "Tavlenor [" + project + "]";
  start(project);
  ASSERT_NE(shell().document(), nullptr);
  const Content loaded = shell().document()->content;
  EXPECT_FALSE(window().menu_action(IDM_UNDO)->isEnabled());
  EXPECT_EQ(window().menu_action(IDM_UNDO)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
  EXPECT_EQ(window().menu_action(IDM_REDO)->shortcuts(),
            QKeySequence::listFromString(QStringLiteral("Ctrl+Y; Ctrl+Shift+Z")));
  drag(220, 420, 90);
  edit(IDC_LYRIC)->setText(QStringLiteral("か"));
  click(IDC_REGISTER);
  ASSERT_TRUE(shell().document()->content.syllables[0].occupied());
  EXPECT_EQ(window().windowTitle().toStdString(), title + " *");
  EXPECT_TRUE(window().menu_action(IDM_UNDO)->isEnabled());

  // Ctrl+Z with the focus away from the edit boxes (they keep their own undo).
  window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  window().control(IDC_REGISTER)->setFocus();
  QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
  settle();
  EXPECT_EQ(shell().document()->content, loaded);
  EXPECT_EQ(window().windowTitle().toStdString(), title);
  QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  settle();
  EXPECT_TRUE(shell().document()->content.syllables[0].occupied());
  EXPECT_EQ(window().windowTitle().toStdString(), title + " *");

  // The window manager's close: 取消 keeps the window and the work, 不保存 closes it.
  dialogs.answers.push_back(platform::Answer::cancel);
  EXPECT_FALSE(window().close());
  EXPECT_TRUE(window().isVisible());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, kUnsavedChangesQuestion);
  EXPECT_EQ(dialogs.messages[0].buttons, platform::Buttons::save_discard_cancel);
  dialogs.answers.push_back(platform::Answer::discard);
  EXPECT_TRUE(window().close());
  EXPECT_FALSE(window().isVisible());
  EXPECT_EQ(dialogs.messages.size(), 2u);
}

TEST_F(DesktopTest, TheQuestionBoxHasSaveDontSaveAndCancel) {
  start("");
  platform::qt::QtDialogs qt_dialogs;
  qt_dialogs.set_main_window(&window());
  struct Case {
    const char* button;
    platform::Answer answer;
  };
  for (const Case& c :
       {Case{"保存", platform::Answer::save}, Case{"不保存", platform::Answer::discard},
        Case{"取消", platform::Answer::cancel}}) {
    QStringList seen;
    // message_box() blocks in its own event loop until a button is pressed, so the click has to be
    // scheduled beforehand. The captured locals stay valid because the call returns only after the
    // box is finished.
    QTimer::singleShot(50, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      seen << box->windowTitle();
      // The texts are gathered in a loop of their own, before the click below closes the box.
      for (QAbstractButton* button : box->buttons()) seen << button->text();
      for (QAbstractButton* button : box->buttons()) {
        if (button->text() == QString::fromUtf8(c.button)) button->click();
      }
    });
    EXPECT_EQ(qt_dialogs.message_box(platform::Owner::main_window, kUnsavedChangesQuestion,
                                     kProgramName, platform::Buttons::save_discard_cancel),
              c.answer)
        << c.button;
    // One window title and three button texts. The buttons are then looked up by text, as their
    // order may differ with the platform's style.
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen[0], "Tavlenor");
    EXPECT_TRUE(seen.contains("保存") && seen.contains("不保存") && seen.contains("取消"));
  }
}

TEST_F(DesktopTest, KeysWorkOutsideTheEditBoxesAndEnterRegistersTheLyric) {
  start(write_test_project(dir, {}, "keys.tvl"));
  ASSERT_NE(shell().document(), nullptr);
  window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  window().control(IDC_STOP)->setFocus();
  QTest::keyClick(&window(), Qt::Key_Space);
  EXPECT_TRUE(shell().playing());
  QTest::keyClick(&window(), Qt::Key_Space);
  EXPECT_FALSE(shell().playing());
  QTest::keyClick(&window(), Qt::Key_Plus);
  EXPECT_EQ(shell().view().cache.zoom(), 1);
  QTest::keyClick(&window(), Qt::Key_Minus);
  EXPECT_EQ(shell().view().cache.zoom(), 0);

  // In the lyric box the keys edit the text; Enter registers it.
  drag(220, 420, 90);
  QLineEdit* lyric = edit(IDC_LYRIC);
  lyric->setFocus();
  lyric->clear();
  QTest::keyClicks(lyric, QStringLiteral("a b"));
  QTest::keyClick(lyric, Qt::Key_Minus);
  EXPECT_EQ(lyric->text(), "a b-");
  EXPECT_FALSE(shell().playing());
  EXPECT_EQ(shell().view().cache.zoom(), 0);
  lyric->setText(QStringLiteral("か"));
  QTest::keyClick(lyric, Qt::Key_Return);
  settle();
  ASSERT_TRUE(shell().document()->content.syllables[0].occupied());
  EXPECT_EQ(shell().selected_syllable(), 0);

  // Delete deletes the selected syllable once the focus has left the box.
  window().control(IDC_STOP)->setFocus();
  QTest::keyClick(&window(), Qt::Key_Delete);
  settle();
  EXPECT_FALSE(shell().document()->content.syllables[0].occupied());
}

TEST_F(DesktopTest, AboutGoesThroughTheDialogs) {
  start("");
  window().menu_action(IDM_ABOUT)->trigger();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_NE(dialogs.messages[0].text.find("Tavlenor"), std::string::npos);
}

// A drag of `data` entering the window and dropped on it; whether the window took it.
bool drop_on(QWidget* target, const QMimeData& data) {
  // Follows Qt's own order: a target that does not accept the enter event gets no drop, hence the
  // early return.
  QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(400, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

TEST_F(DesktopTest, ALocalFileDroppedOnTheWindowOpensAndIsListedInTheFileMenu) {
  start("");
  EXPECT_TRUE(window().acceptDrops());
  EXPECT_FALSE(edit(IDC_LYRIC)->acceptDrops());  // the window opens it, not the box types it
  // Text and remote files are not taken.
  QMimeData text;
  text.setText(QStringLiteral("hello"));
  EXPECT_FALSE(drop_on(&window(), text));
  QMimeData remote;
  remote.setUrls({QUrl(QStringLiteral("https://example.org/take.tvl"))});
  EXPECT_FALSE(drop_on(&window(), remote));

  const std::string project = write_test_project(dir, {}, "dropped & kept.tvl");
  QMimeData local;
  local.setUrls({QUrl::fromLocalFile(QString::fromStdString(project))});
  ASSERT_TRUE(drop_on(&window(), local));
  EXPECT_EQ(shell().document(), nullptr);  // opened once the drop has ended
  settle();
  ASSERT_NE(shell().document(), nullptr);
  EXPECT_EQ(shell().project_path(), project);
  EXPECT_TRUE(dialogs.messages.empty());

  QAction* first = window().menu_action(IDM_RECENT_FIRST);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->text().toStdString(), "&1 " + dir.file("dropped && kept.tvl"));
  EXPECT_FALSE(window().menu_action(IDM_RECENT_FIRST + 1)->isVisible());
  // After another file, the item opens the project again.
  const std::string wave = write_test_wave(dir, 1.0, "other.wav");
  QMimeData other;
  other.setUrls({QUrl::fromLocalFile(QString::fromStdString(wave))});
  ASSERT_TRUE(drop_on(&window(), other));
  settle();
  EXPECT_EQ(shell().document()->content.wave_path, wave);
  window().menu_action(IDM_RECENT_FIRST + 1)->trigger();
  settle();
  EXPECT_EQ(shell().project_path(), project);
}

TEST_F(DesktopTest, TheWheelOverTheClientAreaScrollsAndCtrlWheelZooms) {
  start(write_test_project(dir, {20.0, {}}, "wheel.tvl"));
  ASSERT_NE(shell().document(), nullptr);
  QWidget* client = window().client_area();
  const auto turn = [&](QPoint angle, Qt::KeyboardModifiers modifiers) {
    const QPointF at(400, 100);
    QWheelEvent event(at, client->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(client, &event);
  };
  // Towards the user on a fine wheel: two half notches make one, one Ctrl-notch away zooms in.
  turn(QPoint(0, 120), Qt::ControlModifier);
  EXPECT_EQ(shell().view().cache.zoom(), 1);
  for (int i = 0; i < 4; ++i) turn(QPoint(0, 120), Qt::ControlModifier);
  const int32_t step = scroll_line_step(shell().time_axis()) * kWheelLineSteps;
  ASSERT_GT(scroll_limit(shell().time_axis()), 3 * step);
  shell().scroll_to(0);
  turn(QPoint(0, -60), Qt::NoModifier);
  EXPECT_EQ(shell().view().cache.scroll_pos(), 0);
  turn(QPoint(0, -60), Qt::NoModifier);
  EXPECT_EQ(shell().view().cache.scroll_pos(), step);
  // A tilt to the right is later too; to the left earlier.
  turn(QPoint(-120, 0), Qt::NoModifier);
  EXPECT_EQ(shell().view().cache.scroll_pos(), 2 * step);
  turn(QPoint(120, 0), Qt::NoModifier);
  EXPECT_EQ(shell().view().cache.scroll_pos(), step);
  settle();
  EXPECT_EQ(window().findChild<QScrollBar*>()->value(), step);
}

TEST_F(DesktopTest, TheRealFileDialogStartsInTheFolderItIsGiven) {
  start("");
  platform::qt::QtDialogs qt_dialogs;
  qt_dialogs.set_main_window(&window());
  // Only "songs" is created; "gone" stays missing for the second case.
  std::filesystem::create_directories(dir.file("songs"));
  struct Case {
    std::string folder;
    std::string initial_path;
    QString expected_folder;  // empty: not the given one
  };
  const QString songs = QString::fromStdString(dir.file("songs"));
  for (const Case& c : {Case{dir.file("songs"), "", songs}, Case{dir.file("gone"), "", QString()},
                        // The initial file's folder wins over the remembered one.
                        Case{dir.file("songs"), dir.file("take.wav"),
                             QString::fromStdString(dir.path().string())}}) {
    QString shown;
    // As with the message box, the dialog blocks its caller, so it is read and dismissed from a
    // timer. The folder is taken before reject(), which makes file_dialog() return no path.
    QTimer::singleShot(50, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      shown = dialog->directory().absolutePath();
      dialog->reject();
    });
    platform::FileDialogSpec spec = file_dialog_spec(FileDialogUse::save_converted_wave);
    spec.initial_folder = c.folder;
    spec.initial_path = c.initial_path;
    EXPECT_EQ(qt_dialogs.file_dialog(platform::Owner::main_window, spec), std::nullopt);
    // For a missing folder the test just requires some other folder to be shown, without fixing
    // which one.
    if (c.expected_folder.isEmpty()) {
      EXPECT_FALSE(shown.isEmpty());
      EXPECT_NE(shown, QString::fromStdString(c.folder));
    } else {
      EXPECT_EQ(shown, c.expected_folder) << c.folder;
    }
  }
}

}  // namespace
}  // namespace tavlenor::testing

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // The language the window is tested in (TAVLENOR_TEST_LANGUAGE; none: the program's own texts).
  tavlenor::app::install_desktop_look(application, qEnvironmentVariable("TAVLENOR_TEST_LANGUAGE"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
