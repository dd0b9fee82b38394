// Running out of memory anywhere in an analysis ends the run with a message, never with a crash
// or a leak. This program replaces the global allocation functions, so it is built on its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <string_view>

#include "pitch/tracker.h"
#include "synthetic_signals.h"

namespace {

// Allocations are counted while `counting`; the allocation numbered `fail_at` (from 1) throws.
long allocations = 0;
long fail_at = 0;
bool counting = false;

void* allocate(std::size_t size) {
  if (counting && ++allocations == fail_at) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace tavlenor::pitch {
namespace {

// A reporter that allocates nothing: it keeps the last message in a fixed buffer.
class QuietReporter final : public platform::MessageSink, public platform::ProgressReporter {
 public:
  void show_message(std::string_view text, std::string_view caption) override {
    if (++messages == 1) copy(text, first_text);
    copy(text, last_text);
    copy(caption, last_caption);
  }
  void begin(std::string_view, std::string_view) override { open = true; }
  void advance(double) override {}
  void end() override { open = false; }
  bool cancelled() const override { return false; }

  int messages = 0;
  bool open = false;
  char first_text[128] = {};
  char last_text[128] = {};
  char last_caption[32] = {};

 private:
  template <size_t N>
  static void copy(std::string_view from, char (&to)[N]) {
    const size_t n = std::min(from.size(), N - 1);
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
  }
};

// Runs a fresh tracker with allocation number `failing` (0: none) made to fail.
bool run_failing(const SignalBuffer& signal, long failing, QuietReporter& dialogs, long* made) {
  PitchTracker tracker;
  allocations = 0;
  fail_at = failing;
  counting = true;
  const bool ok = tracker.run(dialogs, signal);
  counting = false;
  *made = allocations;
  return ok;
}

TEST(AllocationFailure, EveryAllocationOfARunMayFail) {
  // Two buffers and more at 16 kHz, so that every kind of state is allocated.
  const SignalBuffer signal = testing::signal_buffer(
      16000,
      testing::voice(16000, 0.4, testing::steady(220, 0.05, 0.35), testing::Timbre::harmonic));
  QuietReporter clean;
  long total = 0;
  ASSERT_TRUE(run_failing(signal, 0, clean, &total));
  ASSERT_EQ(clean.messages, 0);
  ASSERT_GT(total, 10);

  std::set<std::string> routine_messages;
  for (long failing = 1; failing <= total; ++failing) {
    QuietReporter dialogs;
    long made = 0;
    EXPECT_FALSE(run_failing(signal, failing, dialogs, &made)) << failing;
    EXPECT_FALSE(dialogs.open) << failing;
    ASSERT_GE(dialogs.messages, 1) << failing;
    const std::string_view text = dialogs.last_text;
    EXPECT_TRUE(text == "error: get_f0()" || text == "error: init_out_params()")
        << failing << ": " << text;
    EXPECT_STREQ(dialogs.last_caption, "Get_F0") << failing;
    if (dialogs.messages > 1) routine_messages.insert(dialogs.first_text);
  }
}

}  // namespace
}  // namespace tavlenor::pitch
