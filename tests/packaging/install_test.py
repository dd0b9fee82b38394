"""The installed tree (`cmake --install` into a scratch DESTDIR with the prefix /usr) and the
Debian package, checked with the tools a desktop uses: desktop-file-validate, appstreamcli,
update-mime-database and GLib's file-type lookup over shared-mime-info."""

import glob
import gzip
import os
import shutil
import struct
import tempfile
import unittest

from support import APP, BUILD_DIR, SOURCE_DIR, VERSION, main, run

APP_ID = os.environ["TAVLENOR_APP_ID"]
MIME_TYPE = "application/x-tavlenor-project"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
# The first ten bytes of every project the program writes.
PROJECT_HEADER = b"tvl00.01\0\0"

EXPECTED = [
    "bin/tavlenor",
    "bin/tavlenor-cli",
    "share/applications/tavlenor.desktop",
    "share/metainfo/%s.metainfo.xml" % APP_ID,
    "share/mime/packages/tavlenor.xml",
    "share/icons/hicolor/scalable/apps/tavlenor.svg",
    "share/man/man1/tavlenor.1.gz",
    "share/man/man1/tavlenor-cli.1.gz",
    "share/doc/tavlenor/copyright",
] + ["share/icons/hicolor/%dx%d/apps/tavlenor.png" % (s, s) for s in ICON_SIZES]


def need(*tools):
    """Skips the test, saying which tool is missing."""
    for tool in tools:
        if not shutil.which(tool):
            raise unittest.SkipTest("%s is not installed" % tool)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


class InstalledTree(unittest.TestCase):
    """Each test class installs its own tree, so the cases can run in parallel."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="tavlenor-install-")
        cls.dest = os.path.join(cls.scratch, "root")
        r = run(["cmake", "--install", BUILD_DIR, "--prefix", "/usr"],
                env=dict(os.environ, DESTDIR=cls.dest))
        if r.returncode != 0:
            raise AssertionError("cmake --install failed:\n" + r.stdout + r.stderr)
        cls.usr = os.path.join(cls.dest, "usr")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.usr, relative)

    def env(self, **extra):
        """An environment in which only the scratch tree's data is seen."""
        home = os.path.join(self.scratch, "home")
        os.makedirs(home, exist_ok=True)
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_DATA_DIRS=self.path("share"), XDG_CONFIG_DIRS=os.path.join(home, "etc"))
        env.update(extra)
        return env


class InstalledFiles(InstalledTree):
    def test_everything_is_in_its_standard_place(self):
        for relative in EXPECTED:
            with self.subTest(file=relative):
                self.assertTrue(os.path.isfile(self.path(relative)))
        installed = sorted(os.path.relpath(os.path.join(d, f), self.usr)
                           for d, _, files in os.walk(self.dest) for f in files)
        self.assertEqual(installed, sorted(EXPECTED))

    def test_the_programs_are_executable(self):
        for program in ("bin/tavlenor", "bin/tavlenor-cli"):
            with self.subTest(program=program):
                self.assertTrue(os.access(self.path(program), os.X_OK))

    def test_the_licence_is_the_one_of_the_tree(self):
        with open(self.path("share/doc/tavlenor/copyright"), encoding="utf-8") as f:
            copyright = f.read()
        self.assertTrue(copyright.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertIn("\nLicense: Expat\n", copyright)
        with open(os.path.join(SOURCE_DIR, "LICENSE"), encoding="utf-8") as f:
            licence = f.read()
        self.assertIn("The Tavlenor developers", licence)
        # The permission text is the LICENSE's, paragraph for paragraph.
        permission = licence[licence.index("Permission"):].strip().split("\n\n")
        body = copyright[copyright.rindex("License: Expat\n") + len("License: Expat\n"):]
        paragraphs = [" ".join(l.strip() for l in p.splitlines())
                      for p in body.replace("\n .\n", "\n\n").split("\n\n")]
        self.assertEqual([p for p in paragraphs if p],
                         [" ".join(p.split("\n")) for p in permission])

    def test_icons_have_their_sizes(self):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                png = self.path("share/icons/hicolor/%dx%d/apps/tavlenor.png" % (size, size))
                self.assertEqual(png_size(png), (size, size))

    def test_manual_pages_are_compressed_roff(self):
        for name in ("tavlenor", "tavlenor-cli"):
            with self.subTest(page=name):
                with gzip.open(self.path("share/man/man1/%s.1.gz" % name), "rt") as f:
                    text = f.read()
                self.assertIn(".TH %s 1" % name.upper(), text)


class InstalledPrograms(InstalledTree):
    def test_versions(self):
        for name in ("tavlenor", "tavlenor-cli"):
            with self.subTest(program=name):
                r = run([self.path("bin/" + name), "--version"])
                self.assertEqual((r.returncode, r.stdout), (0, "%s %s\n" % (name, VERSION)))

    def test_the_installed_programs_do_not_look_into_the_build_tree(self):
        need("readelf")
        for name in ("tavlenor", "tavlenor-cli"):
            with self.subTest(program=name):
                r = run(["readelf", "-d", self.path("bin/" + name)])
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertNotIn(BUILD_DIR, r.stdout)

    def test_the_cli_analyses_and_the_window_takes_a_screenshot(self):
        demo = os.path.join(BUILD_DIR, "examples", "demo.wav")
        project = os.path.join(self.scratch, "demo.tvl")
        r = run([self.path("bin/tavlenor-cli"), "analyze", demo, "-o", project])
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(project, "rb") as f:
            self.assertEqual(f.read(10), PROJECT_HEADER)
        shot = os.path.join(self.scratch, "shot.png")
        r = run([self.path("bin/tavlenor"), "--screenshot", shot, project],
                env=self.env(TAVLENOR_SOUND="silent"))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(png_size(shot), (794, 556))


class DesktopEntry(InstalledTree):
    def test_validates(self):
        need("desktop-file-validate")
        r = run(["desktop-file-validate", self.path("share/applications/tavlenor.desktop")])
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))

    def test_opens_projects_and_claims_nothing_else(self):
        with open(self.path("share/applications/tavlenor.desktop"), encoding="utf-8") as f:
            lines = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertEqual(lines["Exec"], "tavlenor %f")
        self.assertEqual(lines["MimeType"], MIME_TYPE + ";")
        self.assertEqual(lines["Categories"], "AudioVideo;Audio;Music;")
        self.assertEqual(lines["Icon"], "tavlenor")


class AppStream(InstalledTree):
    def metainfo(self):
        return self.path("share/metainfo/%s.metainfo.xml" % APP_ID)

    def test_validates(self):
        need("appstreamcli")
        r = run(["appstreamcli", "validate", "--no-net", "--pedantic", self.metainfo()])
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_names_the_release_and_the_desktop_entry(self):
        with open(self.metainfo(), encoding="utf-8") as f:
            text = f.read()
        self.assertIn('<release version="%s"' % VERSION, text)
        self.assertIn('<launchable type="desktop-id">tavlenor.desktop</launchable>', text)
        self.assertIn("<id>%s</id>" % APP_ID, text)
        self.assertIn("<project_license>MIT</project_license>", text)


class ProjectMimeType(InstalledTree):
    def setUp(self):
        need("update-mime-database", "gio")
        r = run(["update-mime-database", self.path("share/mime")])
        self.assertEqual(r.returncode, 0, r.stderr)

    def content_type(self, name, data):
        path = os.path.join(self.scratch, name)
        with open(path, "wb") as f:
            f.write(data)
        r = run(["gio", "info", "-a", "standard::content-type", path], env=self.env())
        self.assertEqual(r.returncode, 0, r.stderr)
        for line in r.stdout.splitlines():
            if "standard::content-type:" in line:
                return line.split(":", 3)[-1].strip()
        self.fail("no content type in\n" + r.stdout)

    def test_files_resolve_by_name_and_by_header(self):
        project = PROJECT_HEADER + bytes(300)
        cases = [
            ("named.tvl", project, MIME_TYPE),                 # name and header
            ("no-extension", project, MIME_TYPE),              # the header alone
            ("damaged.tvl", b"\x00\x01garbage", MIME_TYPE),    # the name alone
            ("other-version", b"tvl01.00\0\0" + bytes(300), "application/octet-stream"),
        ]
        for name, data, expected in cases:
            with self.subTest(file=name):
                self.assertEqual(self.content_type(name, data), expected)

    def test_the_type_has_its_comment(self):
        with open(self.path("share/mime/" + MIME_TYPE + ".xml"), encoding="utf-8") as f:
            self.assertIn("Tavlenor project", f.read())

    def test_the_desktop_entry_is_registered_for_the_type(self):
        need("update-desktop-database")
        r = run(["update-desktop-database", self.path("share/applications")])
        self.assertEqual(r.returncode, 0, r.stderr)
        # The entry's TryExec hides it unless the program is on the PATH.
        path = self.path("bin") + os.pathsep + os.environ.get("PATH", "")
        r = run(["gio", "mime", MIME_TYPE], env=self.env(PATH=path))
        self.assertEqual(r.returncode, 0, r.stderr)
        registered = r.stdout.split("Registered applications:", 1)[-1]
        self.assertIn("tavlenor.desktop", registered)


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        need("cpack", "dpkg-deb", "dpkg-shlibdeps")
        cls.scratch = tempfile.mkdtemp(prefix="tavlenor-deb-")
        r = run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"),
                 "-B", cls.scratch])
        if r.returncode != 0:
            raise AssertionError("cpack failed:\n" + r.stdout + r.stderr)
        debs = glob.glob(os.path.join(cls.scratch, "tavlenor_*.deb"))
        assert len(debs) == 1, debs
        cls.deb = debs[0]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def field(self, name):
        r = run(["dpkg-deb", "-f", self.deb, name])
        self.assertEqual(r.returncode, 0, r.stderr)
        return r.stdout.strip()

    def test_names_and_version(self):
        self.assertRegex(os.path.basename(self.deb), r"^tavlenor_%s_[a-z0-9]+\.deb$" % VERSION)
        self.assertEqual(self.field("Package"), "tavlenor")
        self.assertEqual(self.field("Version"), VERSION)

    def test_declares_what_the_programs_need(self):
        depends = [d.split()[0] for d in self.field("Depends").split(", ")]
        for package in ("libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6",
                        "libsdl2-2.0-0", "fonts-arphic-uming", "fonts-ipaexfont-mincho",
                        "qt6-translations-l10n"):
            with self.subTest(package=package):
                self.assertIn(package, depends)

    def test_holds_the_installed_tree_under_usr(self):
        r = run(["dpkg-deb", "-c", self.deb])
        self.assertEqual(r.returncode, 0, r.stderr)
        files = sorted(line.split()[-1][len("./usr/"):] for line in r.stdout.splitlines()
                       if not line.startswith("d"))
        self.assertEqual(files, sorted(EXPECTED))


if __name__ == "__main__":
    main()
