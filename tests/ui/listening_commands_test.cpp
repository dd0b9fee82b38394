// Listening: the play buttons loop the selection, and the second 播放 plays the selection's F0
// curve as a tone, with the voice at the tone's share or alone; the settings and their file.

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"
#include "ui/commands.h"
#include "ui/ids.h"
#include "ui/listening_settings.h"
#include "ui/shell_fixture.h"

namespace tavlenor::testing {
namespace {

using namespace tavlenor::ui;

// The stream that plays now.
const StreamJob& stream_of(const Application& app) { return *app.player()->stream; }

TEST_F(ShellTest, TheSecondPlayPlaysTheSelectionAsTheF0ToneWithTheVoiceOrAlone) {
  start_loaded();
  app.select(0.5f, 1.25f);
  app.on_command(IDC_PLAY_2);
  ASSERT_TRUE(app.playing());
  EXPECT_EQ(app.player()->timing.play_from, 0.5);
  EXPECT_EQ(app.player()->timing.play_to, 1.25);
  // By default the tone and the voice share the mix half and half.
  EXPECT_TRUE(stream_of(app).mix->has_tone());
  EXPECT_EQ(stream_of(app).mix->voice_gain(), 0.5f);
  EXPECT_EQ(stream_of(app).mix->tone_gain(), 0.5f);
  EXPECT_FALSE(stream_of(app).loop);

  // Without the voice, the tone alone at its full level.
  EXPECT_EQ(window.menu_texts[IDM_TONE_WITH_VOICE], "✓ F0音与人声一起播放(&V)");
  app.on_command(IDM_TONE_WITH_VOICE);
  EXPECT_EQ(window.menu_texts[IDM_TONE_WITH_VOICE], "F0音与人声一起播放(&V)");
  app.on_command(IDC_PLAY_2);
  EXPECT_EQ(stream_of(app).mix->voice_gain(), 0.0f);
  EXPECT_EQ(stream_of(app).mix->tone_gain(), 1.0f);

  // The first 播放 plays the voice as it always has.
  app.on_command(IDC_PLAY);
  EXPECT_FALSE(stream_of(app).mix->has_tone());
  EXPECT_EQ(stream_of(app).mix->voice_gain(), 1.0f);
  app.on_command(IDC_STOP);
  EXPECT_FALSE(app.playing());
  EXPECT_FALSE(load_listening_settings(dir.file("config")).tone_with_voice);
}

// 循环播放 loops what the two 播放 play, the selection; a second before or after it plays once.
TEST_F(ShellTest, LoopingLoopsTheSelectionOfBothPlayButtons) {
  start_loaded();
  app.select(0.5f, 1.0f);
  EXPECT_EQ(window.menu_texts[IDM_LOOP], "循环播放(&L)");
  app.on_command(IDM_LOOP);
  EXPECT_EQ(window.menu_texts[IDM_LOOP], "✓ 循环播放(&L)");
  struct Case {
    int id;
    bool loops;
  };
  for (const Case& c : {Case{IDC_PLAY, true}, Case{IDC_PLAY_2, true}, Case{IDK_PLAY_STOP, true},
                        Case{IDC_PLAY_BEFORE, false}, Case{IDC_PLAY_AFTER, false}}) {
    SCOPED_TRACE(c.id);
    app.on_command(c.id);
    ASSERT_TRUE(app.playing());
    EXPECT_EQ(stream_of(app).loop, c.loops);
    EXPECT_EQ(app.player()->timing.loop_seconds > 0, c.loops);
    app.on_command(IDC_STOP);
  }
  app.on_command(IDM_LOOP);
  app.on_command(IDC_PLAY);
  EXPECT_FALSE(stream_of(app).loop);
  app.on_command(IDC_STOP);
}

TEST_F(ShellTest, TheTonesShareIsTypedKeptAndRefusedWhenItIsNoPercentage) {
  start_loaded();
  fakes.dialogs.typed_texts = {" 30% "};
  app.on_command(IDM_TONE_SHARE);
  ASSERT_EQ(fakes.dialogs.text_inputs.size(), 1u);
  EXPECT_EQ(fakes.dialogs.text_inputs[0].caption, "F0音的比例");
  EXPECT_EQ(fakes.dialogs.text_inputs[0].initial, "50");
  EXPECT_EQ(load_listening_settings(dir.file("config")).tone_share, 30);
  app.on_command(IDC_PLAY_2);
  EXPECT_FLOAT_EQ(stream_of(app).mix->voice_gain(), 0.7f);
  EXPECT_FLOAT_EQ(stream_of(app).mix->tone_gain(), 0.3f);
  app.on_command(IDC_STOP);

  for (const char* typed : {"101", "-1", "fifty", "", "3 0", "50.5"}) {
    SCOPED_TRACE(typed);
    fakes.dialogs.clear();
    fakes.dialogs.typed_texts = {typed};
    app.on_command(IDM_TONE_SHARE);
    EXPECT_EQ(fakes.dialogs.texts(),
              std::vector<std::string>{"0〜100の整数を入力してください\n\n設定は変わっていません"});
    EXPECT_EQ(load_listening_settings(dir.file("config")).tone_share, 30);
  }
  // Cancelled: nothing asked, nothing changed.
  fakes.dialogs.clear();
  app.on_command(IDM_TONE_SHARE);
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  EXPECT_EQ(load_listening_settings(dir.file("config")).tone_share, 30);
}

// The settings are there before a document is: they are the window's, not the project's.
TEST_F(ShellTest, TheListeningItemsWorkWithoutADocument) {
  start("");
  app.on_command(IDM_LOOP);
  EXPECT_EQ(window.menu_texts[IDM_LOOP], "✓ 循环播放(&L)");
  app.on_command(IDM_TONE_WITH_VOICE);
  EXPECT_FALSE(load_listening_settings(dir.file("config")).tone_with_voice);
  app.on_command(IDC_PLAY_2);  // nothing to play
  EXPECT_FALSE(app.playing());
}

TEST(ListeningSettings, KeepTheirValuesInTheFileAndALineThatDoesNotReadKeepsItsDefault) {
  ListeningSettings s;
  EXPECT_EQ(s.text(), "tone-with-voice=1\ntone-share=50\n");
  s.tone_with_voice = false;
  s.tone_share = 100;
  EXPECT_EQ(ListeningSettings::parse(s.text()), s);
  TempDir dir;
  const std::string folder = dir.file("config");
  EXPECT_EQ(load_listening_settings(folder), ListeningSettings{});
  ASSERT_TRUE(save_listening_settings(folder, s));
  EXPECT_EQ(load_listening_settings(folder), s);

  for (const char* text : {"tone-with-voice=yes\ntone-share=101\n", "tone-share=-5\r\n",
                           "tone-share=5x\ntone-with-voice=\n", "loop=1\n\n"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ListeningSettings::parse(text), ListeningSettings{});
  }
  EXPECT_EQ(ListeningSettings::parse("tone-share=0\r\n").tone_share, 0);
}

}  // namespace
}  // namespace tavlenor::testing
