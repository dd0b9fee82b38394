#!/usr/bin/env python3
"""Reads the exported sample VSQ and SMF files with mido, a MIDI reader of its own, and checks
their tracks, events and metadata text.

usage: read_exports.py SAMPLE_WRITER DIR
Exits 77 (skipped) when mido is not installed."""

import os
import re
import subprocess
import sys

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


def read_vsq(path):
    song = mido.MidiFile(path)
    check(song.type == 1 and len(song.tracks) == 2, "format 1 with two tracks")
    check(song.ticks_per_beat == 480, "480 ticks per quarter note")

    master = list(song.tracks[0])
    check([m.type for m in master] == ["track_name", "set_tempo", "time_signature", "end_of_track"],
          "master track events: %s" % master)
    check(master[0].name == "Master Track", "master track name")
    check(master[1].tempo == 400000, "tempo")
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
        pairs = [tuple(int(v) for v in line.split("=")) for line in found[name]]
        ticks = [t for t, _ in pairs]
        check(ticks == sorted(ticks) and len(set(ticks)) == len(ticks), name + " in time order")
        return pairs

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


def main():
    writer, directory = sys.argv[1], sys.argv[2]
    os.makedirs(directory, exist_ok=True)
    subprocess.run([writer, directory], check=True)
    check_vsq(read_vsq(os.path.join(directory, "sample.vsq")))
    check_unwritten_lyric(read_vsq(os.path.join(directory, "no-lyric.vsq")))
    check_smf(os.path.join(directory, "sample.mid"))
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
