#pragma once
// Ids of the main window's menu items, controls and keys. What each command does, when it is
// enabled and where it sits in the menu are its row of the command table (ui/command_table.h).

namespace tavlenor::ui {

// Menu items.
inline constexpr int IDM_EXIT = 102;
inline constexpr int IDM_ABOUT = 103;
inline constexpr int IDM_OPEN = 104;
inline constexpr int IDM_OPEN_WAVE = 105;
inline constexpr int IDM_SAVE = 106;
inline constexpr int IDM_SAVE_AS = 107;
// The export formats' items are the exporter registry's (edit/exporters.cpp): 108 and 109 for
// VSQ and SMF, 130..149 for others.
inline constexpr int IDM_EXPORT_VSQ = 108;
inline constexpr int IDM_EXPORT_SMF = 109;
inline constexpr int IDM_EXPORT_MUSICXML = 130;
inline constexpr int IDM_EXPORT_UST = 131;
inline constexpr int IDM_F0_ZERO = 110;
inline constexpr int IDM_VOLUME_ZERO = 111;
inline constexpr int IDM_F0_DOUBLE = 112;
inline constexpr int IDM_F0_HALVE = 113;
inline constexpr int IDM_RECOMPUTE_VOLUME = 114;
inline constexpr int IDM_UNDO = 115;
inline constexpr int IDM_REDO = 116;
// The automatic steps over the analysis.
inline constexpr int IDM_AUTO_SEGMENT = 117;
inline constexpr int IDM_FILL_LYRICS = 118;
// The song's tempo and the export settings in 文件.
inline constexpr int IDM_SET_TEMPO = 119;
inline constexpr int IDM_SCORE_SETTINGS = 128;
inline constexpr int IDM_LYRICS_IN_SMF = 129;
inline constexpr int IDM_SEQUENCES_ON_GRID = 160;
// The recently opened files in 文件, newest first; hidden while unused.
inline constexpr int IDM_RECENT_FIRST = 120;
inline constexpr int IDM_RECENT_LAST = 127;
// The selected syllable: its note a semitone or an octave up or down, split, merged, its lyric.
inline constexpr int IDM_NOTE_UP = 150;
inline constexpr int IDM_NOTE_DOWN = 151;
inline constexpr int IDM_OCTAVE_UP = 152;
inline constexpr int IDM_OCTAVE_DOWN = 153;
inline constexpr int IDM_SPLIT = 154;
inline constexpr int IDM_MERGE = 155;
inline constexpr int IDM_EDIT_LYRIC = 156;
// Listening: the play buttons loop the selection; how the second 播放 plays the F0 curve's tone.
inline constexpr int IDM_LOOP = 161;
inline constexpr int IDM_TONE_WITH_VOICE = 162;
inline constexpr int IDM_TONE_SHARE = 163;
// The language of the texts from the next start: the system's, or one chosen.
inline constexpr int IDM_LANGUAGE_SYSTEM = 171;
inline constexpr int IDM_LANGUAGE_JAPANESE = 172;
inline constexpr int IDM_LANGUAGE_ENGLISH = 173;
inline constexpr int IDM_LANGUAGE_ORIGINAL = 174;

// Commands of keys alone (no menu item or control has them).
inline constexpr int IDK_PLAY_STOP = 300;
inline constexpr int IDK_SCROLL_LEFT = 301;
inline constexpr int IDK_SCROLL_RIGHT = 302;
inline constexpr int IDK_PAGE_LEFT = 303;
inline constexpr int IDK_PAGE_RIGHT = 304;
inline constexpr int IDK_SCROLL_HOME = 305;
inline constexpr int IDK_SCROLL_END = 306;
inline constexpr int IDK_TONE_PLAY_STOP = 307;

// Controls (210 and 213 are not used).
inline constexpr int IDC_ZOOM_IN = 200;
inline constexpr int IDC_ZOOM_OUT = 201;
inline constexpr int IDC_PLAY_BEFORE = 202;
inline constexpr int IDC_PLAY = 203;
inline constexpr int IDC_PLAY_AFTER = 204;
inline constexpr int IDC_STOP = 205;
inline constexpr int IDC_SCROLL = 206;
inline constexpr int IDC_LYRIC = 207;
inline constexpr int IDC_REGISTER = 208;
inline constexpr int IDC_DELETE = 209;
inline constexpr int IDC_MIN_F0 = 211;
inline constexpr int IDC_MAX_F0 = 212;
inline constexpr int IDC_RECOMPUTE = 214;
inline constexpr int IDC_PLAY_2 = 215;
inline constexpr int IDC_FOLLOW = 216;
inline constexpr int IDC_AUTO = 217;

}  // namespace tavlenor::ui
