"""What the packaging tests share: the build's paths, running a program, and a main that turns a
run in which every case skipped into the exit status CTest reports as skipped (77)."""

import os
import subprocess
import sys
import unittest

VERSION = os.environ["TAVLENOR_VERSION"]
BUILD_DIR = os.environ["TAVLENOR_BUILD_DIR"]
SOURCE_DIR = os.environ["TAVLENOR_SOURCE_DIR"]
MAN_DIR = os.environ["TAVLENOR_MAN_DIR"]
CLI = os.environ["TAVLENOR_CLI"]
APP = os.environ.get("TAVLENOR_APP")  # unset in a build without the desktop program


def run(args, **kwargs):
    """Runs a program; its output streams as text."""
    return subprocess.run(args, capture_output=True, text=True, timeout=120, **kwargs)


def main():
    """Runs the test cases named on the command line (all when none is named)."""
    names = sys.argv[1:]
    module = sys.modules["__main__"]
    loader = unittest.defaultTestLoader
    suite = (loader.loadTestsFromNames(names, module) if names
             else loader.loadTestsFromModule(module))
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    if not result.wasSuccessful():
        sys.exit(1)
    if result.skipped and len(result.skipped) >= result.testsRun:
        sys.exit(77)
