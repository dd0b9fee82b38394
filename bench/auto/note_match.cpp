// Note match of the one command: each recording of a corpus goes through tavlenor-cli convert
// --lyrics (automatic analysis, syllables, lyrics, SMF export) and its notes are scored against
// the notes sung, the way note transcription is scored (mir_eval.transcription: a one-to-one
// match of notes whose onsets lie within 50 ms and pitches within 50 cents; with offsets also
// within 20 % of the sung note's length or 50 ms, whichever is more; onsets only: the onsets
// alone). A sung note has its own mora when the syllable over its middle carries the mora sung
// there and covers the middle of no other sung note.
//
// The corpus is a folder of NAME.wav with NAME.notes (one sung note per line: onset, offset,
// MIDI pitch, mora) and NAME.txt (the lyric text); bench/auto/note-corpus makes one from
// fluidsynth's vocal programs and espeak-ng. The program's own synthetic voices (the sung
// melodies of the automatic analysis' tests) are written into it when they are not there yet.
// NAME.basic-pitch.notes, when present, holds basic-pitch's notes of the same file (onset,
// offset, MIDI key), which are scored beside ours.
//
// Files of seeds 1 and 2 are the ones the segmentation was developed on; seeds 3 and up are held
// out and printed apart. Also prints the time of the one command against plain `analyze`.
//   tavlenor_note_match [--files] CORPUS_DIR

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "auto/sung_voice.h"
#include "io/export_fixture.h"
#include "support/temp_dir.h"
#include "support/wave_builder.h"

namespace {

namespace fs = std::filesystem;
using tavlenor::testing::TempDir;

struct Note {
  double onset = 0;
  double offset = 0;
  double pitch = 0;  // MIDI, fractional for sung notes
  std::string mora;  // UTF-8, sung notes and our syllables only
};

std::vector<Note> read_notes(const fs::path& path) {
  std::vector<Note> notes;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    Note n;
    if (fields >> n.onset >> n.offset >> n.pitch) {
      fields >> n.mora;
      notes.push_back(n);
    }
  }
  return notes;
}

// --- the program's own voices -----------------------------------------------------------------

void write_own_voices(const fs::path& dir) {
  struct Voice {
    const char* name;
    double low, high;
  };
  constexpr Voice kVoices[] = {{"bass", 90, 330}, {"alto", 180, 660}};
  for (const Voice& v : kVoices) {
    for (uint32_t seed : {1u, 3u}) {
      const auto melody = tavlenor::testing::make_melody(v.low, v.high, 25, seed);
      std::string notes, text;
      for (size_t i = 0; i < melody.notes.size(); ++i) {
        const auto& n = melody.notes[i];
        const bool from_before = i > 0 && melody.notes[i - 1].end >= n.start;
        const bool to_next = i + 1 < melody.notes.size() && n.end >= melody.notes[i + 1].start;
        // A legato note sounds from the start of the glide into it to the start of the next.
        const double onset = from_before ? n.start - melody.glide_seconds / 2 : n.start;
        const double offset = to_next ? n.end - melody.glide_seconds / 2 : n.end;
        // The voice sings the vowels a, i, u, e, o in turn, one per note: its lyric.
        constexpr const char* kVowelKana[] = {"あ", "い", "う", "え", "お"};
        const char* kana = kVowelKana[i % 5];
        char line[128];
        std::snprintf(line, sizeof line, "%.4f %.4f %.3f %s\n", onset, offset,
                      69 + 12 * std::log2(n.hz / 440), kana);
        notes += line;
        text += kana;
        if (!to_next) text += "\n";
      }
      for (auto room : {tavlenor::testing::Room::dry, tavlenor::testing::Room::reverb,
                        tavlenor::testing::Room::noise}) {
        std::vector<float> samples = tavlenor::testing::render_melody(melody, 22050, room, seed);
        const std::string condition = room == tavlenor::testing::Room::dry      ? "clean"
                                      : room == tavlenor::testing::Room::reverb ? "reverb"
                                                                                : "noise20";
        const std::string base =
            std::string("own-") + v.name + "-s" + std::to_string(seed) + "-" + condition;
        std::vector<int16_t> pcm(samples.size());
        for (size_t i = 0; i < samples.size(); ++i)
          pcm[i] = static_cast<int16_t>(std::clamp(std::lround(samples[i]), -32768L, 32767L));
        std::ofstream(dir / (base + ".wav"), std::ios::binary) << tavlenor::testing::wave_bytes(
            tavlenor::testing::WaveSpec{}.with_sample_rate(22050), tavlenor::testing::pcm16(pcm));
        std::ofstream(dir / (base + ".notes")) << notes;
        std::ofstream(dir / (base + ".txt")) << text;
      }
    }
  }
}

// --- running the program ----------------------------------------------------------------------

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// Seconds of wall time the command took, or nothing when it failed.
std::optional<double> run(const std::string& command) {
  const std::string line = std::string(TAVLENOR_CLI) + " " + command + " >/dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  if (std::system(line.c_str()) != 0) return std::nullopt;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Converted {
  std::vector<Note> notes;
  double seconds = 0;          // the one command
  double analyze_seconds = 0;  // plain analyze of the same file
};

std::optional<Converted> convert(const TempDir& dir, const fs::path& wave, const fs::path& text) {
  Converted c;
  const auto took = run("convert " + quoted(wave.string()) + " --lyrics " + quoted(text.string()) +
                        " -o " + quoted(dir.file("x.mid")) + " -p " + quoted(dir.file("x.tvl")));
  const auto plain = run("analyze " + quoted(wave.string()) + " -o " + quoted(dir.file("a.tvl")));
  if (!took || !plain) return std::nullopt;
  c.seconds = *took;
  c.analyze_seconds = *plain;
  const std::string list = std::string(TAVLENOR_CLI) + " list " + quoted(dir.file("x.tvl")) +
                           " > " + quoted(dir.file("x.list"));
  if (std::system(list.c_str()) != 0) return std::nullopt;
  const auto smf = tavlenor::testing::smf_notes(
      tavlenor::testing::smf_events(tavlenor::testing::read_file(dir.file("x.mid"))));
  std::ifstream in(dir.file("x.list"));
  std::vector<std::string> lyrics;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    double a = 0, b = 0;
    std::string lyric;
    fields >> a >> b >> lyric;
    lyrics.push_back(lyric);
  }
  for (size_t i = 0; i < smf.size(); ++i) {
    c.notes.push_back({smf[i].tick / 1200.0, (smf[i].tick + smf[i].length) / 1200.0,
                       static_cast<double>(smf[i].key), i < lyrics.size() ? lyrics[i] : ""});
  }
  return c;
}

// --- scores -----------------------------------------------------------------------------------

enum class Rule { with_offsets, without_offsets, onsets_only };

// The largest one-to-one match of sung and found notes under the rule (augmenting paths).
int matched(const std::vector<Note>& sung, const std::vector<Note>& found, Rule rule) {
  std::vector<std::vector<int>> fits(sung.size());
  for (size_t i = 0; i < sung.size(); ++i) {
    for (size_t j = 0; j < found.size(); ++j) {
      const Note& r = sung[i];
      const Note& e = found[j];
      if (std::fabs(r.onset - e.onset) > 0.05 + 1e-9) continue;
      if (rule != Rule::onsets_only && std::fabs(r.pitch - e.pitch) > 0.5 + 1e-9) continue;
      const double tolerance = std::max(0.05, 0.2 * (r.offset - r.onset));
      if (rule == Rule::with_offsets && std::fabs(r.offset - e.offset) > tolerance + 1e-9) continue;
      fits[i].push_back(static_cast<int>(j));
    }
  }
  std::vector<int> owner(found.size(), -1);
  std::vector<bool> seen;
  std::function<bool(int)> augment = [&](int i) {
    for (int j : fits[static_cast<size_t>(i)]) {
      if (seen[static_cast<size_t>(j)]) continue;
      seen[static_cast<size_t>(j)] = true;
      if (owner[static_cast<size_t>(j)] < 0 || augment(owner[static_cast<size_t>(j)])) {
        owner[static_cast<size_t>(j)] = i;
        return true;
      }
    }
    return false;
  };
  int count = 0;
  for (size_t i = 0; i < sung.size(); ++i) {
    seen.assign(found.size(), false);
    if (augment(static_cast<int>(i))) ++count;
  }
  return count;
}

double f_measure(int hits, size_t sung, size_t found) {
  return sung + found > 0 ? 2.0 * hits / static_cast<double>(sung + found) : 1.0;
}

// The share of sung notes whose middle lies in a syllable with their mora and no other middle.
double own_morae(const std::vector<Note>& sung, const std::vector<Note>& found) {
  if (sung.empty()) return 1;
  int own = 0;
  for (const Note& r : sung) {
    const double middle = (r.onset + r.offset) / 2;
    for (const Note& e : found) {
      if (middle < e.onset || middle >= e.offset) continue;
      const auto inside = std::count_if(sung.begin(), sung.end(), [&e](const Note& o) {
        const double m = (o.onset + o.offset) / 2;
        return m >= e.onset && m < e.offset;
      });
      if (inside == 1 && e.mora == r.mora) ++own;
      break;
    }
  }
  return static_cast<double>(own) / static_cast<double>(sung.size());
}

struct Scores {
  double f[3] = {0, 0, 0};  // by Rule
  double mora = 0;
  int files = 0;
  void add(const std::vector<Note>& sung, const std::vector<Note>& found) {
    for (Rule rule : {Rule::with_offsets, Rule::without_offsets, Rule::onsets_only})
      f[static_cast<int>(rule)] += f_measure(matched(sung, found, rule), sung.size(), found.size());
    mora += own_morae(sung, found);
    ++files;
  }
  double mean(double sum) const { return files > 0 ? sum / files : 0; }
};

struct Group {
  Scores ours, peer;
  int notes = 0;
  int peer_files = 0;
};

// "fluid-choir-s3-reverb" -> material "fluid", condition "reverb", held out (seed 3 and up).
struct Name {
  std::string material, condition;
  bool held_out = false;
};

Name parse_name(const std::string& stem) {
  Name n;
  const size_t dash = stem.find('-');
  const std::string source = stem.substr(0, dash);
  n.material = source == "fluid"    ? "sampled vocal programs"
               : source == "espeak" ? "espeak-ng morae"
                                    : "own voices";
  n.condition = stem.substr(stem.rfind('-') + 1);
  const size_t seed = stem.rfind("-s");
  n.held_out = seed != std::string::npos && std::atoi(stem.c_str() + seed + 2) >= 3;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  bool per_file = false;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--files") {
    per_file = true;
    args.erase(args.begin());
  }
  if (args.size() != 1 || !fs::is_directory(args[0])) {
    std::fprintf(stderr, "usage: tavlenor_note_match [--files] CORPUS_DIR\n");
    return 2;
  }
  const fs::path corpus = args[0];
  if (!fs::exists(corpus / "own-bass-s1-clean.wav")) write_own_voices(corpus);
  std::vector<fs::path> waves;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (entry.path().extension() == ".wav" &&
        fs::exists(fs::path(entry.path()).replace_extension(".notes")))
      waves.push_back(entry.path());
  }
  std::sort(waves.begin(), waves.end());
  TempDir dir;
  std::map<std::string, Group> groups;  // "set|material|condition"
  double command_seconds = 0, analyze_seconds = 0;
  if (per_file)
    std::printf("%-32s %5s %6s %6s %6s %6s   %6s %6s %6s\n", "file", "notes", "F+off", "F", "onset",
                "mora", "bp+off", "bp F", "bp on");
  for (const fs::path& wave : waves) {
    const std::vector<Note> sung = read_notes(fs::path(wave).replace_extension(".notes"));
    const auto got = convert(dir, wave, fs::path(wave).replace_extension(".txt"));
    if (!got) {
      std::fprintf(stderr, "tavlenor-cli failed on %s\n", wave.c_str());
      return 1;
    }
    command_seconds += got->seconds;
    analyze_seconds += got->analyze_seconds;
    const Name name = parse_name(wave.stem().string());
    Group& g = groups[std::string(name.held_out ? "held out" : "developed on") + "|" +
                      name.material + "|" + name.condition];
    g.ours.add(sung, got->notes);
    g.notes += static_cast<int>(sung.size());
    Scores one;
    one.add(sung, got->notes);
    const fs::path peer_path = fs::path(wave).replace_extension(".basic-pitch.notes");
    Scores peer_one;
    if (fs::exists(peer_path)) {
      const std::vector<Note> peer = read_notes(peer_path);
      g.peer.add(sung, peer);
      peer_one.add(sung, peer);
    }
    if (per_file) {
      std::printf("%-32s %5zu %6.3f %6.3f %6.3f %6.3f   %6.3f %6.3f %6.3f\n", wave.stem().c_str(),
                  sung.size(), one.f[0], one.f[1], one.f[2], one.mora, peer_one.f[0], peer_one.f[1],
                  peer_one.f[2]);
      std::fflush(stdout);
    }
  }
  std::printf("%-12s %-22s %-8s %5s %5s | %6s %6s %6s %6s | %6s %6s %6s\n", "set", "material",
              "cond", "files", "notes", "F+off", "F", "onset", "mora", "bp+off", "bp F", "bp on");
  for (const auto& [key, g] : groups) {
    std::string set = key.substr(0, key.find('|'));
    std::string rest = key.substr(key.find('|') + 1);
    std::string material = rest.substr(0, rest.find('|'));
    std::string condition = rest.substr(rest.find('|') + 1);
    std::printf("%-12s %-22s %-8s %5d %5d | %6.3f %6.3f %6.3f %6.3f |", set.c_str(),
                material.c_str(), condition.c_str(), g.ours.files, g.notes,
                g.ours.mean(g.ours.f[0]), g.ours.mean(g.ours.f[1]), g.ours.mean(g.ours.f[2]),
                g.ours.mean(g.ours.mora));
    if (g.peer.files > 0)
      std::printf(" %6.3f %6.3f %6.3f\n", g.peer.mean(g.peer.f[0]), g.peer.mean(g.peer.f[1]),
                  g.peer.mean(g.peer.f[2]));
    else
      std::printf(" %6s %6s %6s\n", "-", "-", "-");
  }
  std::printf("one command %.2f s, plain analyze %.2f s: %.2f x\n", command_seconds,
              analyze_seconds, analyze_seconds > 0 ? command_seconds / analyze_seconds : 0.0);
  return 0;
}
