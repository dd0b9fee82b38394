#!/usr/bin/python3
"""The tempo estimate on sung material made by tools nobody here tuned: tunes of quarter, eighth,
half and dotted notes at known tempos, rendered by fluidsynth's General MIDI vocal programs and by
espeak-ng's Japanese voice (make_material.py's renderers), each starting at a random point of a
beat and sung a little off the beat (up to 25 ms). Each goes through tavlenor-cli analyze --auto,
segment and tempo; the estimate counts as right within 1 beat per minute of the tempo, as an
octave when it is within 1 of double or half the tempo (a reading of the same notes), otherwise
as wrong. Prints one line per rendition and the totals with the confidences.

Usage: bench/auto/tempo_bench.py CLI [--quick]
Needs what make_material.py needs (fluidsynth, fluid-soundfont-gm, espeak-ng, sox, python3-mido,
python3-numpy, python3-scipy).
"""

import os
import random
import re
import subprocess
import sys
import tempfile

import numpy as np
import scipy.io.wavfile as wavfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_material  # noqa: E402

TEMPOS = [66, 78, 92, 104, 116, 128, 140, 156, 172]
SOURCES = ["choir", "oohs", "synthvox", "espeak"]
RHYTHMS = [[1, 1, 0.5, 0.5, 1], [0.5, 0.5, 0.5, 0.5, 2], [1.5, 0.5, 1, 1], [1, 0.5, 0.5, 2],
           [2, 1, 1], [0.5, 0.5, 1, 0.5, 0.5, 1]]
RATE = 22050


def tune(tempo, rng):
    """About 16 s of notes (start, end, MIDI key) in phrases with rests, keys in an alto's range."""
    beat = 60.0 / tempo
    t = rng.uniform(0.3, 0.3 + beat)
    key = 65
    notes = []
    while t < 16:
        for length in rng.choice(RHYTHMS):
            key = max(55, min(76, key + rng.choice([-3, -2, -1, 0, 1, 2, 3])))
            off = rng.uniform(-0.025, 0.025)
            notes.append((t + off, t + length * beat * 0.9, key))
            t += length * beat
        t += rng.choice([1, 2]) * beat  # a rest between phrases
    return notes, t + 1


def render(source, notes, duration, tmp, rng):
    if source == "espeak":
        x, _ = make_material.render_espeak(notes, RATE, duration, tmp, rng)
    else:
        program = make_material.PROGRAMS[source][0]
        x, _ = make_material.render_fluidsynth(notes, program, RATE, duration, tmp)
    return x


def estimate(cli, wave_file, tmp):
    project = os.path.join(tmp, "p.tvl")
    subprocess.run([cli, "analyze", wave_file, "--auto", "-o", project], check=True,
                   capture_output=True)
    subprocess.run([cli, "segment", project, "-o", project], check=True, capture_output=True)
    out = subprocess.run([cli, "tempo", project], check=True, capture_output=True, text=True)
    match = re.search(r"estimate: (\d+) \(confidence ([\d.]+)\)", out.stdout)
    return (int(match.group(1)), float(match.group(2))) if match else (None, 0.0)


def verdict(found, tempo):
    if found is None:
        return "none"
    if abs(found - tempo) <= 1:
        return "right"
    if abs(found - 2 * tempo) <= 1 or abs(2 * found - tempo) <= 2:
        return "octave"
    return "wrong"


def main():
    cli = sys.argv[1]
    quick = "--quick" in sys.argv
    tempos = TEMPOS[::3] if quick else TEMPOS
    rng = random.Random(28)
    counts = {}
    confidences = {}
    with tempfile.TemporaryDirectory() as tmp:
        for tempo in tempos:
            for source in SOURCES:
                notes, duration = tune(tempo, rng)
                x = render(source, notes, duration, tmp, rng)
                wave_file = os.path.join(tmp, "sung.wav")
                peak = max(np.max(np.abs(x)), 1e-9)
                wavfile.write(wave_file, RATE, (x / peak * 20000).astype(np.int16))
                found, confidence = estimate(cli, wave_file, tmp)
                v = verdict(found, tempo)
                counts[v] = counts.get(v, 0) + 1
                confidences.setdefault(v, []).append(confidence)
                print("%3d BPM %-9s %d notes: estimate %s (confidence %.2f) %s" %
                      (tempo, source, len(notes), found, confidence, v))
    total = sum(counts.values())
    print("over %d renditions:" % total)
    for v in ("right", "octave", "wrong", "none"):
        if v in counts:
            c = confidences[v]
            print("  %-6s %2d  confidence %.2f..%.2f, median %.2f" %
                  (v, counts[v], min(c), max(c), sorted(c)[len(c) // 2]))


if __name__ == "__main__":
    main()
