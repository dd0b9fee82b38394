#include "platform/win32/waveout_sound.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace tavlenor::platform::win32 {
namespace {

WAVEFORMATEX pcm16_format(uint32_t rate, uint16_t channels) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = channels;
  format.nSamplesPerSec = rate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = static_cast<WORD>(channels * 2);
  format.nAvgBytesPerSec = rate * format.nBlockAlign;
  return format;
}

class WaveOutOutput final : public SoundOutput {
 public:
  static std::unique_ptr<WaveOutOutput> open(const OutputFormat& format, SoundCallback& callback) {
    if (format.channels == 0 || format.channels > 8 || format.sample_rate == 0 ||
        format.sample_rate > 384000 || format.block_frames > 32768) {
      return nullptr;
    }
    auto output = std::unique_ptr<WaveOutOutput>(new WaveOutOutput(format, callback));
    const WAVEFORMATEX wave = pcm16_format(format.sample_rate, format.channels);
    if (output->done_ == nullptr || waveOutOpen(&output->device_, WAVE_MAPPER, &wave,
                                                reinterpret_cast<DWORD_PTR>(output->done_), 0,
                                                CALLBACK_EVENT) != MMSYSERR_NOERROR) {
      return nullptr;
    }
    for (Block& block : output->blocks_) {
      block.header.lpData = reinterpret_cast<LPSTR>(block.pcm.data());
      block.header.dwBufferLength = static_cast<DWORD>(block.pcm.size() * sizeof(int16_t));
      if (waveOutPrepareHeader(output->device_, &block.header, sizeof(block.header)) !=
          MMSYSERR_NOERROR) {
        return nullptr;
      }
      block.prepared = true;
    }
    return output;
  }

  ~WaveOutOutput() override {
    stop();
    if (device_ != nullptr) {
      for (Block& block : blocks_) {
        if (block.prepared) waveOutUnprepareHeader(device_, &block.header, sizeof(block.header));
      }
      waveOutClose(device_);
    }
    if (done_ != nullptr) CloseHandle(done_);
  }

  bool start() override {
    if (feeder_.joinable()) return true;
    playing_.store(true);
    feeder_ = std::thread([this] { feed(); });
    return true;
  }

  void stop() override {
    if (!feeder_.joinable()) return;
    playing_.store(false);
    SetEvent(done_);
    feeder_.join();
    // The queued blocks come back marked done.
    waveOutReset(device_);
  }

  uint64_t frames_taken() override { return frames_.load(); }
  // The blocks queued ahead of the one just taken.
  double output_delay_seconds() const override {
    return static_cast<double>((kWaveOutBlocks - 1) * block_frames_) / rate_;
  }

 private:
  struct Block {
    WAVEHDR header{};
    std::vector<int16_t> pcm;
    bool prepared = false;
  };

  WaveOutOutput(const OutputFormat& format, SoundCallback& callback)
      : callback_(callback),
        channels_(format.channels),
        rate_(format.sample_rate),
        block_frames_(format.block_frames > 0 ? format.block_frames
                                              : waveout_block_frames(format.sample_rate)),
        samples_(static_cast<size_t>(block_frames_) * channels_),
        // Auto-reset: the device sets it as each block is done, stop sets it to end the wait.
        done_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    for (Block& block : blocks_) block.pcm.assign(samples_.size(), 0);
  }

  // On the output's own thread: every block that is not on the device is filled and queued.
  void feed() {
    for (Block& block : blocks_) block.header.dwFlags |= WHDR_DONE;
    while (playing_.load()) {
      for (Block& block : blocks_) {
        if (!playing_.load()) break;
        if ((block.header.dwFlags & WHDR_DONE) == 0) continue;
        callback_.next_block(samples_);
        frames_.fetch_add(block_frames_);
        floats_to_pcm16(samples_.data(), block.pcm.data(), samples_.size());
        block.header.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
        waveOutWrite(device_, &block.header, sizeof(block.header));
      }
      WaitForSingleObject(done_, 100);
    }
  }

  SoundCallback& callback_;
  const uint16_t channels_;
  const uint32_t rate_;
  const uint32_t block_frames_;
  std::vector<float> samples_;
  HANDLE done_ = nullptr;
  HWAVEOUT device_ = nullptr;
  Block blocks_[kWaveOutBlocks];
  std::atomic<bool> playing_{false};
  std::atomic<uint64_t> frames_{0};
  std::thread feeder_;
};

class WaveOutDevice final : public SoundDevice {
 public:
  std::unique_ptr<SoundOutput> open_output(const OutputFormat& format,
                                           SoundCallback& callback) override {
    return WaveOutOutput::open(format, callback);
  }
};

}  // namespace

uint32_t waveout_block_frames(uint32_t rate) {
  uint32_t frames = 256;
  while (frames < 4096 && frames * 2 <= rate / 40) frames *= 2;
  return frames;
}

void floats_to_pcm16(const float* in, int16_t* out, size_t samples) {
  for (size_t i = 0; i < samples; ++i) {
    const float x = std::isfinite(in[i]) ? std::clamp(in[i], -1.0f, 1.0f) : 0.0f;
    out[i] = static_cast<int16_t>(std::lrintf(x * 32767.0f));
  }
}

std::unique_ptr<SoundDevice> WaveOutSoundSystem::open_default_device() {
  if (waveOutGetNumDevs() == 0) return nullptr;
  const WAVEFORMATEX probe = pcm16_format(44100, 2);
  if (waveOutOpen(nullptr, WAVE_MAPPER, &probe, 0, 0, WAVE_FORMAT_QUERY) != MMSYSERR_NOERROR) {
    return nullptr;
  }
  return std::make_unique<WaveOutDevice>();
}

}  // namespace tavlenor::platform::win32
