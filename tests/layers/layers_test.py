#!/usr/bin/env python3
"""The layers as the sources include them: each folder of src includes only from itself and the
folders below it, and nothing below the edit session includes the dialogs port (the work there
returns results and reports progress; the window and the command-line tool show them)."""

import os
import re
import sys
import unittest

SOURCE_DIR = os.environ.get("TAVLENOR_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))

BELOW = {
    "platform": [],
    "pitch": ["platform"],
    "core": ["pitch", "platform"],
    "io": ["core", "pitch", "platform"],
    "auto": ["io", "core", "pitch", "platform"],
    "audio": ["core", "pitch", "platform"],
    "import": ["io", "core", "pitch", "platform"],
    "edit": ["auto", "import", "io", "core", "pitch", "platform"],
    "ui": ["edit", "audio", "auto", "import", "io", "core", "pitch", "platform"],
    "cli": ["edit", "auto", "import", "io", "core", "pitch", "platform"],
}
DIALOGS = ("platform/dialogs.h", "platform/console_dialogs.h", "platform/silent_dialogs.h")
WITHOUT_DIALOGS = ("core", "io", "pitch", "auto")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sources(folder):
    root = os.path.join(SOURCE_DIR, "src", folder)
    for name in sorted(os.listdir(root)):
        path = os.path.join(root, name)
        if os.path.isfile(path) and name.endswith((".h", ".cpp")):
            with open(path, encoding="utf-8") as f:
                yield name, INCLUDE.findall(f.read())


class Layers(unittest.TestCase):
    def test_each_folder_includes_only_from_itself_and_below(self):
        for folder, below in BELOW.items():
            allowed = [folder] + below
            for name, includes in sources(folder):
                for included in includes:
                    with self.subTest(source=f"src/{folder}/{name}", include=included):
                        self.assertIn(included.split("/")[0], allowed)

    def test_nothing_below_the_edit_session_includes_the_dialogs_port(self):
        for folder in WITHOUT_DIALOGS:
            for name, includes in sources(folder):
                for included in includes:
                    with self.subTest(source=f"src/{folder}/{name}"):
                        self.assertNotIn(included, DIALOGS)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:])
