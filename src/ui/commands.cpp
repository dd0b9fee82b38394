// The command table and the shell's commands: every menu item, push button and key of the main
// window, and how the window runs an operation of the edit session (asking first, drawing what
// changed, showing what it tells).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "audio/playback.h"
#include "audio/tone.h"
#include "core/analysis.h"
#include "core/channel_choice.h"
#include "core/syllables.h"
#include "core/text.h"
#include "core/track_edits.h"
#include "core/wave.h"
#include "edit/automatic.h"
#include "edit/exporters.h"
#include "edit/show_result.h"
#include "import/audio_import.h"
#include "io/project.h"
#include "io/tempo.h"
#include "platform/files.h"
#include "platform/translation.h"
#include "ui/application.h"
#include "ui/command_table.h"
#include "ui/commands.h"
#include "ui/ids.h"
#include "ui/layout.h"
#include "ui/lyric_edit.h"
#include "ui/settings_file.h"
#include "ui/time_axis.h"

#ifndef TAVLENOR_VERSION
#define TAVLENOR_VERSION "unknown"
#endif

namespace tavlenor::ui {

using platform::fill;
using platform::translate;

using platform::Answer;
using platform::Buttons;
using platform::FileDialogSpec;
using platform::Owner;

namespace {

FileDialogSpec dialog_spec(FileDialogSpec::Kind kind, const char* title, const char* filter_text,
                           const char* pattern, const char* extension) {
  FileDialogSpec spec;
  spec.kind = kind;
  spec.title = translate("caption", title);
  spec.filters = {{filter_text, pattern}, {"All Files(*.*)", "*.*"}};
  spec.default_extension = extension;
  spec.must_exist = kind == FileDialogSpec::Kind::open;
  spec.prompt_overwrite = kind == FileDialogSpec::Kind::save;
  return spec;
}

// True, after a message naming both, when writing `path` would replace the open recording or
// (`project_too`, for exports and conversions) the open project file: its work would be lost.
bool replaces_open_file(platform::Dialogs& dialogs, const VoiceDocument* document,
                        const std::string& project_path, const std::string& path,
                        bool project_too) {
  const auto refuse = [&](const char* kind, const std::string& open) {
    dialogs.message_box(Owner::main_window,
                        fill(translate("message",
                                       "保存先が開いている%1と同じファイルです:\n%2\n%3\n\n"
                                       "上書きすると失われるため保存しません"),
                             {translate("message", kind), path, open}),
                        translate("caption", "ファイル保存"), Buttons::ok);
    return true;
  };
  if (document != nullptr && document->content.wave_path[0] != '\0' &&
      platform::same_file(path.c_str(), document->content.wave_path)) {
    return refuse(TAVLENOR_TEXT("message", "WAVEファイル"), document->content.wave_path);
  }
  if (project_too && !project_path.empty() &&
      platform::same_file(path.c_str(), project_path.c_str())) {
    return refuse(TAVLENOR_TEXT("message", "tvlファイル"), project_path);
  }
  return false;
}

}  // namespace

FileDialogSpec file_dialog_spec(FileDialogUse use) {
  using Kind = FileDialogSpec::Kind;
  switch (use) {
    case FileDialogUse::open_project:
      return dialog_spec(Kind::open, TAVLENOR_TEXT("caption", "打开文件"), "Tavlenor files(*.tvl)",
                         "*.tvl", "tvl");
    case FileDialogUse::open_wave:
      return dialog_spec(Kind::open, TAVLENOR_TEXT("caption", "WAVE打开"), "Wave files(*.wav)",
                         "*.wav", "wav");
    case FileDialogUse::save_converted_wave:
      return dialog_spec(Kind::save, TAVLENOR_TEXT("caption", "WAVEファイルに変換して保存"),
                         "Wave files(*.wav)", "*.wav", "wav");
    case FileDialogUse::save_project:
      return dialog_spec(Kind::save, TAVLENOR_TEXT("caption", "保存工作文件"),
                         "Tavlenor files(*.tvl)", "*.tvl", "tvl");
    case FileDialogUse::export_sequence:
      break;  // each format has its own (file_dialog_spec(const Exporter&))
  }
  return {};
}

FileDialogSpec file_dialog_spec(const Exporter& exporter) {
  // Every extension the format is named with ("*.musicxml *.mxl"); a name gets the first.
  std::string patterns;
  for (const char* extension : exporter.extensions) {
    if (!patterns.empty()) patterns += ' ';
    patterns += std::string("*.") + extension;
  }
  return dialog_spec(FileDialogSpec::Kind::save, exporter.dialog_title, exporter.filter_text,
                     patterns.c_str(), exporter.extensions.front());
}

std::string no_voiced_frame_question(const Target& target) {
  const auto hz = [](float value) {
    char text[48];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return std::string(text);
  };
  return fill(translate("message",
                        "Ｆ０の範囲%1～%2Hzでは有声のフレームがありません(Ｆ０の曲線がなくなります)"
                        "\n\nこの解析に置き換えますか？\n(取消: 前の解析のままにします)"),
              {hz(parse_f0_limit(target.min_f0)), hz(parse_f0_limit(target.max_f0))});
}

std::string set_tempo_label(int32_t estimate, double confidence) {
  const std::string label =
      translate("message", "速度を1分間の4分音符の数(20〜255の整数)で入力してください") + "\n";
  if (estimate == 0) {
    return label + translate("message", "(音節が少ないため、速度を推定できません)");
  }
  char fit[32];
  std::snprintf(fit, sizeof fit, "%.2f", confidence);
  return label + fill(translate("message", "音節の始まりから推定した速度: %1 (確かさ %2、0〜1)"),
                      {std::to_string(estimate), fit});
}

std::string checked_item_text(const char* text, bool on) {
  return std::string(on ? "✓ " : "") + translate("menu", text);
}

std::string undo_item_text(std::string_view step_name) {
  return step_name.empty() ? translate("menu", "撤销(&U)")
                           : fill(translate("menu", "撤销 %1(&U)"), {step_name});
}

std::string redo_item_text(std::string_view step_name) {
  return step_name.empty() ? translate("menu", "重做(&Y)")
                           : fill(translate("menu", "重做 %1(&Y)"), {step_name});
}

std::optional<PlayRange> play_range(int id, float sel_start, float sel_end, float duration) {
  switch (id) {
    case IDC_PLAY_BEFORE: {
      const double from = sel_start - 1.0;
      return PlayRange{from < 0 ? 0.0f : static_cast<float>(from), sel_start};
    }
    case IDC_PLAY:
    case IDC_PLAY_2:
      return PlayRange{sel_start < 0 ? 0.0f : sel_start, sel_start == sel_end ? duration : sel_end};
    case IDC_PLAY_AFTER:
      return PlayRange{sel_end, static_cast<float>(sel_end + 1.0)};
    default:
      return std::nullopt;
  }
}

namespace {

// The last part of `path`, after its last slash (or backslash).
std::string file_name(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<std::string> export_note(const Exporter& exporter, int notes, const std::string& path) {
  // The format as its dialog names it ("VSQ输出"), else by its extension.
  std::string format = exporter.dialog_title != nullptr ? exporter.dialog_title : "";
  if (const size_t verb = format.find("输出"); verb != std::string::npos) format.erase(verb);
  if (format.empty()) {
    for (const char c : std::string_view(exporter.extensions.front())) {
      format += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
  }
  return {fill(translate("message", "%1を書き出しました(%2音符)"), {format, std::to_string(notes)}),
          file_name(path)};
}

std::vector<std::string> saved_note(const std::string& path) {
  return {translate("message", "プロジェクトを保存しました"), file_name(path)};
}

std::string recent_file_missing(const std::string& path) {
  return fill(translate("message",
                        "ファイルが見つかりません\n\n%1\n\n最近使ったファイルの一覧から外しました"),
              {path});
}

std::string about_text() {
  return std::string(kProgramName) + " " + TAVLENOR_VERSION + "\n\n" +
         translate("message", "把演唱录音变成歌声合成器的乐谱序列（VSQ、SMF）。");
}

std::string plain_text(std::string_view menu_text) {
  std::string text(menu_text);
  if (const size_t mnemonic = text.find("(&"); mnemonic != std::string::npos) {
    text.erase(mnemonic);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.ends_with("…")) text.erase(text.size() - std::string_view("…").size());
  return text;
}

bool Command::enabled(bool document_open, bool can_undo, bool can_redo) const {
  if (by_history) return id == IDM_UNDO ? can_undo : can_redo;
  return need == Need::nothing || document_open;
}

const std::vector<Command>& commands() {
  using A = Application;
  // The rows of the operations on the document: they run through the edit session.
  const auto operation = [](int id, const char* menu_text, const Operation& op,
                            const char* keys = "", int key_control = 0) {
    return Command{
        id,    menu_text,   "",
        keys,  key_control, Need::document,
        false, &op,         [](A& shell, const Command& c) { shell.apply_operation(c); }};
  };
  // The shell's own work.
  const auto own = [](int id, const char* menu_text, const char* shortcut, Need need,
                      CommandRun run, const char* keys = "") {
    return Command{id, menu_text, shortcut, keys, 0, need, false, nullptr, run};
  };
  static const std::vector<Command> rows = [&] {
    std::vector<Command> r = {
        // 文件
        own(IDM_OPEN, TAVLENOR_TEXT("menu", "打开(&O)"), "Ctrl+O", Need::nothing,
            [](A& shell, const Command&) { shell.open_project(); }),
        own(IDM_SAVE, TAVLENOR_TEXT("menu", "保存(&S)"), "Ctrl+S", Need::document,
            [](A& shell, const Command&) { shell.save(); }),
        own(IDM_SAVE_AS, TAVLENOR_TEXT("menu", "另存为(&N)"), "Ctrl+Shift+S", Need::document,
            [](A& shell, const Command&) { shell.save_as(); }),
        own(IDM_OPEN_WAVE, TAVLENOR_TEXT("menu", "打开WAVE(&W)"), "Ctrl+Shift+O", Need::nothing,
            [](A& shell, const Command&) { shell.open_wave_file(); }),
    };
    // The export formats of the registry that have a menu item.
    for (const Exporter& e : exporters()) {
      if (e.menu_id == 0) continue;
      r.push_back(own(e.menu_id, e.menu_text, "", Need::document,
                      [](A& shell, const Command& c) { shell.export_file(c.id); }));
    }
    // The song's tempo, a change of the content; the export settings, the window's own.
    r.push_back(operation(IDM_SET_TEMPO, TAVLENOR_TEXT("menu", "设置速度…(&T)"), kSetTempo));
    r.push_back(own(IDM_SCORE_SETTINGS, TAVLENOR_TEXT("menu", "乐谱设置…(&G)"), "", Need::nothing,
                    [](A& shell, const Command&) { shell.ask_score_settings(); }));
    r.push_back(
        own(IDM_LYRICS_IN_SMF, kLyricsInSmfItem, "", Need::nothing, [](A& shell, const Command&) {
          shell.toggle_export_setting(&ExportSettings::lyrics_in_smf);
        }));
    r.push_back(own(IDM_SEQUENCES_ON_GRID, kSequencesOnGridItem, "", Need::nothing,
                    [](A& shell, const Command&) {
                      shell.toggle_export_setting(&ExportSettings::sequences_on_grid);
                    }));
    // The recent files: their texts are set when they are shown.
    for (int id = IDM_RECENT_FIRST; id <= IDM_RECENT_LAST; ++id) {
      r.push_back(own(id, "", "", Need::nothing,
                      [](A& shell, const Command& c) { shell.open_recent(c.id); }));
    }
    r.push_back(own(IDM_EXIT, TAVLENOR_TEXT("menu", "退出(&X)"), "Ctrl+Q", Need::nothing,
                    [](A& shell, const Command&) { shell.exit(); }));
    // 编辑
    Command undo = own(IDM_UNDO, TAVLENOR_TEXT("menu", "撤销(&U)"), "Ctrl+Z", Need::document,
                       [](A& shell, const Command&) { shell.undo_or_redo(false); });
    undo.by_history = true;
    Command redo = own(IDM_REDO, TAVLENOR_TEXT("menu", "重做(&Y)"), "Ctrl+Y; Ctrl+Shift+Z",
                       Need::document, [](A& shell, const Command&) { shell.undo_or_redo(true); });
    redo.by_history = true;
    r.insert(r.end(), {undo, redo});
    r.insert(r.end(),
             {
                 operation(IDM_F0_ZERO, "F0→0 (&F)", kZeroF0),
                 operation(IDM_F0_DOUBLE, "F0→*2(&B)", kDoubleF0),
                 operation(IDM_F0_HALVE, "F0→/2(&D)", kHalveF0),
                 operation(IDM_VOLUME_ZERO, TAVLENOR_TEXT("menu", "音量归零(&P)"), kZeroVolume),
                 operation(IDM_RECOMPUTE_VOLUME, TAVLENOR_TEXT("menu", "重新计算音量(&R)"),
                           kRecomputeVolume),
                 operation(IDM_AUTO_SEGMENT, TAVLENOR_TEXT("menu", "自动分割(&A)"),
                           kSegmentAutomatically),
                 operation(IDM_FILL_LYRICS, TAVLENOR_TEXT("menu", "填入歌词…(&L)"), kFillLyrics),
             });
    // The selected syllable's note and the syllable itself.
    const auto with_shortcut = [](Command row, const char* shortcut) {
      row.shortcut = shortcut;
      return row;
    };
    r.insert(
        r.end(),
        {
            with_shortcut(
                operation(IDM_NOTE_UP, TAVLENOR_TEXT("menu", "音符升高半音(&H)"), kNoteUp), "Up"),
            with_shortcut(
                operation(IDM_NOTE_DOWN, TAVLENOR_TEXT("menu", "音符降低半音(&J)"), kNoteDown),
                "Down"),
            with_shortcut(
                operation(IDM_OCTAVE_UP, TAVLENOR_TEXT("menu", "音符升高八度(&O)"), kOctaveUp),
                "Shift+Up"),
            with_shortcut(
                operation(IDM_OCTAVE_DOWN, TAVLENOR_TEXT("menu", "音符降低八度(&C)"), kOctaveDown),
                "Shift+Down"),
            own(IDM_SPLIT, TAVLENOR_TEXT("menu", "分割音节(&T)"), "S", Need::document,
                [](A& shell, const Command&) { shell.split_here(); }),
            with_shortcut(
                operation(IDM_MERGE, TAVLENOR_TEXT("menu", "与下一音节合并(&M)"), kMergeSyllables),
                "M"),
            own(IDM_EDIT_LYRIC, TAVLENOR_TEXT("menu", "修改歌词(&E)"), "F2", Need::document,
                [](A& shell, const Command&) { shell.begin_lyric_edit(shell.selected_syllable_); }),
        });
    // 播放
    r.insert(r.end(),
             {
                 own(IDM_LOOP, kLoopItem, "Ctrl+L", Need::nothing,
                     [](A& shell, const Command&) { shell.toggle_loop(); }),
                 own(IDM_TONE_WITH_VOICE, kToneWithVoiceItem, "", Need::nothing,
                     [](A& shell, const Command&) { shell.toggle_tone_with_voice(); }),
                 own(IDM_TONE_SHARE, TAVLENOR_TEXT("menu", "F0音的比例…(&B)"), "", Need::nothing,
                     [](A& shell, const Command&) { shell.ask_tone_share(); }),
             });
    // 帮助
    for (const LanguageItem& item : kLanguageItems) {
      r.push_back(own(item.id, item.text, "", Need::nothing,
                      [](A& shell, const Command& c) { shell.choose_language(c.id); }));
    }
    r.push_back(own(IDM_ABOUT, TAVLENOR_TEXT("menu", "关于(&A)"), "", Need::nothing,
                    [](A& shell, const Command&) { shell.show_about(); }));
    // The buttons, then the keys of their own.
    const auto zoom_in = [](A& shell, const Command&) { shell.zoom_in(); };
    const auto zoom_out = [](A& shell, const Command&) { shell.zoom_out(); };
    const auto play = [](A& shell, const Command& c) { shell.play(c.id); };
    const auto scroll = [](A& shell, const Command& c) { shell.scroll_by_key(c.id); };
    // Space and Shift+Space: the first or the second 播放, or 停止 while anything plays. A sound
    // heard to its end plays again, even before the tick has seen that it ended.
    const auto play_or_stop = [](A& shell, const Command& c) {
      if (shell.playing_ && !heard_time(shell.player_->timing).ended) {
        shell.stop();
      } else {
        shell.play(c.id == IDK_TONE_PLAY_STOP ? IDC_PLAY_2 : IDC_PLAY);
      }
    };
    r.insert(r.end(),
             {
                 own(IDC_ZOOM_IN, nullptr, "", Need::document, zoom_in, "+"),
                 own(IDC_ZOOM_OUT, nullptr, "", Need::document, zoom_out, "-"),
                 own(IDC_PLAY_BEFORE, nullptr, "", Need::document, play),
                 own(IDC_PLAY, nullptr, "", Need::document, play),
                 own(IDC_PLAY_AFTER, nullptr, "", Need::document, play),
                 own(IDC_PLAY_2, nullptr, "", Need::document, play),
                 own(IDC_STOP, nullptr, "", Need::document,
                     [](A& shell, const Command&) { shell.stop(); }),
                 operation(IDC_REGISTER, nullptr, kRegisterSyllable, "Return; Enter", IDC_LYRIC),
                 operation(IDC_DELETE, nullptr, kDeleteSyllable, "Del"),
                 operation(IDC_RECOMPUTE, nullptr, kRecomputeF0),
                 operation(IDC_AUTO, nullptr, kAnalyseAutomatically),
                 own(IDK_PLAY_STOP, nullptr, "", Need::document, play_or_stop, "Space"),
                 own(IDK_TONE_PLAY_STOP, nullptr, "", Need::document, play_or_stop, "Shift+Space"),
                 own(IDK_SCROLL_LEFT, nullptr, "", Need::document, scroll, "Left"),
                 own(IDK_SCROLL_RIGHT, nullptr, "", Need::document, scroll, "Right"),
                 own(IDK_PAGE_LEFT, nullptr, "", Need::document, scroll, "PgUp"),
                 own(IDK_PAGE_RIGHT, nullptr, "", Need::document, scroll, "PgDown"),
                 own(IDK_SCROLL_HOME, nullptr, "", Need::document, scroll, "Home"),
                 own(IDK_SCROLL_END, nullptr, "", Need::document, scroll, "End"),
             });
    return r;
  }();
  return rows;
}

const Command* find_command(int id) {
  for (const Command& command : commands()) {
    if (command.id == id) return &command;
  }
  return nullptr;
}

void Application::on_command(int id) {
  const UserEvent event(*this);
  const Command* command = find_command(id);
  // The edit boxes and the follow toggle send nothing to act on.
  if (command == nullptr) return;
  if (command->need == Need::nothing) {
    command->run(*this, *command);
    return;
  }
  // Everything else needs a recording; its buttons and menu items are disabled without one.
  if (!document()) return;
  command->run(*this, *command);
  show_edit_state();
}

void Application::apply_operation(const Command& command) {
  const Operation& operation = *command.operation;
  if (operation.confirmation != nullptr &&
      dialogs().message_box(Owner::main_window, translate("message", operation.confirmation),
                            kProgramName, Buttons::ok_cancel) != Answer::ok) {
    return;
  }
  std::optional<Target> target = gather_target(operation);
  if (!target) return;  // the user cancelled what was asked
  // A lyric registered from the box is done with: the window's keys work on the views again (the
  // box keeps a refused lyric and the focus, to be put right).
  if (apply_to(operation, *target) && operation.ask == Ask::lyric_box) window().focus_views();
}

bool Application::apply_to(const Operation& operation, Target& target) {
  // A re-run whose limits leave no voiced frame would replace the F0 curve with nothing: the user
  // is asked first and, declining, keeps the analysis there was.
  const bool may_decline = &operation == &kRecomputeF0 && !session_.step_open();
  if (may_decline) session_.begin_step();
  Applied applied = session_.apply(operation, target);
  if (may_decline) {
    if (applied.changed && !has_voiced_frame(document()->content.analysis.f0_track) &&
        dialogs().message_box(Owner::main_window, no_voiced_frame_question(target), "重计算",
                              Buttons::ok_cancel) != Answer::ok) {
      session_.cancel_step();
      applied.changed = false;
    } else {
      session_.end_step(operation);
    }
  }
  selected_syllable_ = target.syllable;
  if (applied.changed) show_changed_content(operation.refresh);
  render();
  report(applied.result);
  // The status line says what an automatic step did; after any other change its line would
  // describe an older one.
  if (std::vector<std::string> note = status_note(applied.result); !note.empty()) {
    status_.show(StatusField::last_operation, note);
  } else if (applied.changed) {
    status_.clear(StatusField::last_operation);
  }
  return static_cast<bool>(applied.result);
}

std::optional<Target> Application::gather_target(const Operation& operation) {
  Target target;
  target.start = sel_start_;
  target.end = sel_end_;
  target.syllable = selected_syllable_;
  switch (operation.ask) {
    case Ask::nothing:
      break;
    case Ask::lyric_box:
      target.text = window().control_text(IDC_LYRIC);
      break;
    case Ask::f0_boxes:
      target.min_f0 = control_text_bytes(IDC_MIN_F0);
      target.max_f0 = control_text_bytes(IDC_MAX_F0);
      break;
    case Ask::syllable_lyric:
      return std::nullopt;  // typed into the syllable's own box first (begin_lyric_edit)
    case Ask::tempo: {
      const VoiceDocument& d = *document();
      const TempoEstimate estimate = estimate_tempo(d);
      std::optional<std::string> typed = dialogs().text_input(
          Owner::main_window, translate("caption", kSetTempoCaption),
          set_tempo_label(estimate.found ? estimate.tempo : 0, estimate.confidence),
          std::to_string(d.content.tempo));
      if (!typed) return std::nullopt;
      target.tempo = tempo_from_text(*typed);
      // A text that is no tempo changes nothing.
      if (!target.tempo) {
        report(Result::failed(MessageId::tempo_not_valid));
        return std::nullopt;
      }
      break;
    }
    case Ask::kana: {
      std::optional<std::string> typed =
          dialogs().text_input(Owner::main_window, translate("caption", kFillLyricsCaption),
                               translate("message", kFillLyricsLabel), typed_lyrics_);
      if (!typed) return std::nullopt;
      typed_lyrics_ = *typed;
      target.text = std::move(*typed);
      break;
    }
  }
  return target;
}

void Application::split_here() {
  const bool on_views =
      in_press_columns(geometry_, mouse_x_) &&
      (in_curve_panel(geometry_, mouse_y_) || in_syllable_lane(geometry_, mouse_y_));
  Target target;
  target.frame = on_views ? frame_under(mouse_x_) : time_to_frame(*document(), sel_start_);
  target.syllable = syllable_around(*document(), target.frame);
  apply_to(kSplitSyllable, target);
}

void Application::begin_lyric_edit(int32_t index) {
  if (index < 0 || index >= kSyllableCapacity) return;
  const Syllable& s = document()->content.syllables[static_cast<size_t>(index)];
  if (!s.occupied()) return;
  const FrameClock clock = frame_clock(*document());
  TimeAxis axis = time_axis();
  const float start = clock.seconds(s.start_frame);
  const float end = clock.seconds(s.end_frame);
  const float view_end =
      axis.start_seconds() + axis.seconds_per_column() * static_cast<float>(axis.visible_columns());
  if (start < axis.start_seconds() || start >= view_end) {
    centre_on_selection(start, end);
    axis = time_axis();
  }
  selected_syllable_ = index;
  render();
  window().edit_in_place(lyric_edit_area(geometry_, axis, start, end), lyric_text_of(s));
  editing_syllable_ = index;
}

void Application::on_edit_in_place_done(bool accepted, const std::string& text) {
  const UserEvent event(*this);
  const int32_t index = editing_syllable_;
  editing_syllable_ = -1;
  if (!accepted || index < 0 || !document()) return;
  Target target;
  target.syllable = index;
  target.text = text;
  apply_to(kSetLyric, target);
  show_edit_state();
}

void Application::show_changed_content(Refresh refresh) {
  const Analysis& a = document()->content.analysis;
  switch (refresh) {
    case Refresh::syllables:
      return;
    case Refresh::volume:
      rebuild_view_caches();
      return;
    case Refresh::f0:
      refresh_f0_axis();
      rebuild_view_caches();
      return;
    case Refresh::analysis_and_limits:
      show_f0_limits(format_f0_limit(a.f0_floor), format_f0_limit(a.f0_ceiling));
      [[fallthrough]];
    case Refresh::analysis:
      // A syllable the shorter analysis left without frames is gone.
      if (selected_syllable_ >= 0 &&
          !document()->content.syllables[static_cast<size_t>(selected_syllable_)].occupied()) {
        selected_syllable_ = -1;
      }
      refresh_f0_axis();
      rebuild_view_caches();
      return;
  }
}

void Application::exit() {
  if (!may_discard_changes()) return;
  exit_confirmed_ = true;
  window().request_close();
}

void Application::scroll_by_key(int id) {
  switch (id) {
    case IDK_SCROLL_LEFT:
      on_hscroll(platform::ScrollRequest::line_left, 0);
      break;
    case IDK_SCROLL_RIGHT:
      on_hscroll(platform::ScrollRequest::line_right, 0);
      break;
    case IDK_PAGE_LEFT:
      on_hscroll(platform::ScrollRequest::page_left, 0);
      break;
    case IDK_PAGE_RIGHT:
      on_hscroll(platform::ScrollRequest::page_right, 0);
      break;
    case IDK_SCROLL_HOME:
      view_.cache.scroll_to(0);
      break;
    default:
      view_.cache.scroll_to(scroll_on_recording(time_axis(), scroll_limit(time_axis())));
      break;
  }
  // The next tick draws the views and moves the scroll bar, as after the scroll bar itself.
}

bool Application::may_discard_changes() {
  if (!modified()) return true;
  switch (dialogs().message_box(Owner::main_window, translate("message", kUnsavedChangesQuestion),
                                kProgramName, Buttons::save_discard_cancel)) {
    case Answer::save:
      return save();
    case Answer::discard:
      forget_recovery();
      return true;
    default:
      return false;
  }
}

bool Application::on_close_request() {
  const UserEvent event(*this);
  return exit_confirmed_ || may_discard_changes();
}

void Application::undo_or_redo(bool redo) {
  // A drag in progress owns the content until the button is released.
  if (dragging()) return;
  const Analysis& a = document()->content.analysis;
  const float floor = a.f0_floor;
  const float ceiling = a.f0_ceiling;
  const std::string step(redo ? session_.redo_name() : session_.undo_name());
  if (!(redo ? session_.redo() : session_.undo())) return;
  status_.show(StatusField::last_operation, {fill(redo ? translate("message", "やり直しました: %1")
                                                       : translate("message", "元に戻しました: %1"),
                                                  {step})});
  // The limit boxes name the limits of the analysis shown, as after the re-run itself.
  if (a.f0_floor != floor || a.f0_ceiling != ceiling) {
    show_f0_limits(format_f0_limit(a.f0_floor), format_f0_limit(a.f0_ceiling));
  }
  show_changed_content(Refresh::analysis);
  render();
}

std::optional<std::string> Application::ask_path(const FileDialogSpec& spec) {
  std::optional<std::string> path = dialogs().file_dialog(Owner::main_window, spec);
  if (path && path->empty()) return std::nullopt;
  return path;
}

void Application::open_project() {
  if (!may_discard_changes()) return;
  if (const auto path = ask_file(FileDialogUse::open_project)) open_project_at(*path);
}

void Application::open_wave_file() {
  if (!may_discard_changes()) return;
  if (const auto chosen = ask_file(FileDialogUse::open_wave)) open_wave_at(*chosen);
}

bool Application::open_project_at(const std::string& path) {
  if (!path_fits(path)) return false;
  if (load_project_file(path)) return true;
  if (!document()) reset_to_no_document();
  return false;
}

bool Application::load_project_file(const std::string& path) {
  if (!create_document([&path, this](VoiceDocument& d) {
        return load_project_finding_wave(d, path.c_str(), path.c_str());
      })) {
    // Without a document the path stays, as after a failed command line.
    if (!document()) project_path_ = path;
    return false;
  }
  project_path_ = path;
  enter_loaded_state();
  start_history();
  show_title(project_path_);
  remember_recent(RecentKind::project, project_path_);
  return true;
}

bool Application::open_wave_at(const std::string& chosen) {
  const std::optional<std::string> path = wave_to_open(chosen);
  if (!path) return false;
  if (!create_document([&path](VoiceDocument& d) { return open_wave(d, path->c_str()); })) {
    if (!document()) reset_to_no_document();
    return false;
  }
  enter_loaded_state();
  // The analysis belongs to this recording, not to the project open before: 保存 asks for a
  // name rather than overwrite that project.
  project_path_.clear();
  start_history();
  show_title(*path);
  remember_recent(RecentKind::wave, *path);
  return true;
}

std::optional<std::string> Application::wave_to_open(const std::string& chosen) {
  // A pipe or a device is not waited on (the probe would read it), a folder is no recording.
  const platform::PathKind kind = platform::path_kind(chosen.c_str());
  if (kind == platform::PathKind::folder || kind == platform::PathKind::other) {
    show_result(dialogs(), Result::failed(MessageId::wave_not_a_file));
    return std::nullopt;
  }
  const import::AudioProbe probe = import::probe_audio(chosen.c_str());
  if (probe.kind == import::FileKind::wave) return chosen;
  // Another format: nothing is touched until the user has agreed to a converted copy and it is
  // written; the open document stays as it was otherwise.
  if (probe.kind == import::FileKind::unknown) {
    dialogs().message_box(Owner::main_window, translate("message", import::kUnreadableAudio),
                          translate("caption", "WAVE打开"), Buttons::ok);
    return std::nullopt;
  }
  if (dialogs().message_box(Owner::main_window, import::conversion_question(probe),
                            translate("caption", "WAVE打开"), Buttons::ok_cancel) != Answer::ok) {
    return std::nullopt;
  }
  const auto target =
      ask_file(FileDialogUse::save_converted_wave, import::default_wave_path(chosen));
  if (!target || !path_fits(*target) ||
      replaces_open_file(dialogs(), document(), project_path_, *target, true)) {
    return std::nullopt;
  }
  const import::ConversionResult converted =
      import::convert_to_wave(chosen.c_str(), target->c_str());
  if (!converted.ok) {
    dialogs().message_box(Owner::main_window, converted.message, translate("caption", "WAVE打开"),
                          Buttons::ok);
    return std::nullopt;
  }
  return target;
}

void Application::enter_loaded_state() {
  enable_document_ui(true);
  window().enable_control(IDC_ZOOM_OUT, false);
  rendered_scroll_ = 10;
  sel_start_ = sel_end_ = 0;
}

void Application::reset_to_no_document() {
  window().invalidate({0, 0, geometry_.width, geometry_.height});
  enable_document_ui(false);
  project_path_.clear();
  show_title("");
}

Result Application::load_project_finding_wave(VoiceDocument& d, const char* path,
                                              const char* home_path) {
  Result loaded = load_project(d, path, home_path);
  // The project is read; only its recording is not where it says, or is another recording (what
  // differs is named). The user may point to the right one, as often as it takes.
  for (;;) {
    const MessageId why = loaded.message();
    if (why != MessageId::wave_missing && why != MessageId::wave_differs_from_project) {
      return loaded;
    }
    MessageText question = message_text(loaded.messages.front());
    if (why == MessageId::wave_differs_from_project)
      question.text += "\n\n" + translate("message", "探しますか？");
    if (dialogs().message_box(box_owner(question.owner), question.text, question.caption,
                              Buttons::ok_cancel) != Answer::ok) {
      return Result::failed();
    }
    const std::optional<std::string> chosen = ask_file(FileDialogUse::open_wave);
    if (!chosen) return Result::failed();
    loaded = reattach_wave_at(d, chosen->c_str());
  }
}

bool Application::report(const Result& result) {
  show_result(dialogs(), result);
  return result.done;
}

bool Application::save() {
  if (project_path_.empty()) return save_as();
  if (replaces_open_file(dialogs(), document(), project_path_, project_path_, false)) {
    return false;
  }
  if (!report(session_.save(project_path_.c_str()))) return false;
  forget_recovery();
  show_title(project_path_);
  status_.show(StatusField::last_operation, saved_note(project_path_));
  return true;
}

bool Application::save_as() {
  const auto path = ask_file(FileDialogUse::save_project);
  if (!path || !path_fits(*path) ||
      replaces_open_file(dialogs(), document(), project_path_, *path, false)) {
    return false;
  }
  // A failed save leaves the project it was meant for: 保存 keeps its old target (or asks again).
  if (!report(session_.save(path->c_str()))) return false;
  project_path_ = *path;
  forget_recovery();
  show_title(project_path_);
  status_.show(StatusField::last_operation, saved_note(project_path_));
  remember_recent(RecentKind::project, project_path_);
  return true;
}

void Application::export_file(int id) {
  const Exporter* exporter = exporter_with_id(id);
  if (exporter == nullptr) return;
  const auto path = ask_file(FileDialogUse::export_sequence, file_dialog_spec(*exporter));
  if (!path || replaces_open_file(dialogs(), document(), project_path_, *path, true)) return;
  // The document is unchanged either way.
  const bool score = (exporter->settings & kTimeSignatureSetting) != 0;
  const bool done =
      report(exporter->write(*document(), path->c_str(), export_settings_.options(score)));
  if (done) {
    status_.show(StatusField::last_operation,
                 export_note(*exporter, document()->content.syllables.occupied_count(), *path));
  }
  // Notes the format cannot hold are said, not silently written as others.
  const std::string unwritten =
      exporter->notes_report != nullptr ? exporter->notes_report(*document()) : std::string();
  if (done && !unwritten.empty()) {
    dialogs().message_box(Owner::main_window, unwritten, kProgramName, Buttons::ok);
  }
}

void Application::ask_score_settings() {
  const std::optional<std::string> typed = dialogs().text_input(
      Owner::main_window, translate("caption", kScoreSettingsCaption),
      translate("message", kScoreSettingsLabel), export_settings_.score_text());
  if (!typed) return;
  const std::optional<ExportSettings> changed = export_settings_.with_score_text(*typed);
  if (!changed) {
    dialogs().message_box(Owner::main_window, translate("message", kScoreSettingsRefused),
                          translate("caption", kScoreSettingsCaption), Buttons::ok);
    return;
  }
  export_settings_ = *changed;
  save_export_settings(ports_.config_folder, export_settings_);
}

void Application::toggle_export_setting(bool ExportSettings::*setting) {
  export_settings_.*setting = !(export_settings_.*setting);
  save_export_settings(ports_.config_folder, export_settings_);
  show_export_toggles();
}

void Application::show_export_toggles() {
  window().set_menu_item_text(IDM_LYRICS_IN_SMF,
                              checked_item_text(kLyricsInSmfItem, export_settings_.lyrics_in_smf));
  window().set_menu_item_text(
      IDM_SEQUENCES_ON_GRID,
      checked_item_text(kSequencesOnGridItem, export_settings_.sequences_on_grid));
}

bool Application::step_zoom(bool in) {
  const int32_t max_zoom = document()->recording.max_zoom;
  const int32_t zoom = view_.cache.zoom() + (in ? 1 : -1);
  const int32_t last = in ? max_zoom : 0;
  if (in ? zoom > max_zoom : zoom < 0) {
    if (view_.cache.zoom() != last) view_.cache.zoom_to(last, view_source());
    return false;
  }
  if (zoom == last) window().enable_control(in ? IDC_ZOOM_IN : IDC_ZOOM_OUT, false);
  window().enable_control(in ? IDC_ZOOM_OUT : IDC_ZOOM_IN, true);
  view_.cache.zoom_to(zoom, view_source());
  return true;
}

void Application::zoom_in() {
  if (!step_zoom(true)) return;
  centre_on_selection(sel_start_, sel_end_);
  mark_views_stale();
}

void Application::zoom_out() {
  if (!step_zoom(false)) return;
  centre_on_selection(sel_start_, sel_end_);
  mark_views_stale();
}

void Application::play(int id) {
  const VoiceDocument& d = *document();
  const auto range = play_range(id, sel_start_, sel_end_, d.recording.duration);
  if (!range) return;
  PlayOptions options;
  // The selection loops; a second before or after it is heard once.
  options.loop = loop_ && (id == IDC_PLAY || id == IDC_PLAY_2);
  if (id == IDC_PLAY_2) {
    const auto frames = static_cast<size_t>(readable_frames(d));
    options.tone = tone_curve(std::span(d.content.analysis.f0_track).first(frames),
                              std::span(d.content.analysis.volume_track).first(frames),
                              frame_clock(d).interval(), range->from, range->to);
    options.voice_gain = listening_.voice_gain();
    options.tone_gain = listening_.tone_gain();
  }
  if (start_playback(*player_, d.content.wave_path, range->from, range->to, options)) {
    playing_ = true;
    return;
  }
  // Playback reads the recording from its file: one moved or deleted since it was opened plays
  // nothing, and the user is told why rather than left with silence.
  const char* wave_path = d.content.wave_path;
  if (platform::path_kind(wave_path) != platform::PathKind::regular) {
    report(std::move(Result::failed(MessageId::wave_gone_for_playback).about_file(wave_path)));
  }
}

void Application::toggle_loop() {
  loop_ = !loop_;
  show_listening_toggles();
}

void Application::toggle_tone_with_voice() {
  listening_.tone_with_voice = !listening_.tone_with_voice;
  save_listening_settings(ports_.config_folder, listening_);
  show_listening_toggles();
}

void Application::ask_tone_share() {
  const std::optional<std::string> typed =
      dialogs().text_input(Owner::main_window, translate("caption", kToneShareCaption),
                           translate("message", kToneShareLabel), listening_.share_text());
  if (!typed) return;
  const std::optional<ListeningSettings> changed = listening_.with_share_text(*typed);
  if (!changed) {
    dialogs().message_box(Owner::main_window, translate("message", kToneShareRefused),
                          translate("caption", kToneShareCaption), Buttons::ok);
    return;
  }
  listening_ = *changed;
  save_listening_settings(ports_.config_folder, listening_);
}

void Application::choose_language(int id) {
  for (const LanguageItem& item : kLanguageItems) {
    if (item.id != id || language_setting_ == item.setting) continue;
    language_setting_ = item.setting;
    write_settings_file(ports_.config_folder, kLanguageFileName, language_setting_ + "\n");
    show_language_items();
    dialogs().message_box(Owner::main_window, translate("message", kLanguageChosen), kProgramName,
                          Buttons::ok);
  }
}

void Application::show_language_items() {
  // Anything but a language of the items (nothing, a damaged file) is the system's.
  const auto named = [this](const LanguageItem& item) { return language_setting_ == item.setting; };
  const bool known = std::any_of(kLanguageItems.begin() + 1, kLanguageItems.end(), named);
  for (const LanguageItem& item : kLanguageItems) {
    const bool on = item.id == IDM_LANGUAGE_SYSTEM ? !known : named(item);
    window().set_menu_item_text(item.id, checked_item_text(item.text, on));
  }
}

void Application::show_listening_toggles() {
  window().set_menu_item_text(IDM_LOOP, checked_item_text(kLoopItem, loop_));
  window().set_menu_item_text(IDM_TONE_WITH_VOICE,
                              checked_item_text(kToneWithVoiceItem, listening_.tone_with_voice));
}

void Application::stop() {
  stop_playback(*player_);
  stop_playing();
}

void Application::show_about() {
  dialogs().message_box(Owner::main_window, about_text(),
                        fill(translate("caption", "关于%1"), {kProgramName}), Buttons::ok);
}

}  // namespace tavlenor::ui
