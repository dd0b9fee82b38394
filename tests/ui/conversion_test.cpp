// Opening a recording that is not a WAVE file: the window offers a converted copy and opens it;
// every refusal leaves the open document as it was.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>

#include "import/audio_import.h"
#include "shell_fixture.h"
#include "support/takes.h"
#include "support/wave_layouts.h"
#include "ui/flac_fixture.h"
#include "ui/ids.h"

namespace tavlenor::testing {
namespace {

using platform::Answer;
using platform::Buttons;
using platform::Owner;

class OpeningOtherFormats : public ShellTest {
 protected:
  // A second of a 220 Hz tone at 16 kHz as FLAC.
  std::string write_flac(const std::string& name) { return write_test_flac(dir.file(name)); }

  // Starts with a recording open, which the refusals below must leave in place.
  const VoiceDocument* start_with_a_recording() {
    start("");
    fakes.dialogs.chosen_paths.push_back(write_wave(1.0, "first.wav"));
    app.on_command(ui::IDM_OPEN_WAVE);
    fakes.dialogs.clear();
    return app.document();
  }
};

TEST_F(OpeningOtherFormats, FlacIsConvertedThroughTheSaveDialogAndOpened) {
  start("");
  const std::string flac = write_flac("take.flac");
  const std::string copy = dir.file("chosen copy.wav");
  fakes.dialogs.chosen_paths = {flac, copy};
  fakes.dialogs.answers = {Answer::ok};
  app.on_command(ui::IDM_OPEN_WAVE);

  ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
  const MessageCall& question = fakes.dialogs.messages[0];
  EXPECT_EQ(question.text,
            "このファイルはWAVEではありません(FLAC)\n\nPCMのWAVEファイルに変換して開きますか？");
  EXPECT_EQ(question.caption, "WAVE打开");
  EXPECT_EQ(question.owner, Owner::main_window);
  EXPECT_EQ(question.buttons, Buttons::ok_cancel);
  ASSERT_EQ(fakes.dialogs.file_dialogs.size(), 2u);
  const platform::FileDialogSpec& save = fakes.dialogs.file_dialogs[1].spec;
  EXPECT_EQ(save.kind, platform::FileDialogSpec::Kind::save);
  EXPECT_EQ(save.title, "WAVEファイルに変換して保存");
  EXPECT_EQ(save.initial_path, dir.file("take.wav"));
  EXPECT_EQ(save.default_extension, "wav");
  EXPECT_TRUE(save.prompt_overwrite);
  EXPECT_EQ(save.filters[0].pattern, "*.wav");

  ASSERT_NE(app.document(), nullptr);
  EXPECT_EQ(std::string(app.document()->content.wave_path), copy);
  EXPECT_EQ(window.title, "Tavlenor [" + copy + "]");
  EXPECT_EQ(app.document()->recording.data_offset, 44);
  EXPECT_EQ(app.document()->recording.data_size, 32000);
  EXPECT_NEAR(app.document()->content.analysis.f0_track[50], 220.0f, 2.2f);
  EXPECT_TRUE(window.control_enabled(ui::IDC_PLAY));
}

TEST_F(OpeningOtherFormats, DeclinedCancelledOrFailedConversionsKeepTheOpenDocument) {
  const VoiceDocument* before = start_with_a_recording();
  ASSERT_NE(before, nullptr);
  const std::string title = window.title;
  const std::string flac = write_flac("take.flac");
  const std::string m4a = dir.write("take.m4a", std::string("\0\0\0\x20"
                                                            "ftypM4A ",
                                                            12) +
                                                    std::string(100, '\x01'));
  struct Case {
    const char* what;
    std::deque<std::string> paths;
    std::deque<Answer> answers;
    std::vector<std::string> messages;  // beyond the question, when there is one
  };
  const std::string question =
      "このファイルはWAVEではありません(FLAC)\n\nPCMのWAVEファイルに変換して開きますか？";
  const Case cases[] = {
      {"declined", {flac}, {Answer::cancel}, {question}},
      {"save dialog cancelled", {flac}, {Answer::ok}, {question}},
      {"copy cannot be written",
       {flac, dir.file("no/folder/take.wav")},
       {Answer::ok},
       {question, "WAVEファイルを書き込めません\n\nNo such file or directory"}},
      {"unreadable format", {m4a}, {}, {import::kUnreadableAudio}},
      {"copy onto the open recording",
       {flac, dir.file("first.wav")},
       {Answer::ok},
       {question, "保存先が開いているWAVEファイルと同じファイルです:\n" + dir.file("first.wav") +
                      "\n" + dir.file("first.wav") + "\n\n上書きすると失われるため保存しません"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes.dialogs.clear();
    fakes.dialogs.chosen_paths = c.paths;
    fakes.dialogs.answers = c.answers;
    app.on_command(ui::IDM_OPEN_WAVE);
    EXPECT_EQ(app.document(), before);
    EXPECT_EQ(window.title, title);
    EXPECT_EQ(fakes.dialogs.texts(), c.messages);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("take.wav")));
}

TEST_F(OpeningOtherFormats, ASilentDefaultChannelIsNotedInTheTitle) {
  start("");
  LayoutSpec left_only;
  left_only.tone.channels = 2;
  left_only.tone.voice_channel = 0;
  const std::string path = dir.write("left.wav", build_layout(left_only).bytes);
  fakes.dialogs.chosen_paths = {path};
  app.on_command(ui::IDM_OPEN_WAVE);
  ASSERT_NE(app.document(), nullptr);
  EXPECT_TRUE(fakes.dialogs.messages.empty());  // nothing stops the user
  EXPECT_EQ(window.title,
            "Tavlenor [" + path + "] - 右チャンネルが無音のため、左チャンネルを解析しました");

  VoiceDocument d;
  d.recording.wave_format.nChannels = 6;
  d.recording.replaced_silent_channel = 1;
  d.recording.analysed_channel = 3;
  EXPECT_EQ(ui::channel_note(d), "チャンネル2が無音のため、チャンネル4を解析しました");
  d.recording.replaced_unvoiced_channel = true;
  EXPECT_EQ(ui::channel_note(d), "チャンネル2に声がないため、チャンネル4を解析しました");
  d.content.analysis.f0_track = {0.0f, 0.0f};
  EXPECT_EQ(ui::channel_note(d),
            "チャンネル2に声がないため、チャンネル4を解析しました - "
            "チャンネル4に有声のフレームがありません");
  d.recording.replaced_silent_channel = -1;
  d.recording.analysed_channel = kMixedChannels;
  EXPECT_EQ(ui::channel_note(d), "チャンネルの平均に有声のフレームがありません");
  d.recording.mix_cancels = true;
  EXPECT_EQ(ui::channel_note(d), "チャンネルの平均は打ち消し合って無音です");
  d.recording.mix_cancels = false;
  d.content.analysis.f0_track = {0.0f, 220.0f};
  EXPECT_EQ(ui::channel_note(d), "");
  // A mono recording says nothing, voiced or not.
  d.recording.wave_format.nChannels = 1;
  d.recording.analysed_channel = 0;
  d.content.analysis.f0_track = {0.0f, 0.0f};
  EXPECT_EQ(ui::channel_note(d), "");
}

TEST_F(OpeningOtherFormats, ADefaultChannelWithoutAVoiceOrAnAnalysisWithoutOneIsNotedInTheTitle) {
  using testing::Part;
  struct Case {
    const char* name;
    std::string take;
    const char* note;
  };
  const Case cases[] = {
      {"8-bit, the empty right channel dithered", take_wave({Part::voice, Part::dither}, 8),
       " - 右チャンネルに声がないため、左チャンネルを解析しました"},
      {"hiss 35 dB down on the right", take_wave({Part::voice, Part::hiss}),
       " - 右チャンネルに声がないため、左チャンネルを解析しました"},
      {"hiss on both channels", take_wave({Part::hiss, Part::hiss}),
       " - 右チャンネルに有声のフレームがありません"},
      {"the voice on the right, dither on the left", take_wave({Part::dither, Part::voice}, 8), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start("");
    const std::string path = dir.write("take.wav", c.take);
    fakes.dialogs.chosen_paths = {path};
    app.on_command(ui::IDM_OPEN_WAVE);
    ASSERT_NE(app.document(), nullptr);
    EXPECT_TRUE(fakes.dialogs.messages.empty());
    EXPECT_EQ(window.title, "Tavlenor [" + path + "]" + c.note);
  }
}

}  // namespace
}  // namespace tavlenor::testing
