#include "core/result.h"

#include <algorithm>

#include "core/lyric.h"
#include "platform/translation.h"

namespace tavlenor {

using Owner = BoxOwner;
using platform::fill;
using platform::translate;

namespace {

int number_of(const Result& result, MessageId id) {
  for (const Message& m : result.messages) {
    if (m.id == id) return m.number;
  }
  return 0;
}

}  // namespace

std::vector<std::string> status_note(const Result& result) {
  for (const Message& m : result.messages) {
    if (m.id == MessageId::syllables_added) {
      return {fill(translate("message", "音節を%1個追加しました"), {std::to_string(m.number)})};
    }
    if (m.id == MessageId::syllables_filled) {
      std::vector<std::string> lines{
          fill(translate("message", "%1個の音節に歌詞を入れました"), {std::to_string(m.number)})};
      const int split = number_of(result, MessageId::syllables_split);
      const int merged = number_of(result, MessageId::syllables_merged);
      if (split > 0 || merged > 0) {
        lines.push_back(
            fill(translate("message", "%1個を調整(分割%2、結合%3)"),
                 {std::to_string(split + merged), std::to_string(split), std::to_string(merged)}));
      }
      return lines;
    }
  }
  return {};
}

namespace {

MessageText text_without_file(const Message& message) {
  const std::string number = std::to_string(message.number);
  const std::string& detail = message.detail;
  switch (message.id) {
    case MessageId::none:
    case MessageId::analysis_failed:
    case MessageId::analysis_cancelled:
    // What only a report prints: the window shows the outcome itself.
    case MessageId::automatic_limits_chosen:
    case MessageId::syllables_added:
    case MessageId::no_morae_given:
    case MessageId::syllables_filled:
    case MessageId::syllables_split:
    case MessageId::syllables_merged:
    case MessageId::lyrics_kept:
    case MessageId::left_without_lyric:
    case MessageId::tempo_estimated:
    case MessageId::tempo_not_estimated:
      return {};
    case MessageId::tempo_not_valid:
      return {translate("message",
                        "速度は20から255までの整数で入力してください\n(1分間の4分音符の数)"
                        "\n\n速度は変わっていません"),
              translate("caption", "设置速度")};
    case MessageId::sound_device_unavailable:
      return {translate("message", "DirectSoundが生成できません\nDirectSoundの使用が不可能です"),
              "", Owner::none};
    case MessageId::wave_path_too_long:
      return {translate("message", "WAVEファイルのパスが長すぎます"),
              translate("caption", "WAVE打开"), Owner::none};
    case MessageId::wave_not_found:
      return {translate("message", "WAVEファイルが見つかりません"),
              translate("caption", "WAVE打开"), Owner::none};
    case MessageId::wave_not_a_file:
      return {translate("message",
                        "通常のファイルではないため開けません(フォルダ、パイプ、デバイスなど)"),
              translate("caption", "WAVE打开"), Owner::none};
    case MessageId::wave_not_pcm:
      return {translate("message", "WAVE(PCM)ファイルではありません"), "WAVE", Owner::none};
    case MessageId::wave_bad_format:
      return {translate("message", "WAVEファイルの形式が正しくありません"), "WAVE", Owner::none};
    case MessageId::wave_too_large:
      return {translate("message", "WAVEファイルのデータが大きすぎます"), "WAVE", Owner::none};
    case MessageId::wave_too_short:
      return {translate("message", "WAVEファイルのデータが短すぎます"), "WAVE", Owner::none};
    case MessageId::wave_out_of_memory:
      return {translate("message", "WAVEファイルを読み込むメモリが足りません"), "WAVE",
              Owner::none};
    case MessageId::wave_cannot_open_other:
      return {translate("message", "WAVEファイルを開けません"), "Tavlenor"};
    case MessageId::wave_differs_from_project:
      // The detail names what differs, one line each.
      return {translate("message", "Waveファイルがtvlファイルの.wavと異なります") +
                  (detail.empty() ? std::string() : "\n\n" + detail),
              "Tavlenor"};
    case MessageId::wave_missing:
      return {translate("message", "WAVEファイルが見つかりません\n\n探しますか？"), "Tavlenor"};
    case MessageId::wave_gone_for_playback:
      return {translate("message",
                        "WAVEファイルが見つかりません\n\n開いた後に移動されたか削除されたため、"
                        "再生できません"),
              translate("caption", "播放")};
    case MessageId::wave_bad_rate:
      return {translate("message",
                        "WAVEファイルのサンプリング周波数には対応していません\n\n4000～768000Hzの"
                        "ファイルを開けます"),
              "WAVE", Owner::none};
    case MessageId::wave_no_such_channel:
      return {translate("message", "指定されたチャンネルがWAVEファイルにありません"), "WAVE",
              Owner::none};
    case MessageId::wave_header_refused:
      return {detail, "WAVE", Owner::none};
    case MessageId::lyric_too_long:
      return {translate("message", kLyricTooLong), "Tavlenor"};
    case MessageId::lyric_forbidden_character:
      return {translate("message", kLyricForbiddenCharacter), "Tavlenor"};
    case MessageId::lyric_not_shift_jis:
      return {translate("message", kLyricNotShiftJis), "Tavlenor"};
    case MessageId::syllables_overlap:
      return {translate("message", "すでにある音節と重なります"),
              translate("caption", "やり直して下さい")};
    case MessageId::too_many_syllables:
      return {translate("message", "音節数が1000を越えました\n\nこれ以上の音節追加は出来ません"),
              "Tavlenor"};
    case MessageId::lyric_box_not_shift_jis:
      return {translate("message",
                        "発音にShift-JISで表せない文字が含まれています\n\n音節は登録されません"),
              "Tavlenor"};
    case MessageId::lyric_not_kana:
      return {fill(translate("message",
                             "「%1」は歌詞にできません\n\n"
                             "歌詞にできるのは、かな1音(か、きゃ、ん など)をひらがなかカタカナで"
                             "書いたものです"),
                   {detail}),
              "Tavlenor"};
    case MessageId::project_not_saved:
      return {fill(translate("message", "ファイルが保存できません:%1"), {number}),
              translate("caption", "ファイル保存"), Owner::none};
    case MessageId::folder_not_writable:
      return {fill(translate("message",
                             "保存先のフォルダに書き込めません:%1\n%2\n\n元のファイルはそのまま"
                             "残っています"),
                   {number, detail}),
              translate("caption", "ファイル保存"), Owner::none};
    case MessageId::wave_path_too_long_to_save:
      return {translate("message",
                        "WAVEファイルの絶対パスが長すぎます(255バイトまで)\n\nファイルが保存でき"
                        "ません"),
              translate("caption", "ファイル保存"), Owner::none};
    case MessageId::wave_folder_unknown:
      return {translate("message", "WAVEファイルの場所が分かりません\n\nファイルが保存できません"),
              translate("caption", "ファイル保存"), Owner::none};
    case MessageId::project_not_read:
      return {fill(translate("message", "ファイルが読み込めません:%1"), {number}),
              translate("caption", "ファイル読込")};
    case MessageId::project_not_a_file:
      return {translate("message",
                        "通常のファイルではないため読み込めません(フォルダ、パイプ、デバイスなど)"),
              translate("caption", "ファイル読込")};
    case MessageId::not_a_project:
      return {translate("message", "Tavlenor用ファイルではありません"),
              translate("caption", "ファイル読込")};
    case MessageId::project_truncated:
      return {translate("message",
                        "tvlファイルが途中で切れています\n\n"
                        "保存かコピーが途中で止まったファイルのため読み込めません"),
              translate("caption", "ファイル読込")};
    case MessageId::wrong_project_version:
      return {translate("message", "tvlファイルのバージョンが違います"),
              translate("caption", "ファイル読込")};
    case MessageId::export_failed:
      return {translate("message", "midファイルを作成できません"), translate("caption", "smf保存")};
    case MessageId::export_file_failed:
      return {fill(translate("message", "%1ファイルを作成できません"), {detail}),
              translate("caption", "ファイル保存")};
    case MessageId::vsq_text_too_long:
      return {translate("message",
                        "VSQのテキストが1190000バイトを超えるため\nVSQファイルを作成できません") +
                  detail,
              translate("caption", "VSQ输出")};
    case MessageId::export_buffer_full:
      return {"smfbuf wroted over smfsize!", "Tavlenor"};
    case MessageId::voice_hidden_by_limits:
      return {detail, "Tavlenor"};
    case MessageId::f0_limits_not_valid:
      return {detail, "重计算"};
    case MessageId::no_voice_found:
      return {translate("message", "有声の部分が見つかりません\n\nＦ０の範囲と解析はそのままです"),
              translate("caption", "自动")};
    case MessageId::syllables_left_out:
      return {
          fill(translate("message", "音節の表がいっぱいのため、%1個の音節は追加されませんでした"),
               {number}),
          translate("caption", "自动分割")};
    case MessageId::nothing_to_segment:
      return {translate("message", "音節のない有声の部分がありません\n\n音節は追加されません"),
              translate("caption", "自动分割")};
    case MessageId::syllable_table_full:
      return {translate("message", "音節の表がいっぱいです(1000個まで)\n\n音節は追加されません"),
              translate("caption", "自动分割")};
    case MessageId::unknown_mora:
      return {fill(translate("message", "%1文字目の「%2」は歌詞にできません\n\n歌詞は入りません"),
                   {number, detail}),
              translate("caption", "填入歌词")};
    case MessageId::no_syllable_to_fill:
      return {translate("message", "歌詞を入れる音節がありません"),
              translate("caption", "填入歌词")};
    case MessageId::morae_left_over:
      return {fill(translate("message", "歌詞が%1音余りました(音節が足りません)"), {number}),
              translate("caption", "填入歌词")};
    case MessageId::note_of_unvoiced_syllable:
      return {translate("message",
                        "この音節には有声のフレームがないため、音の高さを変えられません\n\n"
                        "前の音節の音の高さで書き出されます"),
              "Tavlenor"};
    case MessageId::note_out_of_range:
      return {fill(translate("message",
                             "%1には設定できません\n\n設定できる音の高さはA#1からD7までです"),
                   {detail}),
              "Tavlenor"};
    case MessageId::note_not_settable:
      return {fill(translate("message", "音の高さを%1に設定できませんでした\n\nＦ０はそのままです"),
                   {detail}),
              "Tavlenor"};
  }
  return {};
}

}  // namespace

MessageText message_text(const Message& message) {
  MessageText shown = text_without_file(message);
  // A folder that takes no new file is named by the message itself.
  if (!shown.text.empty() && !message.file.empty() &&
      message.id != MessageId::folder_not_writable) {
    // After the first paragraph: what happened, then to which file, then what follows from it.
    const size_t paragraph_end = std::min(shown.text.find("\n\n"), shown.text.size());
    shown.text.insert(paragraph_end, "\n" + message.file);
  }
  return shown;
}

}  // namespace tavlenor
