#!/usr/bin/python3
"""Scores `tavlenor-cli f0 --auto` (or given limits) on the material of make_material.py.

Per file and per group (source, room, rate; held-out material apart) the mir_eval-style
figures, over the frames the truth judges (state 1 voiced or 0 silent; -1 frames and a program's
release after the note's end, state 2, are left out):
  OA   overall accuracy: frames voiced in both within 50 cents, plus frames silent in both,
       of all judged frames
  RPA  raw pitch accuracy: voiced truth frames the tracker has within 50 cents
  VR   voicing recall: voiced truth frames the tracker calls voiced
  VFA  voicing false alarms: silent truth frames the tracker calls voiced
  GE   gross error: frames voiced in both more than 20 % off, of the frames voiced in both
  OCT  octave errors: frames voiced in both within 50 cents of half or twice the truth
  TOP  the melody's highest note: the median tracked F0 over its judged frames, in semitones
       off (the largest of the files' figures; "nan" where no frame of it was judged)
  REL  the frames of programs' releases (state 2) the tracker calls voiced, of all such frames

Usage: bench/auto/score_material.py MATERIAL_DIR [--cli PATH] [--limits FLOOR CEILING]
       [--only SUBSTRING] [--files]
"""

import argparse
import collections
import glob
import math
import os
import subprocess
import sys


def tracked(cli, wav, limits):
    args = [cli, "f0", wav] + (["--min-f0", limits[0], "--max-f0", limits[1]] if limits else ["--auto"])
    p = subprocess.run(args, capture_output=True, text=True, check=True)
    rows = []
    for line in p.stdout.splitlines()[1:]:
        _, t, f0, *_ = line.split(",")
        rows.append((float(t), float(f0)))
    return rows, p.stderr.strip()


def truth_rows(path):
    rows = []
    with open(path) as f:
        for line in f:
            t, hz, s = line.split()
            rows.append((float(t), float(hz), int(s)))
    return rows


class Score:
    def __init__(self):
        self.c = collections.Counter()
        self.top = []

    def add(self, other):
        self.c.update(other.c)
        self.top += other.top

    def pct(self, a, b):
        return 100.0 * self.c[a] / self.c[b] if self.c[b] else float("nan")

    def line(self):
        c = self.c
        oa = 100.0 * (c["hit"] + c["silent_ok"]) / c["judged"] if c["judged"] else float("nan")
        top = max(self.top, key=abs) if self.top else float("nan")
        return "%6.2f %6.2f %6.2f %6.2f %6.2f %6.2f %6.2f %6.2f" % (
            oa, self.pct("hit", "voiced"), self.pct("recalled", "voiced"),
            self.pct("false_alarm", "silent"), self.pct("gross", "both"), self.pct("octave", "both"),
            top, self.pct("release_voiced", "release"))


def score_file(track, truth):
    s = Score()
    # the tracker's frame f at time t covers t .. t + 20 ms or so; the truth's row at t is the
    # level over t .. t + 20 ms: compare each truth row with the frame nearest its time
    by_time = {round(t, 2): f0 for t, f0 in track}
    top_hz = max((hz for _, hz, st in truth if hz > 0), default=0)
    top_cents = []
    for t, hz, st in truth:
        f0 = by_time.get(round(t, 2))
        if f0 is None or st < 0:
            continue
        if st == 2:
            s.c["release"] += 1
            if f0 > 0:
                s.c["release_voiced"] += 1
            continue
        s.c["judged"] += 1
        if st == 0:
            s.c["silent"] += 1
            if f0 > 0:
                s.c["false_alarm"] += 1
            else:
                s.c["silent_ok"] += 1
            continue
        s.c["voiced"] += 1
        if f0 <= 0:
            continue
        s.c["recalled"] += 1
        s.c["both"] += 1
        cents = 1200 * math.log2(f0 / hz)
        if abs(cents) <= 50:
            s.c["hit"] += 1
        if abs(f0 / hz - 1) > 0.2:
            s.c["gross"] += 1
        if min(abs(cents - 1200), abs(cents + 1200)) <= 50:
            s.c["octave"] += 1
        if abs(hz - top_hz) < 0.01:
            top_cents.append(cents)
    if top_cents:
        top_cents.sort()
        s.top.append(top_cents[len(top_cents) // 2] / 100)
    return s


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("material")
    ap.add_argument("--cli", default=os.path.join(os.path.dirname(__file__), "../../build/src/cli/tavlenor-cli"))
    ap.add_argument("--limits", nargs=2)
    ap.add_argument("--only", default="")
    ap.add_argument("--files", action="store_true", help="a row per file too")
    a = ap.parse_args()
    groups = collections.defaultdict(Score)
    header = "%-44s %6s %6s %6s %6s %6s %6s %6s %6s" % ("", "OA", "RPA", "VR", "VFA", "GE", "OCT",
                                                      "TOP", "REL")
    if a.files:
        print(header)
    for wav in sorted(glob.glob(os.path.join(a.material, "*.wav"))):
        name = os.path.basename(wav)[:-4]
        if a.only not in name:
            continue
        track, said = tracked(a.cli, wav, a.limits)
        s = score_file(track, truth_rows(wav[:-4] + ".truth"))
        if a.files:
            print("%-44s %s  %s" % (name, s.line(), said.split(";")[0].replace("tavlenor-cli: ", "")))
        source, voice, rate, room, *held = name.split("-")
        part = "held-out" if held else "tuned-on"
        for key in (part, part + " " + source, part + " " + room, part + " " + rate,
                    part + " " + voice, "all"):
            groups[key].add(s)
    print(header)
    for key in sorted(groups):
        print("%-44s %s" % (key, groups[key].line()))


if __name__ == "__main__":
    sys.exit(main())
