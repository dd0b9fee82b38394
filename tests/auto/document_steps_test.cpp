// The automatic steps on an open document: the recording's onset evidence measured once and kept
// for the next step, and a document holding only its recording's header (a project opened for its
// syllables) reading the evidence it needs from the file.

#include "auto/document_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "auto/note_evidence.h"
#include "auto/sung_voice.h"
#include "core/analysis.h"
#include "core/wave.h"
#include "support/temp_dir.h"
#include "support/wave_builder.h"

namespace tavlenor {
namespace {

constexpr int32_t kRate = 22050;

class DocumentSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    // A second and a half of silence, then the melody.
    const testing::SungMelody melody = testing::make_melody(180, 520, 6, 7);
    const std::vector<float> sung = testing::render_melody(melody, kRate, testing::Room::dry, 2);
    std::vector<int16_t> pcm(static_cast<size_t>(1.5 * kRate), 0);
    for (float v : sung) pcm.push_back(static_cast<int16_t>(std::lround(v)));
    path = dir.write("sung.wav", testing::wave_bytes(testing::WaveSpec{}.with_sample_rate(kRate),
                                                     testing::pcm16(pcm)));
    ASSERT_TRUE(open_wave(full, path.c_str()));
  }

  // The same recording with only its header read, and the full document's analysis.
  std::unique_ptr<VoiceDocument> lean_copy() const {
    auto lean = std::make_unique<VoiceDocument>();
    lean->scan_samples = false;
    EXPECT_TRUE(load_wave(*lean, path.c_str()));
    lean->content.analysis = full.content.analysis;
    return lean;
  }

  testing::TempDir dir;
  std::string path;
  VoiceDocument full;
};

const std::vector<Mora> kText = split_morae("かきくけこ\nさしすせそ\nたちつてと").morae;

TEST_F(DocumentSteps, TheEvidenceIsMeasuredOnceAndDroppedWithTheRecording) {
  const SyllableProposal proposal = propose_uncovered(full);
  ASSERT_FALSE(proposal.ranges.empty());
  ASSERT_NE(full.note_evidence, nullptr);
  const NoteEvidence* measured = full.note_evidence.get();
  // The samples are in memory: all of them measured at once.
  EXPECT_EQ(measured->measured,
            (std::vector<FrameRange>{{0, static_cast<int32_t>(measured->size())}}));
  add_syllables(full.content.syllables, proposal.ranges);
  plan_document_fill(full, kText, -1);
  EXPECT_EQ(full.note_evidence.get(), measured);
  ASSERT_TRUE(load_wave(full, path.c_str()));
  EXPECT_EQ(full.note_evidence, nullptr);
}

TEST_F(DocumentSteps, AProjectWithoutItsSamplesReadsTheVoiceFromItsFile) {
  const std::unique_ptr<VoiceDocument> lean = lean_copy();
  const SyllableProposal from_file = propose_uncovered(*lean);
  EXPECT_EQ(from_file.ranges, propose_uncovered(full).ranges);
  // Only about the voice: the silence before it is not read.
  ASSERT_NE(lean->note_evidence, nullptr);
  ASSERT_FALSE(lean->note_evidence->measured.empty());
  EXPECT_GT(lean->note_evidence->measured.front().start, 90);
  add_syllables(lean->content.syllables, from_file.ranges);
  add_syllables(full.content.syllables, from_file.ranges);
  const LyricFill a = plan_document_fill(*lean, kText, -1);
  const LyricFill b = plan_document_fill(full, kText, -1);
  ASSERT_EQ(a.pieces.size(), b.pieces.size());
  for (size_t i = 0; i < a.pieces.size(); ++i) {
    EXPECT_EQ(a.pieces[i].range, b.pieces[i].range) << i;
    EXPECT_EQ(a.pieces[i].lyric, b.pieces[i].lyric) << i;
  }
}

TEST_F(DocumentSteps, WithoutItsFileAProjectStillGetsSyllablesFromItsTracks) {
  const std::unique_ptr<VoiceDocument> lean = lean_copy();
  std::filesystem::remove(path);
  EXPECT_FALSE(propose_uncovered(*lean).ranges.empty());
  EXPECT_EQ(lean->note_evidence, nullptr);
}

}  // namespace
}  // namespace tavlenor
