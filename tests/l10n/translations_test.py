#!/usr/bin/env python3
"""Every text of the program has a translation in every language.

The catalogs translations/tavlenor_LANG.ts are brought up to date with the sources as
tools/update-translations does (in a copy): a text marked in the sources without a translation
comes in unfinished, a translated text that is gone is marked vanished, and a translation must keep
its text's arguments (%1, %2, ...) and, in a menu, a mnemonic. A string literal in the sources
that holds Chinese or Japanese characters and is no marked text would never be translated: it
fails too.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

SOURCE_DIR = os.environ["TAVLENOR_SOURCE_DIR"]
LUPDATE = os.environ.get("TAVLENOR_LUPDATE", "lupdate")
LANGUAGES = ["en", "ja"]
# Literals that are data, not texts shown to the user: the long vowel mark the kana reader reads.
NOT_TEXTS = {"src/auto/morae.cpp": {"ー"}}
CJK = re.compile(r"[\u3000-\u30ff\u3400-\u9fff\uff00-\uffef]")


def updated_catalog(language, folder):
    """The catalog of `language` as lupdate brings it up to date, parsed."""
    path = os.path.join(folder, "tavlenor_%s.ts" % language)
    shutil.copy(os.path.join(SOURCE_DIR, "translations", os.path.basename(path)), path)
    subprocess.run([LUPDATE, "-silent", "-locations", "none", "-tr-function-alias",
                    "QT_TRANSLATE_NOOP+=TAVLENOR_TEXT", "-extensions", "cpp,h",
                    os.path.join(SOURCE_DIR, "src"), "-ts", path], check=True,
                   capture_output=True)
    return ET.parse(path).getroot()


def messages(catalog):
    for context in catalog.iter("context"):
        name = context.find("name").text
        for message in context.iter("message"):
            yield name, message.find("source").text or "", message.find("translation")


def literals(text):
    """The string literals of C++ source `text`, outside comments, with escapes read."""
    found = []
    i = 0
    while i < len(text):
        if text.startswith("//", i):
            i = text.find("\n", i)
            if i < 0:
                break
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            if end < 0:
                break
            i = end + 2
        elif text[i] == "'" and i > 0 and text[i - 1].isalnum():
            i += 1  # a digit separator (1'000)
        elif text[i] == "'":
            # '\'' and '\n' are four and three characters long, 'a' three.
            end = text.find("'", i + 3) if text[i + 1] == "\\" else i + 2
            if end < 0:
                break
            i = end + 1
        elif text[i] == '"':
            j = i + 1
            value = []
            while text[j] != '"':
                if text[j] == "\\":
                    value.append({"n": "\n", "t": "\t"}.get(text[j + 1], text[j + 1]))
                    j += 2
                else:
                    value.append(text[j])
                    j += 1
            found.append("".join(value))
            i = j + 1
        else:
            i += 1
    return found


class Translations(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        cls.catalogs = {lang: updated_catalog(lang, cls.folder) for lang in LANGUAGES}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def test_every_text_has_a_translation_in_every_language(self):
        for language, catalog in self.catalogs.items():
            entries = list(messages(catalog))
            self.assertGreater(len(entries), 150)
            for context, source, translation in entries:
                with self.subTest(language=language, context=context, text=source):
                    self.assertIsNotNone(translation)
                    self.assertNotIn(translation.get("type"), {"unfinished", "vanished",
                                                               "obsolete"})
                    self.assertTrue((translation.text or "").strip())

    def test_translations_keep_the_arguments_and_the_menu_mnemonics(self):
        for language, catalog in self.catalogs.items():
            for context, source, translation in messages(catalog):
                text = translation.text or ""
                with self.subTest(language=language, context=context, text=source):
                    self.assertEqual(sorted(re.findall(r"%\d", text)),
                                     sorted(re.findall(r"%\d", source)))
                    if context == "menu" and re.search(r"&[^&]", source):
                        self.assertRegex(text, r"&[^&\s]")

    def test_every_chinese_or_japanese_literal_is_a_marked_text(self):
        marked = [source for _, source, _ in messages(self.catalogs["ja"])]
        for folder, _, files in os.walk(os.path.join(SOURCE_DIR, "src")):
            for name in files:
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, SOURCE_DIR)
                with open(path, encoding="utf-8") as f:
                    for literal in literals(f.read()):
                        if not CJK.search(literal) or literal in NOT_TEXTS.get(relative, ()):
                            continue
                        with self.subTest(file=relative, literal=literal):
                            self.assertTrue(any(literal in source for source in marked))


if __name__ == "__main__":
    if not shutil.which(LUPDATE):
        print("lupdate not found (Debian's qt6-l10n-tools)", file=sys.stderr)
        sys.exit(1)
    unittest.main()
