// The exporter registry: a format is found by its extension, its menu item and its CLI command;
// the usage lines are made from the rows.

#include "edit/exporters.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tavlenor {
namespace {

TEST(Exporters, AFormatIsFoundByItsExtensionInAnyCaseAndByItsAliases) {
  struct Case {
    const char* path;
    const char* command;  // null: no format
  };
  const Case cases[] = {
      {"song.vsq", "export-vsq"},
      {"SONG.VSQ", "export-vsq"},
      {"a.mid", "export-smf"},
      {"a.MIDI", "export-smf"},
      {"b.musicxml", "export-musicxml"},
      {"b.Mxl", "export-musicxml"},
      {"c.ust", "export-ust"},
      {".vsq", nullptr},
      {"song.vsqx", nullptr},
      {"songvsq", nullptr},
      {"song.wav", nullptr},
  };
  for (const Case& c : cases) {
    const Exporter* e = exporter_for_path(c.path);
    if (c.command == nullptr) {
      EXPECT_EQ(e, nullptr) << c.path;
    } else {
      ASSERT_NE(e, nullptr) << c.path;
      EXPECT_STREQ(e->cli_command, c.command) << c.path;
    }
  }
}

TEST(Exporters, RowsHaveTheirOwnCommandsMenuIdsAndWriters) {
  std::set<std::string> commands;
  std::set<int> ids;
  for (const Exporter& e : exporters()) {
    ASSERT_NE(e.write, nullptr);
    ASSERT_FALSE(e.extensions.empty());
    EXPECT_TRUE(std::string(e.cli_command).starts_with("export-")) << e.cli_command;
    EXPECT_TRUE(commands.insert(e.cli_command).second) << e.cli_command;
    EXPECT_EQ(exporter_for_command(e.cli_command), &e);
    if (e.menu_id != 0) {
      EXPECT_TRUE(ids.insert(e.menu_id).second) << e.menu_id;
      EXPECT_EQ(exporter_with_id(e.menu_id), &e);
      EXPECT_NE(e.menu_text, nullptr);
      EXPECT_NE(e.dialog_title, nullptr);
      EXPECT_NE(e.filter_text, nullptr);
    }
  }
  EXPECT_EQ(exporter_with_id(0), nullptr);
  EXPECT_EQ(exporter_for_command("export-none"), nullptr);
}

TEST(Exporters, UsageLinesNameTheOutputsAndTheOptionsOfEachFormat) {
  EXPECT_EQ(output_names(*exporter_for_command("export-musicxml")), "OUT.musicxml|OUT.mxl");
  EXPECT_EQ(output_names(*exporter_for_command("export-smf")), "OUT.mid");
  EXPECT_EQ(output_names(), "OUT.vsq|OUT.mid|OUT.musicxml|OUT.mxl|OUT.ust");
  EXPECT_EQ(settings_usage(0), " [--tempo BPM|auto]");
  EXPECT_EQ(settings_usage(kGridSetting | kTimeSignatureSetting | kLyricsInSmfSetting),
            " [--tempo BPM|auto] [--grid G] [--time N/M] [--lyrics-in-smf]");
}

}  // namespace
}  // namespace tavlenor
