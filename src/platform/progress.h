#pragma once
// How long work talks to the user without knowing who listens: a progress reporter (in the window
// a box with a bar and a cancel button, on the console nothing) and a sink for the messages the
// work gives on its own (the tracker's failure texts). The window, the command-line tool and the
// tests each supply their own.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace tavlenor::platform {

// Where a message the work gives on its own goes: in the window a plain OK box without an owner,
// on the console "caption: text" on the error stream.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void show_message(std::string_view text, std::string_view caption) = 0;
};

// The progress of one piece of long work. The work calls begin once, advance as it goes and end
// however it finishes; after an advance it asks cancelled and stops there when told to.
class ProgressReporter {
 public:
  virtual ~ProgressReporter() = default;
  // Shows the progress under a caption, with one line of text. In the window the box blocks the
  // rest of the program until end.
  virtual void begin(std::string_view caption, std::string_view text) = 0;
  // The fraction done, 0..1. A window's box paints here and handles its pending events (the
  // cancel button's click among them).
  virtual void advance(double fraction) = 0;
  virtual void end() = 0;
  // Whether the user has asked the work to stop. A reporter the user cannot cancel from (the
  // console, the silent stand-in) never says so.
  virtual bool cancelled() const = 0;
};

// The two channels of one piece of work.
struct Reporting {
  Reporting(ProgressReporter& progress_to, MessageSink& messages_to)
      : progress(progress_to), messages(messages_to) {}
  // One object that is both (a stage's shared box, a test's recording fake).
  template <typename Both>
  requires std::derived_from<Both, ProgressReporter> && std::derived_from<Both, MessageSink>
  Reporting(Both& both)  // NOLINT(google-explicit-constructor): stands for both channels
      : Reporting(static_cast<ProgressReporter&>(both), static_cast<MessageSink&>(both)) {}

  ProgressReporter& progress;
  MessageSink& messages;
};

// Progress nobody sees and nobody can cancel.
class SilentProgress final : public ProgressReporter {
 public:
  void begin(std::string_view, std::string_view) override {}
  void advance(double) override {}
  void end() override {}
  bool cancelled() const override { return false; }
};

// Messages nobody sees: work whose failures matter to nobody but its caller.
class UnheardMessages final : public MessageSink {
 public:
  void show_message(std::string_view, std::string_view) override {}
};

// One progress over work made of several runs that each begin and end their own (the automatic
// analysis runs the tracker two or three times, a load reads the recording before the tracker
// runs) or that report straight to it (the passes between the runs): the outer progress begins
// once, here, so that the box shows from the first moment of the work; each run fills its share
// of one bar, and the outer progress ends when this goes, or before a message is shown (a
// failure's message does not sit in front of a bar that will not move again). The shares follow
// what the runs cost, so that the bar moves at an even pace over the whole work.
class StagedProgress final : public ProgressReporter, public MessageSink {
 public:
  // `outer` must outlive this; `stages` runs of equal shares, at least one.
  StagedProgress(Reporting outer, int stages, std::string_view caption, std::string_view text);
  // Runs with these shares of the bar, in order (any positive weights; they are scaled to fill
  // it).
  StagedProgress(Reporting outer, std::initializer_list<double> shares, std::string_view caption,
                 std::string_view text);
  ~StagedProgress() override;
  StagedProgress(const StagedProgress&) = delete;
  StagedProgress& operator=(const StagedProgress&) = delete;

  void begin(std::string_view, std::string_view) override {}
  void advance(double fraction) override;
  // The next run fills the next share (the last share takes every run past it).
  void end() override;
  // The next part of the work fills share `stage` (from 0), whether or not a run before it ended
  // its own progress; a stage already passed stays passed.
  void enter(size_t stage);
  bool cancelled() const override { return outer_.progress.cancelled(); }
  void show_message(std::string_view text, std::string_view caption) override;

 private:
  void close();

  Reporting outer_;
  std::vector<double> starts_;  // where each share starts on the bar; the last entry is 1
  size_t stage_ = 0;
  bool open_ = true;
};

// Long work that is not a tracker run asks whether to stop as it goes: every `items` items it
// moves the bar to the fraction done and asks.
class PassProgress {
 public:
  // A pass over `total` items (at least one) that asks every `items` of them.
  PassProgress(ProgressReporter& progress, int64_t total, int64_t items = 1);
  // False once the user has cancelled: the pass stops. Call it with the items done so far.
  bool keep_going(int64_t done);

 private:
  ProgressReporter& progress_;
  int64_t total_;
  int64_t items_;
  int64_t asked_at_ = 0;
};

}  // namespace tavlenor::platform
