"""--help and --version of both programs, and the manual pages against what the programs say."""

import os
import re
import shutil
import unittest

from support import APP, CLI, MAN_DIR, SOURCE_DIR, VERSION, main, run


def man_page(name):
    with open(os.path.join(MAN_DIR, name + ".1"), encoding="utf-8") as f:
        return f.read()


def plain(roff):
    """The roff text without font changes and with its minus signs as hyphens."""
    return re.sub(r"\\f[BIRP]", "", roff).replace("\\-", "-").replace("\\&", "")


def section(roff, title):
    """The text of one .SH section of a page."""
    match = re.search(r'^\.SH "?%s"?\n(.*?)(?=^\.SH |\Z)' % re.escape(title), roff, re.S | re.M)
    return plain(match.group(1)) if match else ""


def tags(roff, title):
    """The tags of the .TP items of a section."""
    return re.findall(r"^\.TP\n(.*)$", section(roff, title), re.M)


def options_in(text):
    return set(re.findall(r"(?<![\w-])(--?[a-z][a-z0-9-]*)", text))


def programs():
    found = [("tavlenor-cli", CLI)]
    if APP:
        found.append(("tavlenor", APP))
    return found


class HelpAndVersion(unittest.TestCase):
    def test_help_prints_the_usage_on_stdout(self):
        for name, path in programs():
            for flag in ("--help", "-h") if name == "tavlenor-cli" else ("--help",):
                with self.subTest(program=name, flag=flag):
                    r = run([path, flag], env=dict(os.environ, QT_QPA_PLATFORM="none"))
                    self.assertEqual(r.returncode, 0, r.stderr)
                    self.assertTrue(r.stdout.startswith("usage: %s " % name), r.stdout)
                    self.assertIn("--version", r.stdout)
                    self.assertEqual(r.stderr, "")

    def test_version_is_the_projects(self):
        for name, path in programs():
            with self.subTest(program=name):
                # No display is needed: a platform that does not exist would abort Qt.
                r = run([path, "--version"], env=dict(os.environ, QT_QPA_PLATFORM="none"))
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout, "%s %s\n" % (name, VERSION))
                self.assertEqual(r.stderr, "")

    def test_wrong_arguments_print_the_usage_on_stderr(self):
        cases = [("tavlenor-cli", CLI, ["frobnicate"]), ("tavlenor-cli", CLI, [])]
        if APP:
            cases += [("tavlenor", APP, ["--screenshot"]),
                      ("tavlenor", APP, ["--screenshot", "x.png", "--select", "1"]),
                      ("tavlenor", APP, ["--screenshot", "x.png", "--size", "0", "600"]),
                      ("tavlenor", APP, ["--screenshot", "x.png", "--size", "900"])]
        for name, path, args in cases:
            with self.subTest(program=name, args=args):
                r = run([path] + args)
                self.assertEqual(r.returncode, 2)
                self.assertIn("usage: %s " % name, r.stderr)
                self.assertEqual(r.stdout, "")


class ManualCoversUsage(unittest.TestCase):
    def cli_usage_lines(self):
        out = run([CLI, "--help"]).stdout
        return [line.strip() for line in out.split("commands:\n", 1)[1].splitlines()]

    def test_every_command_has_an_entry_with_its_usage(self):
        page = man_page("tavlenor-cli")
        entries = " ".join(tags(page, "COMMANDS"))
        lines = self.cli_usage_lines()
        self.assertGreaterEqual(len(lines), 6)
        for usage in lines:
            with self.subTest(command=usage.split()[0]):
                self.assertIn("tavlenor-cli " + usage, entries)

    def test_every_option_of_the_usage_is_described(self):
        for name, path in programs():
            page = man_page(name)
            described = options_in(" ".join(tags(page, "OPTIONS")))
            for option in options_in(run([path, "--help"]).stdout):
                with self.subTest(program=name, option=option):
                    self.assertIn(option, described)

    def test_every_exit_status_is_described(self):
        for name, _ in programs():
            with self.subTest(program=name):
                self.assertEqual(tags(man_page(name), "EXIT STATUS"), ["0", "1", "2"])

    def test_every_environment_variable_read_by_the_program_is_described(self):
        read = set()
        for folder, _, files in os.walk(os.path.join(SOURCE_DIR, "src")):
            for f in files:
                with open(os.path.join(folder, f), encoding="utf-8", errors="replace") as source:
                    read |= set(re.findall(r'getenv\("([A-Z0-9_]+)"\)', source.read()))
        self.assertIn("TAVLENOR_SOUND", read)
        if not APP:
            self.skipTest("the desktop program is not built")
        described = tags(man_page("tavlenor"), "ENVIRONMENT")
        for variable in sorted(read):
            with self.subTest(variable=variable):
                self.assertIn(variable, described)

    def test_pages_name_their_program_and_version(self):
        for name, _ in programs():
            with self.subTest(program=name):
                page = man_page(name)
                self.assertIn('.TH %s 1 ' % name.upper(), page)
                self.assertIn('"Tavlenor %s"' % VERSION, page)
                self.assertTrue(section(page, "NAME").startswith(name + " - "))
                self.assertIn("FILE FORMATS", page)


class ManualRenders(unittest.TestCase):
    def test_groff_reads_the_pages_without_a_warning(self):
        if not shutil.which("groff"):
            self.skipTest("groff is not installed")
        for name, _ in programs():
            with self.subTest(page=name):
                r = run(["groff", "-k", "-man", "-Tutf8", "-ww", "-z",
                         os.path.join(MAN_DIR, name + ".1")])
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stderr, "")


if __name__ == "__main__":
    main()
