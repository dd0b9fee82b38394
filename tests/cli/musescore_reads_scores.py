#!/usr/bin/env python3
"""MuseScore 3 as an independent reader of the scores: the bundled example through
`tavlenor-cli convert` into MusicXML (plain and compressed), opened by MuseScore without a
display and converted to MIDI, which mido reads; its notes are the score's (keys, starts,
lengths) at the chosen tempo, and MuseScore's own file of the score carries the lyrics.

usage: musescore_reads_scores.py CLI DEMO.wav DEMO-kana.txt DIR
Exits 77 (skipped) when mscore3 or mido is not installed."""

import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

from sequence_readers import (EXAMPLE_KEYS, EXAMPLE_LYRICS, check, convert_example,
                              score_notes)

try:
    import mido
except ImportError:
    print("skipped: the Python package mido is not installed")
    sys.exit(77)

TEMPO = 120


def musescore(source, target, home):
    """Converts `source` to `target` with MuseScore 3 on Qt's offscreen platform, its settings
    kept in a folder of the test's own."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=home, XDG_CONFIG_HOME=home,
               XDG_DATA_HOME=home, XDG_CACHE_HOME=home)
    r = subprocess.run(["mscore3", "-o", target, source], env=env, capture_output=True,
                       text=True, timeout=120)
    check(r.returncode == 0 and os.path.exists(target),
          "MuseScore converts %s: %s" % (source, r.stderr))


def played_notes(path):
    """(key, start, end) of the notes of MuseScore's MIDI file, and its first tempo."""
    song = mido.MidiFile(path)
    check(song.ticks_per_beat == 480, "480 ticks per quarter note")
    notes = []
    tempo = None
    for track in song.tracks:
        tick = 0
        starts = {}
        for message in track:
            tick += message.time
            if message.type == "set_tempo" and tempo is None:
                tempo = message.tempo
            elif message.type == "note_on" and message.velocity > 0:
                starts[message.note] = tick
            elif message.type in ("note_off", "note_on") and message.note in starts:
                notes.append((message.note, starts.pop(message.note), tick))
    return sorted(notes, key=lambda n: n[1]), tempo


def main():
    if shutil.which("mscore3") is None:
        print("skipped: MuseScore 3 (mscore3) is not installed")
        sys.exit(77)
    cli, wave_file, kana, folder = sys.argv[1:5]
    os.makedirs(folder, exist_ok=True)
    home = os.path.join(folder, "home")
    os.makedirs(home, exist_ok=True)
    _, score_path = convert_example(cli, wave_file, kana, folder, TEMPO)
    project_path = os.path.join(folder, "demo.tvl")
    compressed = os.path.join(folder, "demo.mxl")
    subprocess.run([cli, "export-musicxml", project_path, compressed], check=True)
    ours = score_notes(ElementTree.parse(score_path).getroot())

    for source in (score_path, compressed):
        midi = source + ".mid"
        musescore(source, midi, home)
        notes, tempo = played_notes(midi)
        check(tempo == 500000, "MuseScore plays %s at 120 beats per minute" % source)
        check([n[0] for n in notes] == EXAMPLE_KEYS, "MuseScore's keys %s" % notes)
        # MuseScore ends each note a tick or two early; starts are exact.
        for (key, start, end), (_, our_start, our_length, _) in zip(notes, ours):
            check(start == our_start and abs((end - start) - our_length) <= 10,
                  "note %d at %d-%d, the score's at %d+%d" % (key, start, end, our_start,
                                                              our_length))

    own = os.path.join(folder, "demo.mscx")
    musescore(score_path, own, home)
    texts = [t.text for t in ElementTree.parse(own).getroot().iter("Lyrics")
             for t in t.findall("text")]
    check("".join(texts) == EXAMPLE_LYRICS, "MuseScore's lyrics %s" % texts)
    print("MuseScore reads both scores: %d notes, lyrics %s" % (len(ours), "".join(texts)))


if __name__ == "__main__":
    main()
