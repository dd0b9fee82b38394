#!/usr/bin/env python3
"""The bundled example through tavlenor-cli into a UTAU sequence, a Standard MIDI File with
lyrics and a MusicXML score (plain and compressed), read back by readers of their own (this
file, sequence_readers.py and mido), not by the program's code:

- the UST's notes, lengths and lyrics are those of the MIDI file at the same tempo, and its pitch
  points follow every voiced frame of the project's F0 within 5 cents;
- the MIDI file's lyric events carry the kana, one before each note;
- the compressed score holds the plain one, and both have the seven notes with their lyrics;
- on a grid (--grid) the VSQ's and the MIDI file's notes are the UST's on that grid, tick for
  tick, whether exported from the project or converted from the recording.

usage: read_sequences.py CLI DEMO.wav DEMO-kana.txt DIR
Exits 77 (skipped) when mido is not installed."""

import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

from sequence_readers import (EXAMPLE_KEYS, EXAMPLE_LYRICS, Project, cents_above, check,
                              convert_example, read_mxl, read_ust, score_notes, ust_notes)

try:
    import mido
except ImportError:
    print("skipped: the Python package mido is not installed")
    sys.exit(77)

# The VSQ reader of the exporters' own check (tests/io).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "io"))
from read_exports import read_vsq, sections  # noqa: E402

TEMPO = 120
TOLERANCE_CENTS = 5


def midi_notes(path):
    """(key, start, end) of every note, the lyric events' ticks and texts, and the tempo."""
    song = mido.MidiFile(path)
    check(song.ticks_per_beat == 480, "480 ticks per quarter note")
    tick = 0
    starts = {}
    notes = []
    lyrics = []
    tempo = None
    for message in song.tracks[0]:
        tick += message.time
        if message.type == "set_tempo":
            tempo = message.tempo
        elif message.type == "lyrics":
            lyrics.append((tick, message.text.encode("latin-1").decode("cp932")))
        elif message.type == "note_on" and message.velocity > 0:
            starts[message.note] = tick
            if lyrics:
                check(lyrics[-1][0] == tick, "the lyric comes at its note's tick")
        elif message.type in ("note_off", "note_on"):
            notes.append((message.note, starts.pop(message.note), tick))
    return notes, lyrics, tempo


def check_pitch_points(project, notes):
    """Every voiced frame of each syllable is within the tolerance of the note's pitch curve."""
    interval = project.frame_seconds()
    ms_per_tick = 60000.0 / (TEMPO * 480)
    checked = 0
    worst = 0.0
    for note, (start, end, _) in zip(notes, project.syllables):
        check(note.points is not None, "a sung note has pitch points")
        for frame in range(start, end):
            hz = project.f0[frame]
            if hz <= 1:
                continue
            ms = frame * interval * 1000 - note.position * ms_per_tick
            off = abs(note.cents_at(ms) - cents_above(hz, note.key))
            worst = max(worst, off)
            checked += 1
    check(checked > 300, "the voiced frames were checked (%d)" % checked)
    check(worst <= TOLERANCE_CENTS, "the curve is %.2f cents off a frame" % worst)
    print("UST pitch points: %d voiced frames within %.2f cents" % (checked, worst))


def vsq_notes(path):
    """(key, start, end) of every note of a VSQ file, from the end of its four pre-measures."""
    found = sections(read_vsq(path, 60000000 // TEMPO))
    notes = []
    for line in found["[EventList]"][1:-1]:
        tick, name = line.split("=")
        fields = dict(field.split("=", 1) for field in found["[%s]" % name])
        start = int(tick) - 7680
        notes.append((int(fields["Note#"]), start, start + int(fields["Length"])))
    return notes


def check_sequences_on_grids(cli, wave_file, kana, project_path, folder):
    """The VSQ and the MIDI file on a grid hold the UST's notes on it."""
    for grid, step in (("1/16", 120), ("1/8t", 160)):
        name = os.path.join(folder, "grid-" + grid.replace("/", "-"))
        for command, extension in (("export-ust", ".ust"), ("export-smf", ".mid"),
                                   ("export-vsq", ".vsq")):
            subprocess.run([cli, command, project_path, name + extension, "--grid", grid],
                           check=True)
        _, notes = ust_notes(read_ust(name + ".ust"))
        ust = [(n.key, n.position, n.position + n.length) for n in notes]
        check(all(start % step == 0 and end % step == 0 for _, start, end in ust),
              "UST notes on the grid %s: %s" % (grid, ust))
        midi, _, _ = midi_notes(name + ".mid")
        check(midi == ust, "MIDI notes on %s %s against the UST's %s" % (grid, midi, ust))
        vsq = vsq_notes(name + ".vsq")
        check(vsq == ust, "VSQ notes on %s %s against the UST's" % (grid, vsq))
        converted = name + "-converted.vsq"
        subprocess.run([cli, "convert", wave_file, "--lyrics", kana, "-o", converted, "--tempo",
                        str(TEMPO), "--grid", grid], check=True, capture_output=True)
        with open(converted, "rb") as a, open(name + ".vsq", "rb") as b:
            check(a.read() == b.read(), "convert writes the VSQ on %s" % grid)
    print("VSQ and MIDI notes on grids: the UST's")


def main():
    cli, wave_file, kana, folder = sys.argv[1:5]
    os.makedirs(folder, exist_ok=True)
    project_path, score_path = convert_example(cli, wave_file, kana, folder, TEMPO)
    paths = {name: os.path.join(folder, name) for name in ("demo.ust", "demo.mid", "demo.mxl")}
    subprocess.run([cli, "export-ust", project_path, paths["demo.ust"]], check=True)
    subprocess.run([cli, "export-smf", project_path, paths["demo.mid"], "--lyrics-in-smf"],
                   check=True)
    subprocess.run([cli, "export-musicxml", project_path, paths["demo.mxl"]], check=True)

    project = Project(project_path)
    check(project.tempo == TEMPO, "the project keeps the tempo")
    check("".join(lyric for _, _, lyric in project.syllables) == EXAMPLE_LYRICS, "the syllables")

    tempo, notes = ust_notes(read_ust(paths["demo.ust"]))
    midi, lyrics, midi_tempo = midi_notes(paths["demo.mid"])
    check(tempo == TEMPO and midi_tempo == 500000, "both at 120 beats per minute")
    check([n.key for n in notes] == EXAMPLE_KEYS, "UST keys %s" % [n.key for n in notes])
    check("".join(n.lyric for n in notes) == EXAMPLE_LYRICS, "UST lyrics")
    check([(n.key, n.position, n.position + n.length) for n in notes] == midi,
          "UST notes %s against MIDI %s" %
          ([(n.key, n.position, n.position + n.length) for n in notes], midi))
    check([text for _, text in lyrics] == list(EXAMPLE_LYRICS), "MIDI lyrics %s" % lyrics)
    check([tick for tick, _ in lyrics] == [start for _, start, _ in midi], "lyrics at the notes")
    check_pitch_points(project, notes)

    with open(score_path, "rb") as f:
        plain = f.read()
    check(read_mxl(paths["demo.mxl"]) == plain, "the compressed score holds the plain one")
    score = score_notes(ElementTree.fromstring(plain))
    check([n[0] for n in score] == EXAMPLE_KEYS, "score keys %s" % score)
    check("".join(n[3] for n in score) == EXAMPLE_LYRICS, "score lyrics")
    check_sequences_on_grids(cli, wave_file, kana, project_path, folder)
    print("UST, MIDI lyrics and MusicXML read back: %d notes" % len(notes))


if __name__ == "__main__":
    main()
