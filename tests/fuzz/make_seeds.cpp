// Writes the seed inputs of the fuzz harnesses: tavlenor_fuzz_seeds OUT_DIR makes OUT_DIR/wave,
// OUT_DIR/project, OUT_DIR/lyrics, OUT_DIR/lyric_box, OUT_DIR/settings and OUT_DIR/import, each
// with small valid inputs and a few near misses for the fuzzer to start from.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "import_seeds.h"
#include "io/project_bytes.h"
#include "support/document_fixture.h"
#include "support/wave_builder.h"
#include "ui/recovery.h"

using namespace tavlenor;
using testing::ProjectImage;
using testing::WaveSpec;

namespace {

class SeedFolder {
 public:
  SeedFolder(const std::filesystem::path& root, const char* harness) : dir_(root / harness) {
    std::filesystem::create_directories(dir_);
  }
  void add(const std::string& name, const std::string& bytes) const {
    std::ofstream out(dir_ / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::filesystem::path dir_;
};

int16_t ramp(int frame, int channel) {
  return static_cast<int16_t>((frame * 397 + channel * 5000) % 20000 - 10000);
}

std::vector<uint8_t> samples(int frames, int channels, int bytes_per_sample) {
  std::vector<uint8_t> data;
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      const int16_t v = ramp(f, c);
      if (bytes_per_sample == 1) {
        data.push_back(static_cast<uint8_t>((v >> 8) + 128));
        continue;
      }
      for (int b = 0; b < bytes_per_sample - 2; ++b) data.push_back(0x5A);
      data.push_back(static_cast<uint8_t>(v & 0xFF));
      data.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
  }
  return data;
}

void wave_seeds(const SeedFolder& out) {
  struct Seed {
    const char* name;
    uint32_t rate;
    uint16_t channels, bits;
    int frames;
  };
  for (const Seed& s :
       {Seed{"8000-1-8", 8000, 1, 8, 800}, Seed{"8000-1-16", 8000, 1, 16, 800},
        Seed{"8000-2-16", 8000, 2, 16, 800}, Seed{"11025-1-24", 11025, 1, 24, 800},
        Seed{"16000-1-32", 16000, 1, 32, 800}, Seed{"22050-3-8", 22050, 3, 8, 800}}) {
    WaveSpec spec;
    spec.with_sample_rate(s.rate).with_channels(s.channels).with_bits(s.bits);
    out.add(std::string(s.name) + ".wav",
            testing::wave_bytes(spec, samples(s.frames, s.channels, s.bits / 8)));
  }
  WaveSpec listed;
  listed.with_sample_rate(8000).with_chunks_before_data(
      testing::chunk("LIST", "INFOISFT\4\0\0\0abc"));
  out.add("8000-1-16-list.wav", testing::wave_bytes(listed, samples(800, 1, 2)));
  WaveSpec longer;
  longer.with_sample_rate(8000).with_data_size(4000);  // more than the file holds
  out.add("8000-1-16-claims-more.wav", testing::wave_bytes(longer, samples(800, 1, 2)));
  out.add("too-short.wav",
          testing::wave_bytes(WaveSpec{}.with_sample_rate(8000), samples(100, 1, 2)));
  out.add("no-data-chunk.wav", testing::wave_bytes(WaveSpec{}.without_data_chunk(), {}));
}

ProjectImage harness_project(int frames) {
  ProjectImage p;
  p.wave_path = fuzz::kWavePlaceholder;
  p.data_size = fuzz::kHarnessDataSize;
  for (int f = 0; f < frames; ++f) {
    p.f0.push_back(f % 9 == 0 ? 0.0f : 150.0f + 7.5f * static_cast<float>(f));
    p.volume.push_back(static_cast<int8_t>(f % 73));
  }
  return p;
}

void project_seeds(const SeedFolder& out) {
  // Seeds that the loader refuses for their frame count would never reach the exports.
  fuzz::require(testing::frames_of_recording(8000, fuzz::kHarnessDataSize) == fuzz::kHarnessFrames,
                "the harness recording gives another frame count than kHarnessFrames");
  ProjectImage plain = harness_project(fuzz::kHarnessFrames);
  out.add("no-syllables.tvl", plain.bytes());
  ProjectImage sung = plain;
  sung.syllables = {
      {2, 10, "\x82\xa9"}, {10, 20, "\x82\xab\x82\xe1"}, {25, 49, "\x82\xf1"}, {22, 24, ""}};
  out.add("syllables.tvl", sung.bytes());
  ProjectImage edited = sung;
  edited.f0[12] = 1e30f;  // an F0 doubled again and again
  edited.f0[13] = 2.0f;
  edited.f0_floor = 90.0f;  // limits that make as many frames of the recording
  edited.f0_ceiling = 1200.0f;
  out.add("far-from-the-note.tvl", edited.bytes());
  ProjectImage unknown = sung;
  unknown.syllables[1].lyric = "\x82\xa9\x82\xc8";  // かな: not in the kana table
  unknown.syllables[2].lyric = "la";
  out.add("other-lyrics.tvl", unknown.bytes());
  ProjectImage empty = harness_project(0);
  out.add("no-frames.tvl", empty.bytes());
}

void lyrics_seeds(const SeedFolder& out) {
  out.add("plain.txt", "0.10 0.50 か\n0.50 0.90 きゃ\n1.00 1.20\n");
  out.add("marked.txt", "\xEF\xBB\xBF# start end lyric\r\n0.1 0.2 ん\r\n\r\n2.5 3 を\r\n");
  out.add(
      "refused.txt",
      "0.4 0.6 か\n0.5 0.7 き\nzero 1 さ\n1 1.2 あいうえお\n40 41 し\n2 1.5 す\n3 3.1 a\"b,c\n");
  out.add("tabs.txt", "\t0.25\t0.75\tぱ \n-1 0.3 ぴ\n1e3 1e4 ぷ\n");
}

void lyric_box_seeds(const SeedFolder& out) {
  const char* texts[] = {"か",
                         "きゃ",
                         "んにゃ",
                         "かきくけこさしすせそ",
                         "aかかかかかかかかかか",
                         "ka",
                         "ｶ",
                         "ゔ",
                         "a\"b",
                         "か,き",
                         "Ｆ０",
                         "～"};
  int n = 0;
  for (const char* t : texts) out.add("text-" + std::to_string(n++) + ".txt", t);
}

// What the program writes into its config and state folders, and near misses: each seed is read
// as the recent files, as the dialogs' folders and as a recovery note.
void settings_seeds(const SeedFolder& out) {
  out.add("recent-files.txt",
          "tvl /home/u/歌/take.tvl\nwav /home/u/歌/take.wav\ntvl /tmp/a&b.tvl\n");
  out.add("recent-damaged.txt", "tvl \nxyz /x\nwav /x\r\nwav /x\ntvl /a\x01b\n");
  out.add("dialog-folders.txt", "projects=/home/u/歌\nrecordings=/srv/takes\nlast=/srv/takes\n");
  out.add("dialog-damaged.txt", "projects=\nexports=relative\nlast=/a\nlast=/b\n=x\n");
  ui::RecoveryNote note;
  note.project_path = "/home/u/歌.tvl";
  note.wave_path = "/home/u/歌.wav";
  out.add("recovery-note.txt", ui::note_text(note));
  out.add("recovery-note-without-project.txt", ui::note_text({"", "/a\nb.wav"}));
  out.add("recovery-note-cut.txt", ui::note_text(note).substr(0, 40));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  wave_seeds(SeedFolder(root, "wave"));
  project_seeds(SeedFolder(root, "project"));
  lyrics_seeds(SeedFolder(root, "lyrics"));
  lyric_box_seeds(SeedFolder(root, "lyric_box"));
  settings_seeds(SeedFolder(root, "settings"));
  fuzz::write_import_seeds(root / "import");
  return 0;
}
