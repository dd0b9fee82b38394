#include "support/fake_sound.h"

#include <algorithm>

namespace tavlenor::testing {
namespace {

class FakeSoundOutput final : public platform::SoundOutput {
 public:
  FakeSoundOutput(FakeSoundSystem& system, int number, const platform::OutputFormat& format,
                  platform::SoundCallback& callback)
      : system_(system),
        number_(number),
        format_(format),
        callback_(callback),
        block_frames_(system.block_frames > 0   ? system.block_frames
                      : format.block_frames > 0 ? format.block_frames
                                                : std::max<uint32_t>(format.sample_rate / 100, 1)),
        block_(static_cast<size_t>(block_frames_) * format.channels) {
    system_.record(event(SoundEvent::opened));
  }
  ~FakeSoundOutput() override { system_.record(event(SoundEvent::closed)); }

  bool start() override {
    if (system_.start_fails) return false;
    std::lock_guard<std::mutex> guard(mutex_);
    if (!playing_) {
      playing_ = true;
      started_us_ = system_.now_us();
      system_.record(event(SoundEvent::started));
    }
    return true;
  }

  void stop() override {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!playing_) return;
    stopped_at_ = take_due_blocks();
    playing_ = false;
    SoundEvent e = event(SoundEvent::stopped);
    e.frames = stopped_at_;
    system_.record(e);
  }

  uint64_t frames_taken() override {
    std::lock_guard<std::mutex> guard(mutex_);
    return playing_ ? take_due_blocks() : stopped_at_;
  }

  double output_delay_seconds() const override { return system_.output_delay_seconds; }

 private:
  uint64_t take_due_blocks() {
    if (system_.clock == nullptr) return 0;
    const int64_t elapsed = std::max<int64_t>(system_.now_us() - started_us_, 0);
    const auto due = static_cast<uint64_t>(elapsed * format_.sample_rate / 1'000'000);
    const uint64_t ahead = system_.counts_blocks_ahead ? block_frames_ : 0;
    while (pulled_ + block_frames_ <= due + ahead) {
      callback_.next_block(block_);
      system_.record_taken(number_, block_);
      pulled_ += block_frames_;
    }
    return system_.counts_blocks_ahead ? pulled_ : due;
  }

  SoundEvent event(SoundEvent::Kind kind) const {
    SoundEvent e;
    e.kind = kind;
    e.output = number_;
    e.time_us = system_.now_us();
    return e;
  }

  FakeSoundSystem& system_;
  const int number_;
  const platform::OutputFormat format_;
  platform::SoundCallback& callback_;
  const uint32_t block_frames_;
  std::vector<float> block_;
  std::mutex mutex_;
  bool playing_ = false;
  int64_t started_us_ = 0;
  uint64_t pulled_ = 0;
  uint64_t stopped_at_ = 0;
};

class FakeSoundDevice final : public platform::SoundDevice {
 public:
  explicit FakeSoundDevice(FakeSoundSystem& system) : system_(system) {}
  std::unique_ptr<platform::SoundOutput> open_output(const platform::OutputFormat& format,
                                                     platform::SoundCallback& callback) override {
    if (system_.open_output_fails || format.sample_rate == 0 || format.channels == 0) {
      return nullptr;
    }
    system_.last_format = format;
    return std::make_unique<FakeSoundOutput>(system_, ++system_.outputs_opened, format, callback);
  }

 private:
  FakeSoundSystem& system_;
};

}  // namespace

std::unique_ptr<platform::SoundDevice> FakeSoundSystem::open_default_device() {
  if (open_fails) return nullptr;
  ++devices_opened;
  return std::make_unique<FakeSoundDevice>(*this);
}

void FakeSoundSystem::record(SoundEvent event) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (event.kind == SoundEvent::opened) most_alive_ = std::max(most_alive_, ++alive_);
  if (event.kind == SoundEvent::closed) --alive_;
  events_.push_back(event);
}

void FakeSoundSystem::record_taken(int output, const std::vector<float>& block) {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<float>& all = taken_[output];
  all.insert(all.end(), block.begin(), block.end());
}

std::vector<SoundEvent> FakeSoundSystem::events() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return events_;
}

std::vector<SoundEvent> FakeSoundSystem::events(SoundEvent::Kind kind, int output) const {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<SoundEvent> out;
  for (const SoundEvent& e : events_) {
    if (e.kind == kind && e.output == output) out.push_back(e);
  }
  return out;
}

int FakeSoundSystem::most_outputs_alive() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return most_alive_;
}

std::vector<float> FakeSoundSystem::taken(int output) const {
  std::lock_guard<std::mutex> guard(mutex_);
  const auto found = taken_.find(output);
  return found == taken_.end() ? std::vector<float>{} : found->second;
}

}  // namespace tavlenor::testing
