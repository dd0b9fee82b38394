// tavlenor-cli: the analysis and export pipeline without a window.

#include <cstdio>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "platform/command_line.h"

namespace {

using tavlenor::cli::Args;

struct Command {
  std::string name;
  std::function<int(Args)> run;
  // Its forms, as the help lists them (convert has two).
  std::vector<std::string> usages;
};

// Every command in the order of the help; an export for each format of the exporter registry.
std::vector<Command> commands() {
  namespace cli = tavlenor::cli;
  std::vector<Command> all = {
      {"info", cli::run_info, {"info FILE.wav"}},
      {"convert", cli::run_convert, {"convert IN OUT.wav", cli::pipeline_usage()}},
      {"f0", cli::run_f0, {"f0 FILE.wav [--min-f0 HZ] [--max-f0 HZ | --auto] [--channel N|mix]"}},
      {"analyze",
       cli::run_analyze,
       {"analyze FILE.wav [--min-f0 HZ] [--max-f0 HZ | --auto] [--channel N|mix] [-o OUT.tvl] "
        "[--csv OUT.csv]"}},
      {"syllables", cli::run_syllables, {"syllables IN.tvl LYRICS.txt -o OUT.tvl"}},
      {"segment", cli::run_segment, {"segment IN.tvl -o OUT.tvl"}},
      {"lyrics", cli::run_lyrics, {"lyrics IN.tvl LYRICS.txt [--from N] -o OUT.tvl"}},
      {"list", cli::run_list, {"list IN.tvl"}},
  };
  for (const tavlenor::Exporter& e : tavlenor::exporters()) {
    all.push_back({e.cli_command,
                   [&e](Args args) { return cli::run_export(e, args); },
                   {cli::export_usage(e)}});
  }
  all.push_back({"tempo", cli::run_tempo, {cli::kTempoUsage}});
  all.push_back({"set-note", cli::run_set_note, {cli::kSetNoteUsage}});
  all.push_back({"split", cli::run_split, {cli::kSplitUsage}});
  all.push_back({"merge", cli::run_merge, {cli::kMergeUsage}});
  return all;
}

void print_help(std::FILE* out) {
  std::fprintf(out,
               "usage: tavlenor-cli COMMAND ARGS...\n       tavlenor-cli --help | --version\n");
  std::fprintf(out, "commands:\n");
  for (const Command& c : commands()) {
    for (const std::string& usage : c.usages) std::fprintf(out, "  %s\n", usage.c_str());
  }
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
  const Args args(argv + 2, static_cast<size_t>(argc - 2));
  for (const Command& c : commands()) {
    if (c.name == argv[1]) return c.run(args);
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
