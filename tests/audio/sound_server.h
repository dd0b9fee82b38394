#pragma once
// A PulseAudio daemon of a test's own, with a null sink whose monitor can be recorded: real sound
// output on a machine without a sound card. Everything it uses lives in the test's folder, and the
// daemon is stopped when the object goes.

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace tavlenor::testing {

class SoundServer {
 public:
  // Starts the daemon with a null sink of `rate` Hz, one 16-bit channel, waiting (bounded) until
  // its socket takes connections.
  SoundServer(const TempDir& dir, uint32_t rate);
  ~SoundServer();  // stops the daemon, killing it if it does not end in time
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  bool ready() const { return failure_.empty(); }
  // Why the daemon is not there, with the end of its log.
  const std::string& failure() const { return failure_; }
  // The value of PULSE_SERVER for clients.
  std::string address() const { return "unix:" + socket_; }
  std::string runtime_folder() const { return runtime_; }
  std::string monitor() const { return "tavlenor_test.monitor"; }

 private:
  pid_t pid_ = -1;
  std::string socket_;
  std::string runtime_;
  std::string failure_;
};

// Records the sink's monitor with parec from construction to stop(), as 16-bit mono samples, and
// notes on the given clock when each piece arrived.
class MonitorRecording {
 public:
  using Now = int64_t (*)();
  MonitorRecording(const SoundServer& server, uint32_t rate, const TempDir& dir, Now now);
  ~MonitorRecording();
  MonitorRecording(const MonitorRecording&) = delete;
  MonitorRecording& operator=(const MonitorRecording&) = delete;

  bool started() const { return pid_ > 0; }
  // Waits (at most `ms`) until the first samples have arrived.
  bool wait_for_samples(int ms);
  // Ends the recording; afterwards samples() and arrivals() are complete.
  void stop();

  struct Arrival {
    int64_t samples = 0;  // samples received so far
    int64_t time = 0;     // the clock when they had arrived
  };
  const std::vector<int16_t>& samples() const { return samples_; }
  const std::vector<Arrival>& arrivals() const { return arrivals_; }

 private:
  void read_all(int fd);

  pid_t pid_ = -1;
  Now now_;
  std::thread reader_;
  std::mutex mutex_;
  std::vector<uint8_t> bytes_;
  std::vector<int16_t> samples_;
  std::vector<Arrival> arrivals_;
};

}  // namespace tavlenor::testing
