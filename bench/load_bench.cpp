// Loading a recording against reading its file, and the peak memory of the command-line tool per
// sample frame. For each length (minutes, default 10 and 120) a 44.1 kHz recording of a gliding
// tone (mono 16-bit; with --formats also stereo 16-bit and mono 24-bit) is written to a temporary
// folder, then:
//   read:      reading the whole file (from the page cache) in 1 MiB pieces
//   load:      load_wave of it in this process, signal kept, and without the signal
//   cold load: the same, signal kept, once memory has sat free for --cold S seconds (default 8;
//              0: not measured): the system then has to find and clear the pages afresh, which is
//              where large pages used to cost a long recording several times its warm load
//   analyze, info, export-vsq, list:  the tool run as a child on it (and on the project analyze
//              wrote): its CPU time and peak resident memory, also per sample frame (not with
//              --load-only); the project commands' time also against that of info, which loads
//              the recording (they read only its header); the best of the rounds for those three
//   first paint: the desktop program's `--screenshot` of that project on Qt's offscreen platform,
//              from start to exit: elapsed time right after another run and after --cold S seconds
// Times are CPU seconds (user + system), the best of N rounds (default 3); each round reads the
// file and then loads it both ways, so that a machine busy with other work slows all three alike.
// The cold figures and the first paint are elapsed seconds (the best of the rounds as well).
//   usage: tavlenor_load_bench [--load-only] [--formats] [--rounds N] [--cold S] [MINUTES...]
//          tavlenor_load_bench [--rounds N] [--cold S] --file WAVE   (reading and loading only)
//          (TAVLENOR_BENCH_CLI: another tool to run; TAVLENOR_BENCH_APP: another desktop program)

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/block_scan.h"
#include "core/document.h"
#include "core/wave.h"

namespace {

constexpr int kRate = 44100;

double cpu_seconds(const rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double own_cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return cpu_seconds(u);
}

double elapsed_seconds_of(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Lets the memory the last runs freed sit unused, as between two uses of the program.
void let_memory_sit(int seconds) { std::this_thread::sleep_for(std::chrono::seconds(seconds)); }

// The CPU time of one run of `work`.
double cpu_time_of(const std::function<void()>& work) {
  const double start = own_cpu_seconds();
  work();
  return own_cpu_seconds() - start;
}

// The recordings written: sample width and channels.
struct Format {
  const char* name;
  uint16_t channels;
  uint16_t bits;
};

void put32(std::FILE* f, uint32_t v) {
  const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16),
                              static_cast<unsigned char>(v >> 24)};
  std::fwrite(b, 1, 4, f);
}

void put16(std::FILE* f, uint16_t v) {
  const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
  std::fwrite(b, 1, 2, f);
}

// A tone gliding between 150 and 450 Hz every four seconds, with a pause in every fifth second
// (in a second channel at half the level).
void write_recording(const std::string& path, int64_t frames, const Format& format) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::perror(path.c_str());
    std::exit(1);
  }
  const int width = format.bits / 8;
  const int align = width * format.channels;
  const auto data_bytes = static_cast<uint32_t>(frames * align);
  std::fwrite("RIFF", 1, 4, f);
  put32(f, 36 + data_bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  put32(f, 16);
  put16(f, 1);
  put16(f, format.channels);
  put32(f, kRate);
  put32(f, static_cast<uint32_t>(kRate * align));
  put16(f, static_cast<uint16_t>(align));
  put16(f, format.bits);
  std::fwrite("data", 1, 4, f);
  put32(f, data_bytes);
  std::vector<unsigned char> piece((size_t{1} << 16) * static_cast<size_t>(align));
  double phase = 0;
  for (int64_t done = 0; done < frames;) {
    const auto n = static_cast<size_t>(
        std::min<int64_t>(static_cast<int64_t>(piece.size()) / align, frames - done));
    for (size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(done + static_cast<int64_t>(i)) / kRate;
      const double hz = 300 + 150 * std::sin(2 * M_PI * t / 4);
      phase += 2 * M_PI * hz / kRate;
      const bool pause = std::fmod(t, 5.0) > 4.6;
      const double level = pause ? 0 : 9000 * std::sin(phase);
      for (int c = 0; c < format.channels; ++c) {
        // Little-endian, the top bits of wide samples carrying the 16-bit value.
        const auto v = static_cast<int32_t>(level / (c + 1)) * (1 << (format.bits - 16));
        for (int b = 0; b < width; ++b) {
          piece[i * static_cast<size_t>(align) + static_cast<size_t>(c * width + b)] =
              static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * b));
        }
      }
    }
    std::fwrite(piece.data(), static_cast<size_t>(align), n, f);
    done += static_cast<int64_t>(n);
  }
  std::fclose(f);
}

void read_file(const std::string& path) {
  std::vector<char> buffer(1 << 20);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  while (std::fread(buffer.data(), 1, buffer.size(), f) == buffer.size()) {
  }
  std::fclose(f);
}

void load(const std::string& path, bool keep_signal) {
  tavlenor::VoiceDocument document;
  document.keep_signal = keep_signal;
  if (!tavlenor::load_wave(document, path.c_str())) std::exit(1);
}

// For comparison: the envelopes of a mono 16-bit file scanned in a read-only mapping of the file
// (what the loader does with such files, without its header, checks and signal), `populate`: with
// its pages mapped in advance. False for other files.
bool map_and_scan(const std::string& path, bool populate) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  const tavlenor::WaveHeaderResult h = tavlenor::read_wave_header(f);
  std::fclose(f);
  if (!h.ok || h.header.format.nBlockAlign != 2 || h.header.format.wBitsPerSample != 16) {
    return false;
  }
  const int fd = open(path.c_str(), O_RDONLY);
  const auto length = static_cast<size_t>(h.header.data_offset + h.header.data_size);
  void* map = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | (populate ? MAP_POPULATE : 0), fd, 0);
  close(fd);
  if (map == MAP_FAILED) return false;
  const tavlenor::EnvelopeGeometry g = tavlenor::envelope_geometry(
      static_cast<int32_t>(h.header.data_size), h.header.format.nAvgBytesPerSec, 2);
  std::vector<uint8_t> high(static_cast<size_t>(g.block_count));
  std::vector<uint8_t> low(high.size());
  const auto* values =
      reinterpret_cast<const int16_t*>(static_cast<const char*>(map) + h.header.data_offset);
  // The whole blocks (the last, partial one is left out: this is only a measurement).
  tavlenor::scan_blocks(values, nullptr, g.block_bytes / 2, g.block_count - 1, 15, high.data(),
                        low.data());
  munmap(map, length);
  return true;
}

// The best of `rounds` rounds of reading the file, loading it with the signal and without.
struct LoadTimes {
  double read = 1e300;
  double load = 1e300;
  double cold = 1e300;  // elapsed
  double cold_cpu = 1e300;
  double lean = 1e300;
  double mapped = 1e300;
  double populated = 1e300;
  bool mappable = false;
};

LoadTimes load_times(const std::string& path, int rounds, int cold_seconds) {
  LoadTimes best;
  for (int i = 0; i < rounds; ++i) {
    if (cold_seconds > 0) {
      let_memory_sit(cold_seconds);
      double cpu = 0;
      best.cold = std::min(
          best.cold, elapsed_seconds_of([&] { cpu = cpu_time_of([&] { load(path, true); }); }));
      best.cold_cpu = std::min(best.cold_cpu, cpu);
    }
    best.read = std::min(best.read, cpu_time_of([&] { read_file(path); }));
    best.load = std::min(best.load, cpu_time_of([&] { load(path, true); }));
    best.lean = std::min(best.lean, cpu_time_of([&] { load(path, false); }));
    best.mapped =
        std::min(best.mapped, cpu_time_of([&] { best.mappable = map_and_scan(path, false); }));
    best.populated = std::min(best.populated, cpu_time_of([&] { map_and_scan(path, true); }));
  }
  return best;
}

void print_load_times(const LoadTimes& t) {
  std::printf("  read        cpu %7.3f s\n", t.read);
  std::printf("  load        cpu %7.3f s   %.2f x reading\n", t.load, t.load / t.read);
  std::printf("  load, no signal  %7.3f s   %.2f x reading\n", t.lean, t.lean / t.read);
  if (t.cold < 1e300) {
    std::printf("  cold load   %7.3f s elapsed, cpu %.3f s   %.2f x the warm load\n", t.cold,
                t.cold_cpu, t.cold_cpu / t.load);
  }
  if (!t.mappable) return;
  std::printf(
      "  (mapping the file and scanning its blocks alone:\n"
      "   %.3f s, %.2f x reading; with MAP_POPULATE %.3f s, %.2f x)\n",
      t.mapped, t.mapped / t.read, t.populated, t.populated / t.read);
}

struct ChildRun {
  double cpu = 0;
  long max_rss_kb = 0;
  double elapsed = 0;
};

// Runs the tool with `args`, its output thrown away.
ChildRun run_tool(const std::string& tool, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(tool.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execv(tool.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage u{};
  wait4(pid, &status, 0, &u);
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s %s failed\n", tool.c_str(), args[0].c_str());
    std::exit(1);
  }
  return {cpu_seconds(u), u.ru_maxrss, elapsed};
}

void report_tool(const char* name, const ChildRun& run, int64_t frames,
                 const ChildRun* against = nullptr) {
  std::printf("  %-11s cpu %7.3f s   peak %8.1f MB   %.3f bytes per frame", name, run.cpu,
              static_cast<double>(run.max_rss_kb) / 1024,
              static_cast<double>(run.max_rss_kb) * 1024 / static_cast<double>(frames));
  if (against != nullptr && against->cpu > 0) {
    std::printf("   %.3f x info's cpu", run.cpu / against->cpu);
  }
  std::printf("\n");
}

// The run with the least CPU time of `rounds`.
ChildRun best_run(const std::string& tool, const std::vector<std::string>& args, int rounds) {
  ChildRun best = run_tool(tool, args);
  for (int i = 1; i < rounds; ++i) {
    const ChildRun again = run_tool(tool, args);
    if (again.cpu < best.cpu) best = again;
  }
  return best;
}

// The desktop program's first paint of `project`: elapsed seconds from its start to its exit
// with the screenshot written, right after another run (warm) and after memory sat free (cold),
// the best of `rounds` each.
void report_first_paint(const std::string& app, const std::string& project,
                        const std::string& picture, int rounds, int cold_seconds) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::vector<std::string> args = {"--screenshot", picture, project};
  run_tool(app, args);
  double warm = 1e300;
  double cold = 1e300;
  for (int i = 0; i < rounds; ++i) {
    warm = std::min(warm, run_tool(app, args).elapsed);
    if (cold_seconds > 0) {
      let_memory_sit(cold_seconds);
      cold = std::min(cold, run_tool(app, args).elapsed);
    }
  }
  std::printf("  first paint %7.3f s elapsed", warm);
  if (cold < 1e300) std::printf(", %.3f s after %d s of free memory", cold, cold_seconds);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> minutes;
  bool load_only = false;
  bool all_formats = false;
  int rounds = 3;
  int cold_seconds = 8;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--load-only") == 0) {
      load_only = true;
    } else if (std::strcmp(argv[i], "--formats") == 0) {
      all_formats = true;
    } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--cold") == 0 && i + 1 < argc) {
      cold_seconds = std::max(0, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--file") == 0 && i + 1 < argc) {
      const LoadTimes t = load_times(argv[++i], rounds, cold_seconds);
      std::printf("%s (best of %d)\n", argv[i], rounds);
      print_load_times(t);
      return 0;
    } else {
      minutes.push_back(std::atoi(argv[i]));
    }
  }
  if (minutes.empty()) minutes = {10, 120};
  std::vector<Format> formats = {{"mono 16-bit", 1, 16}};
  if (all_formats) {
    formats.push_back({"stereo 16-bit", 2, 16});
    formats.push_back({"mono 24-bit", 1, 24});
  }
  // TAVLENOR_BENCH_CLI names another build of the tool to run (e.g. an older one, to compare).
  const char* other = std::getenv("TAVLENOR_BENCH_CLI");
  const std::string tool = other != nullptr && *other != '\0' ? other : TAVLENOR_CLI;
  // TAVLENOR_BENCH_APP likewise for the desktop program.
  const char* other_app = std::getenv("TAVLENOR_BENCH_APP");
#ifdef TAVLENOR_APP
  const std::string app = other_app != nullptr && *other_app != '\0' ? other_app : TAVLENOR_APP;
#else
  const std::string app = other_app != nullptr ? other_app : "";
#endif
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tavlenor_load_bench." + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  for (int m : minutes) {
    for (const Format& format : formats) {
      const int64_t frames = int64_t{m} * 60 * kRate;
      const std::string wave = (folder / "voice.wav").string();
      const std::string project = (folder / "voice.tvl").string();
      write_recording(wave, frames, format);
      const LoadTimes t = load_times(wave, rounds, cold_seconds);
      std::printf("%d minutes, %s, %lld frames, %.1f MB (best of %d)\n", m, format.name,
                  static_cast<long long>(frames),
                  static_cast<double>(frames * format.channels * format.bits / 8) / 1e6, rounds);
      print_load_times(t);
      if (load_only) continue;
      report_tool("analyze", run_tool(tool, {"analyze", wave, "-o", project}), frames);
      const ChildRun info = best_run(tool, {"info", wave}, rounds);
      report_tool("info", info, frames);
      report_tool("export-vsq",
                  best_run(tool, {"export-vsq", project, (folder / "voice.vsq").string()}, rounds),
                  frames, &info);
      report_tool("list", best_run(tool, {"list", project}, rounds), frames, &info);
      if (!app.empty()) {
        report_first_paint(app, project, (folder / "paint.png").string(), rounds, cold_seconds);
      }
    }
  }
  std::filesystem::remove_all(folder);
  return 0;
}
