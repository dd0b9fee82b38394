// Where long work asks whether to stop: opens a recording, re-runs the tracker and runs the
// automatic analysis through the edit session, and prints, per piece of work, the longest wall
// time between two consecutive questions (cancelled) and between the start and the first one.
//   tavlenor_cancel_points_bench FILE.wav

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/analysis.h"
#include "edit/operations.h"
#include "edit/session.h"

namespace {

using Clock = std::chrono::steady_clock;

class TimedProgress final : public tavlenor::platform::ProgressReporter,
                            public tavlenor::platform::MessageSink {
 public:
  void start(const char* what) {
    what_ = what;
    started_ = last_ = Clock::now();
    longest_ = 0;
    checks_ = 0;
    worst_at_ = 0;
  }
  void finish() {
    const double tail = seconds(Clock::now() - last_);
    const double total = seconds(Clock::now() - started_);
    std::printf(
        "%-10s %7.2f s, %6lld questions, longest gap %6.3f s at %6.2f s, after the last %6.3f s\n",
        what_, total, static_cast<long long>(checks_), longest_, worst_at_, tail);
  }
  void begin(std::string_view, std::string_view) override {}
  void advance(double) override {}
  void end() override {}
  bool cancelled() const override {
    const Clock::time_point now = Clock::now();
    const double gap = seconds(now - last_);
    if (gap > longest_) {
      longest_ = gap;
      worst_at_ = seconds(now - started_);
    }
    last_ = now;
    ++checks_;
    return false;
  }
  void show_message(std::string_view text, std::string_view caption) override {
    std::printf("message %.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                static_cast<int>(text.size()), text.data());
  }

 private:
  static double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
  const char* what_ = "";
  Clock::time_point started_;
  mutable Clock::time_point last_;
  mutable double longest_ = 0;
  mutable double worst_at_ = 0;
  mutable long long checks_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.wav\n", argv[0]);
    return 2;
  }
  TimedProgress progress;
  tavlenor::EditSession session({&progress, &progress, nullptr});
  progress.start("open");
  const tavlenor::Result opened =
      session.open([&](tavlenor::VoiceDocument& d) { return tavlenor::open_wave(d, argv[1]); });
  progress.finish();
  if (!opened) return 1;
  tavlenor::Target target;
  target.min_f0 = "100";
  target.max_f0 = "800";
  progress.start("重计算");
  session.apply(tavlenor::kRecomputeF0, target);
  progress.finish();
  progress.start("自动");
  session.apply(tavlenor::kAnalyseAutomatically, target);
  progress.finish();
  return 0;
}
