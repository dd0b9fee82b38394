#pragma once
// The automatic steps applied to an open document: the automatic analysis run on its recording,
// with its result as the content keeps an analysis (which core's adopt_analysis takes over), and
// syllables proposed over its tracks. None of them changes the document.

#include "auto/analysis_settings.h"
#include "auto/lyric_fill.h"
#include "auto/segmentation.h"
#include "core/document.h"
#include "platform/progress.h"

namespace tavlenor::automatic {

// Runs the automatic analysis on the document's recording with the tracker's parameters, starting
// from the document's analysis: its frame period, and its limits where no voice is found. The
// document itself is not changed. Progress and tracker messages go through `reporting`.
AutoAnalysis analyse_document(const VoiceDocument& document, platform::Reporting reporting);

// The automatic analysis as the content keeps one made with `frame_period` (no volume: that is
// the document's own).
Analysis content_analysis(const AutoAnalysis& analysis, float frame_period);

}  // namespace tavlenor::automatic

namespace tavlenor {

// Syllables proposed over the voiced frames of the document that no syllable covers, as many as
// the table's free entries hold.
SyllableProposal propose_uncovered(const VoiceDocument& document);

// The fill of `morae` into the document's syllables from the one at table index `first` (or the
// first without a lyric), aligned with what the recording says about them.
LyricFill plan_document_fill(const VoiceDocument& document, std::span<const Mora> morae, int first);

}  // namespace tavlenor
