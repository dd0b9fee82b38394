#!/usr/bin/env python3
"""Reads the exported sample VSQ and SMF files with mido, a MIDI reader of its own, and checks
their tracks, events and metadata text; and a song with vibratos exported as sung and on grids:
the notes lie on the grid at the song's tempo, the same in both files, and every curve follows
its note (each frame's value where the frame's place in its note, or in the gap between two
notes, lands on the grid), each tick once.

usage: read_exports.py SAMPLE_WRITER DIR
Exits 77 (skipped) when mido is not installed."""

import os
import re
import subprocess
import sys
from fractions import Fraction

try:
    import mido
except ImportError:
    print("skipped: the Python package mido is not installed")
    sys.exit(77)


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def absolute(track):
    tick = 0
    for message in track:
        tick += message.time
        yield tick, message


def read_vsq(path, tempo=400000):
    song = mido.MidiFile(path)
    check(song.type == 1 and len(song.tracks) == 2, "format 1 with two tracks")
    check(song.ticks_per_beat == 480, "480 ticks per quarter note")

    master = list(song.tracks[0])
    check([m.type for m in master] == ["track_name", "set_tempo", "time_signature", "end_of_track"],
          "master track events: %s" % master)
    check(master[0].name == "Master Track", "master track name")
    check(master[1].tempo == tempo, "tempo")
    signature = master[2]
    check((signature.numerator, signature.denominator, signature.clocks_per_click,
           signature.notated_32nd_notes_per_beat) == (4, 4, 24, 8), "time signature 4/4")

    voice = list(song.tracks[1])
    check(voice[0].type == "track_name" and voice[0].name == "Voice1", "voice track name")
    check(voice[-1].type == "end_of_track", "voice track ends")
    pieces = voice[1:-1]
    check(pieces and all(m.type == "text" and m.time == 0 for m in pieces), "only text events")
    text = b""
    for number, piece in enumerate(pieces):
        raw = piece.text.encode("latin-1")  # mido decodes meta text as latin-1: the bytes come back
        check(raw.startswith(b"DM:%04d:" % number), "piece %d numbered" % number)
        check(len(raw) == 127 or piece is pieces[-1], "every piece but the last has 119 bytes")
        text += raw[8:]
    check(text.endswith(b"\n") and b"\r" not in text, "lines end with a single line feed")
    return text.decode("cp932").split("\n")[:-1]


def sections(lines):
    result = {}
    current = None
    for line in lines:
        if line.startswith("["):
            current = line
            check(current not in result, "section %s once" % current)
            result[current] = []
        else:
            result[current].append(line)
    return result


def lyric_fields(line):
    """The fields of an L0= lyric line, split at the commas outside double quotes."""
    check(line.startswith("L0="), "a lyric line: %s" % line)
    fields, field, quoted = [], "", False
    for c in line[3:]:
        if c == '"':
            quoted = not quoted
        if c == "," and not quoted:
            fields.append(field)
            field = ""
        else:
            field += c
    fields.append(field)
    return fields


def phrase_as_read(field, empty_quotes_as):
    """A lyric field as VSQ readers take it. They differ on an empty quoted lyric: some read
    nothing, others the default "a"."""
    if len(field) >= 2 and field[0] == '"' and field[-1] == '"':
        inner = field[1:-1].replace('""', '"')
        return inner if inner else empty_quotes_as
    return field


def check_lyric(line, phrase, phoneme):
    fields = lyric_fields(line)
    for empty in ("", "a"):
        check(phrase_as_read(fields[0], empty) == phrase, "lyric %s read as %s" % (line, phrase))
    check(phrase_as_read(fields[1], "") == phoneme, "phoneme of %s" % line)


def curve_points(found, name):
    """The (tick, value) points of a curve list of the VSQ text, each tick once, in time order."""
    pairs = [tuple(int(v) for v in line.split("=")) for line in found[name]]
    ticks = [t for t, _ in pairs]
    check(ticks == sorted(ticks) and len(set(ticks)) == len(ticks), name + " in time order")
    return pairs


def check_vsq(lines):
    found = sections(lines)
    check(list(found)[:4] == ["[Common]", "[Master]", "[Mixer]", "[EventList]"], "section order")
    check(list(found)[-3:] == ["[PitchBendBPList]", "[PitchBendSensBPList]", "[DynamicsBPList]"],
          "curve sections last")
    check(found["[EventList]"] == ["0=ID#0000", "8880=ID#0001", "9480=ID#0002", "10080=ID#0003",
                                   "10320=ID#0004", "10800=ID#0005", "12480=EOS"], "event list")
    first = found["[ID#0001]"]
    check("Type=Anote" in first and "Length=600" in first and "Note#=57" in first, "first note")
    check("LyricHandle=h#0001" in first, "first lyric handle")
    check(found["[h#0001]"] == ['L0="か","k a",1.000000,64,0,0'], "lyric of か")
    check(found["[h#0002]"] == ['L0="きゃ","k\' a",1.000000,64,0,0'], "lyric of きゃ")
    check(found["[h#0003]"] == ['L0="ん","n",1.000000,64,0'], "lyric of ん")
    check(found["[h#0004]"] == ['L0="かな","a",1.000000,0,0'], "lyric not in the table")
    check(found["[h#0005]"] == ['L0="あ","a",1.000000,0,0'], "lyric of あ")
    for handle, phrase, phoneme in (("[h#0001]", "か", "k a"), ("[h#0004]", "かな", "a")):
        check_lyric(found[handle][0], phrase, phoneme)
    # The unvoiced ん takes the note before it.
    check("Note#=%s" % found["[ID#0002]"][2].split("=")[1] in found["[ID#0003]"], "replaced note")

    def points(name):
        return curve_points(found, name)

    bend = points("[PitchBendBPList]")
    check(all(-8192 <= v <= 8191 for _, v in bend), "bend values in range")
    check((9420, 8191) in bend, "the rounded +8192 is written as 8191")
    sensitivity = points("[PitchBendSensBPList]")
    check([t for t, _ in sensitivity] == [7680, 9480, 10080, 10320, 10800], "one per segment")
    # ん and あ are unvoiced and take the notes before them (58 and 45, below 50): negative.
    check(sensitivity[2] == (10080, 0) and sensitivity[4] == (10800, 0),
          "a negative sensitivity is written as 0")
    check(all(v >= 0 for _, v in sensitivity), "sensitivities not negative")
    dynamics = points("[DynamicsBPList]")
    check(all(0 <= v <= 100 for _, v in dynamics), "dynamics 0..100")
    check(dynamics[0] == (7680, 40), "dynamics of the first frame: trunc(20 * 100 / 49)")



def check_unwritten_lyric(lines):
    # A syllable without a lyric is sung as あ, whichever way a reader takes empty quotes.
    found = sections(lines)
    check_lyric(found["[h#0001]"][0], "あ", "a")

def check_smf(path):
    song = mido.MidiFile(path)  # refuses data bytes of 0x80 or more
    check(song.type == 0 and len(song.tracks) == 1, "format 0 with one track")
    check(song.ticks_per_beat == 480, "480 ticks per quarter note")
    events = list(absolute(song.tracks[0]))
    check(events[0][1].type == "set_tempo" and events[0][1].tempo == 400000, "tempo first")
    check(events[-1][1].type == "end_of_track", "end of track last")
    channel = [(t, m) for t, m in events if not m.is_meta]
    check(all(m.channel == 0 for _, m in channel), "everything on channel 1")
    notes = [(t, m.type, m.note, m.velocity) for t, m in channel if m.type in ("note_on", "note_off")]
    check(notes[:2] == [(1200, "note_on", 57, 64), (1800, "note_off", 57, 64)], "first note")
    check(len(notes) == 10, "five notes")
    starts = [t for t, kind, _, _ in notes if kind == "note_on"]
    check(starts == [1200, 1800, 2400, 2640, 3120], "note starts")
    bends = [(t, m.pitch) for t, m in channel if m.type == "pitchwheel"]
    check((1740, 8191) in bends, "the rounded +8192 is the largest 14-bit value")
    controls = [(t, m.control, m.value) for t, m in channel if m.type == "control_change"]
    rpn = [(t, c, v) for t, c, v in controls if c in (101, 100, 6)]
    check(len(rpn) == 15, "a sensitivity setting per segment")
    check([v for _, c, v in rpn if c == 6] == [1, 2, 0, 1, 0], "sensitivities")
    check(all(0 <= v <= 100 for _, c, v in controls if c == 11), "expression 0..100")


# The song with vibratos: 120 beats per minute, 10 ms frames, so a frame's tick where it was sung
# is frame x 8 x 120 / 100 = 9.6 frame, to the nearest tick.
SONG_TEMPO = 120
SONG_MICROSECONDS = 500000
GRID_STEPS = {"1-16": 120, "1-8t": 160}
PRE_MEASURES = 7680


def nearest(x):
    """A Fraction to the nearest integer, halves up (every value here is 0 or more)."""
    return int((x + Fraction(1, 2)) // 1)


def sung_tick(frame):
    return nearest(Fraction(frame * 8 * SONG_TEMPO, 100))


def sung_frame(tick):
    frame = nearest(Fraction(tick * 100, 8 * SONG_TEMPO))
    check(sung_tick(frame) == tick, "tick %d is a frame's" % tick)
    return frame


def step_value(points, tick):
    """The value a curve holds at `tick`: that of its last point at or before it."""
    value = None
    for t, v in points:
        if t > tick:
            break
        value = v
    check(value is not None, "a curve point at or before tick %d" % tick)
    return value


def frame_map(sung_notes, grid_notes):
    """Where a frame lands on the grid: each note's sung frames spread over its span on the grid
    and each gap's over the gap between the spans, in proportion; before the first note from 0,
    after the last one at the same distance from its end."""
    knots = []
    for (start, end), (grid_start, grid_end) in zip(sung_notes, grid_notes):
        for tick, grid_tick in ((start, grid_start), (end, grid_end)):
            knots.append((sung_frame(tick), grid_tick))
    if knots[0][0] > 0:
        knots.insert(0, (0, 0))

    def at(frame):
        last_frame, last_tick = knots[-1]
        if frame >= last_frame:
            return last_tick + sung_tick(frame) - sung_tick(last_frame)
        for (a, ta), (b, tb) in zip(knots, knots[1:]):
            if a <= frame < b:
                return ta + nearest(Fraction((frame - a) * (tb - ta), b - a))
        return knots[0][1]
    return at


def check_curve_follows(sung, moved, at, frames, name):
    """Every frame's value of a curve lies where the frame landed (unless the next frame landed on
    the same tick and took its place)."""
    for frame in range(frames):
        if frame + 1 < frames and at(frame + 1) == at(frame):
            continue
        check(step_value(moved, at(frame)) == step_value(sung, sung_tick(frame)),
              "%s of frame %d at tick %d" % (name, frame, at(frame)))


def extremes(points, start, end):
    """The fractions of the span start..end at which a curve has its peaks and troughs."""
    inside = [(t, v) for t, v in points if start <= t < end]
    return [(Fraction(t - start, end - start), v > before)
            for (_, before), (t, v), (_, after) in zip(inside, inside[1:], inside[2:])
            if (v > before) == (v > after)]


def check_vibratos_keep_their_shape(sung, moved, sung_notes, grid_notes, name):
    """A vibrato squeezed or stretched with its note: the same peaks and troughs, at the same
    places within the note (to a tick of either)."""
    for index in (0, 5):
        (start, end), (grid_start, grid_end) = sung_notes[index], grid_notes[index]
        before = extremes(sung, start, end)
        after = extremes(moved, grid_start, grid_end)
        check(len(before) >= 6, "%s: a vibrato in note %d" % (name, index))
        check([up for _, up in before] == [up for _, up in after],
              "%s: the vibrato of note %d keeps its peaks" % (name, index))
        near = Fraction(1, end - start) + Fraction(1, grid_end - grid_start)
        check(all(abs(a - b) <= near for (a, _), (b, _) in zip(before, after)),
              "%s: the vibrato of note %d keeps its places" % (name, index))


def vsq_song(path):
    """Notes ((start, end) from the song's start), keys and curves of a VSQ of the song."""
    found = sections(read_vsq(path, SONG_MICROSECONDS))
    events = [line.split("=") for line in found["[EventList]"]]
    notes, keys = [], []
    for tick, name in events[1:-1]:
        fields = dict(line.split("=", 1) for line in found["[%s]" % name])
        start = int(tick) - PRE_MEASURES
        notes.append((start, start + int(fields["Length"])))
        keys.append(int(fields["Note#"]))
    curves = {name: [(t - PRE_MEASURES, v) for t, v in curve_points(found, "[%s]" % name)]
              for name in ("PitchBendBPList", "PitchBendSensBPList", "DynamicsBPList")}
    return notes, keys, curves


def smf_song(path):
    """Notes, keys and curves of a Standard MIDI File of the song, each curve's ticks once."""
    song = mido.MidiFile(path)
    check(song.ticks_per_beat == 480, "480 ticks per quarter note")
    events = list(absolute(song.tracks[0]))
    check(events[0][1].type == "set_tempo" and events[0][1].tempo == SONG_MICROSECONDS,
          "the song's tempo")
    notes, keys = [], []
    curves = {"pitch bend": [], "sensitivity": [], "expression": []}
    for tick, m in events:
        if m.type == "note_on":
            start = tick
            keys.append(m.note)
        elif m.type == "note_off":
            notes.append((start, tick))
        elif m.type == "pitchwheel":
            curves["pitch bend"].append((tick, m.pitch))
        elif m.type == "control_change" and m.control in (6, 11):
            curves["sensitivity" if m.control == 6 else "expression"].append((tick, m.value))
    for name, points in curves.items():
        ticks = [t for t, _ in points]
        check(len(set(ticks)) == len(ticks), "%s: each tick once" % name)
    return notes, keys, curves


def check_song_on_grids(directory):
    sung = {"vsq": vsq_song(os.path.join(directory, "song.vsq")),
            "mid": smf_song(os.path.join(directory, "song.mid"))}
    check(sung["vsq"][0] == sung["mid"][0] == [(sung_tick(a), sung_tick(b)) for a, b in
                                                (((37, 93), (93, 106), (110, 113), (140, 188),
                                                  (191, 200), (230, 331)))],
          "sung notes at their frames' ticks")
    frames = 331  # the curves end with the last note
    for grid, step in GRID_STEPS.items():
        moved = {"vsq": vsq_song(os.path.join(directory, "song-%s.vsq" % grid)),
                 "mid": smf_song(os.path.join(directory, "song-%s.mid" % grid))}
        grid_notes = moved["vsq"][0]
        check(moved["mid"][0] == grid_notes, "%s: the same notes in both files" % grid)
        check(all(a % step == 0 and b % step == 0 and b - a >= step for a, b in grid_notes),
              "%s: notes on the grid %s" % (grid, grid_notes))
        sung_notes = sung["vsq"][0]
        lengths = [(b - a, d - c) for (a, b), (c, d) in zip(sung_notes, grid_notes)]
        check(any(s > g for s, g in lengths) and any(s < g for s, g in lengths),
              "%s: notes squeezed and stretched" % grid)
        gaps = [(c - b, grid_notes[i + 1][0] - grid_notes[i][1])
                for i, ((_, b), (c, _)) in enumerate(zip(sung_notes, sung_notes[1:]))]
        check(any(s > 0 and g == 0 for s, g in gaps), "%s: a gap that closes" % grid)
        at = frame_map(sung_notes, grid_notes)
        for kind in ("vsq", "mid"):
            _, sung_keys, sung_curves = sung[kind]
            _, keys, curves = moved[kind]
            check(keys == sung_keys, "%s %s: the sung keys" % (grid, kind))
            for name, points in curves.items():
                if name in ("PitchBendSensBPList", "sensitivity"):
                    # One per segment: at the start, then where each note but the last ends.
                    starts = [at(0)] + [b for _, b in grid_notes[:-1]]
                    check([t for t, _ in points] == starts, "%s %s: %s" % (grid, kind, name))
                    check([v for _, v in points] == [v for _, v in sung_curves[name]],
                          "%s %s: the sung sensitivities" % (grid, kind))
                else:
                    check_curve_follows(sung_curves[name], points, at, frames,
                                        "%s %s %s" % (grid, kind, name))
            bends = curves["PitchBendBPList" if kind == "vsq" else "pitch bend"]
            sung_bends = sung_curves["PitchBendBPList" if kind == "vsq" else "pitch bend"]
            check_vibratos_keep_their_shape(sung_bends, bends, sung_notes, grid_notes,
                                            "%s %s" % (grid, kind))


def main():
    writer, directory = sys.argv[1], sys.argv[2]
    os.makedirs(directory, exist_ok=True)
    subprocess.run([writer, directory], check=True)
    check_vsq(read_vsq(os.path.join(directory, "sample.vsq")))
    check_unwritten_lyric(read_vsq(os.path.join(directory, "no-lyric.vsq")))
    check_smf(os.path.join(directory, "sample.mid"))
    check_song_on_grids(directory)
    print("2 passed, 0 failed")


if __name__ == "__main__":
    main()
