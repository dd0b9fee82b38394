// tavlenor-cli: the analysis and export pipeline without a window.

#include <cstdio>
#include <cstring>
#include <span>

#include "cli/commands.h"
#include "platform/command_line.h"

namespace {

struct Command {
  const char* name;
  int (*run)(tavlenor::cli::Args);
  const char* usage;
};

constexpr Command kCommands[] = {
    {"info", tavlenor::cli::run_info, "info FILE.wav"},
    {"convert", tavlenor::cli::run_convert, "convert IN OUT.wav"},
    {"convert", tavlenor::cli::run_convert, tavlenor::cli::kPipelineUsage},
    {"f0", tavlenor::cli::run_f0,
     "f0 FILE.wav [--min-f0 HZ] [--max-f0 HZ | --auto] [--channel N|mix]"},
    {"analyze", tavlenor::cli::run_analyze,
     "analyze FILE.wav [--min-f0 HZ] [--max-f0 HZ | --auto] [--channel N|mix] [-o OUT.tvl] "
     "[--csv OUT.csv]"},
    {"syllables", tavlenor::cli::run_syllables, "syllables IN.tvl LYRICS.txt -o OUT.tvl"},
    {"segment", tavlenor::cli::run_segment, "segment IN.tvl -o OUT.tvl"},
    {"lyrics", tavlenor::cli::run_lyrics, "lyrics IN.tvl LYRICS.txt [--from N] -o OUT.tvl"},
    {"list", tavlenor::cli::run_list, "list IN.tvl"},
    {"export-vsq", tavlenor::cli::run_export_vsq, tavlenor::cli::kExportVsqUsage},
    {"export-smf", tavlenor::cli::run_export_smf, tavlenor::cli::kExportSmfUsage},
    {"export-musicxml", tavlenor::cli::run_export_musicxml, tavlenor::cli::kExportMusicXmlUsage},
    {"export-ust", tavlenor::cli::run_export_ust, tavlenor::cli::kExportUstUsage},
    {"tempo", tavlenor::cli::run_tempo, tavlenor::cli::kTempoUsage},
};

void print_help(std::FILE* out) {
  std::fprintf(out,
               "usage: tavlenor-cli COMMAND ARGS...\n       tavlenor-cli --help | --version\n");
  std::fprintf(out, "commands:\n");
  for (const Command& c : kCommands) std::fprintf(out, "  %s\n", c.usage);
}

int run(int argc, char** argv) {
  if (argc < 2) {
    print_help(stderr);
    return 2;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    print_help(stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("tavlenor-cli %s\n", TAVLENOR_VERSION);
    return 0;
  }
  for (const Command& c : kCommands) {
    if (std::strcmp(argv[1], c.name) == 0) {
      return c.run(std::span<const char* const>(argv + 2, static_cast<size_t>(argc - 2)));
    }
  }
  std::fprintf(stderr, "tavlenor-cli: unknown command '%s'\n", argv[1]);
  print_help(stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  tavlenor::platform::ConsoleProgram program(argc, argv);
  return run(program.argc(), program.argv());
}
