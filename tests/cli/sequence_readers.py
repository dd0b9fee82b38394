"""Readers of Tavlenor's files written for the tests, independently of the program's code: the
project file (.tvl), the UTAU sequence (.ust), the MusicXML score (plain and .mxl) and the sung
example that the checks start from."""

import math
import os
import struct
import subprocess
import wave
import xml.etree.ElementTree as ElementTree
import zipfile


def check(condition, what):
    if not condition:
        raise AssertionError(what)


# ---------------------------------------------------------------------------------------------
# The project file.

class Project:
    """Frame period, F0 track and syllables of a .tvl file, and its tempo byte."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        check(data[:8] == b"tvl00.01", "a project file")
        self.tempo = data[9] if data[9] >= 20 else 150
        self.wave_path = data[10:266].split(b"\0", 1)[0].decode()
        self.frame_period, = struct.unpack_from("<f", data, 278)
        frames, = struct.unpack_from("<i", data, 282)
        self.f0 = [struct.unpack_from("<f", data, 286 + 8 * i)[0] for i in range(frames)]
        at = 286 + 8 * frames
        count, = struct.unpack_from("<i", data, at)
        self.syllables = []
        for i in range(count):
            start, end = struct.unpack_from("<ii", data, at + 4 + 18 * i)
            lyric = data[at + 12 + 18 * i:at + 22 + 18 * i].split(b"\0", 1)[0].decode("cp932")
            self.syllables.append((start, end, lyric))
        self.syllables.sort()

    def frame_seconds(self):
        """The frame interval: the frame period in whole samples of the recording's rate."""
        with wave.open(self.wave_path, "rb") as w:
            rate = w.getframerate()
        return round(self.frame_period * rate) / rate


# ---------------------------------------------------------------------------------------------
# The UTAU sequence.

def read_ust(path):
    """The sections of a .ust file in order: (name, {key: value}), the text decoded as
    Shift-JIS (code page 932). Every line ends with CR LF."""
    with open(path, "rb") as f:
        raw = f.read()
    check(raw.endswith(b"\r\n") and b"\n" not in raw.replace(b"\r\n", b""),
          "every line ends with CR LF")
    sections = []
    for line in raw.decode("cp932").split("\r\n")[:-1]:
        if line.startswith("[#"):
            sections.append((line, {}))
        elif "=" in line:
            key, value = line.split("=", 1)
            sections[-1][1][key] = value
        else:
            sections[-1][1].setdefault("", []).append(line)
    return sections


class UstNote:
    def __init__(self, position, fields):
        self.position = position
        self.length = int(fields["Length"])
        self.lyric = fields["Lyric"]
        self.key = int(fields["NoteNum"])
        self.points = None
        if "PBS" in fields:
            x, y = fields["PBS"].split(";")
            widths = [float(w) for w in fields["PBW"].split(",")]
            heights = [float(h) for h in fields["PBY"].split(",")]
            shapes = fields["PBM"].split(",")
            check(len(widths) == len(heights) == len(shapes), "as many widths, heights, shapes")
            check(all(w > 0 for w in widths), "points in time order")
            check(all(s == "s" for s in shapes), "straight lines between the points")
            self.points = [(float(x), float(y))]
            for w, h in zip(widths, heights):
                self.points.append((self.points[-1][0] + w, h))

    def cents_at(self, ms):
        """The pitch curve at `ms` from the note's start, in cents above the note: straight lines
        between the points, which are in tens of cents."""
        p = self.points
        check(p[0][0] <= ms <= p[-1][0], "%.2f ms lies within the points" % ms)
        for (x0, y0), (x1, y1) in zip(p, p[1:]):
            if x0 <= ms <= x1:
                return 10 * (y0 + (y1 - y0) * (ms - x0) / (x1 - x0))
        return 10 * p[-1][1]


def ust_notes(sections):
    """The notes of a .ust (rests left out) with their positions in ticks, and its tempo."""
    check([name for name, _ in sections[:2]] == ["[#VERSION]", "[#SETTING]"], "the head")
    check(sections[-1][0] == "[#TRACKEND]", "the end")
    tempo = float(sections[1][1]["Tempo"])
    notes = []
    position = 0
    for number, (name, fields) in enumerate(sections[2:-1]):
        check(name == "[#%04d]" % number, "sections numbered in order: %s" % name)
        check(int(fields["Length"]) > 0, "a note or rest lasts")
        if fields["Lyric"] != "R":
            notes.append(UstNote(position, fields))
        position += int(fields["Length"])
    return tempo, notes


# ---------------------------------------------------------------------------------------------
# The MusicXML score.

def score_notes(root):
    """The sounding notes of a partwise score: (MIDI key, start, length in divisions, lyric),
    tied notes joined."""
    steps = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
    notes = []
    position = 0
    for measure in root.find("part").findall("measure"):
        for note in measure.findall("note"):
            duration = int(note.find("duration").text)
            pitch = note.find("pitch")
            if pitch is not None:
                key = (12 * (int(pitch.find("octave").text) + 1) + steps[pitch.find("step").text] +
                       int(pitch.findtext("alter", "0")))
                ties = [t.get("type") for t in note.findall("tie")]
                if "stop" in ties:
                    check(notes and notes[-1][0] == key, "a tie joins notes of one key")
                    notes[-1][2] += duration
                else:
                    text = note.find("lyric/text")
                    notes.append([key, position, duration, text.text if text is not None else ""])
            position += duration
    return notes


def read_mxl(path):
    """The score inside a compressed MusicXML file, checking the archive's layout."""
    with zipfile.ZipFile(path) as archive:
        first = archive.infolist()[0]
        check(first.filename == "mimetype" and first.compress_type == zipfile.ZIP_STORED,
              "the mimetype entry comes first, stored")
        check(archive.read("mimetype") == b"application/vnd.recordare.musicxml", "mimetype")
        container = ElementTree.fromstring(archive.read("META-INF/container.xml"))
        rootfile = container.find("rootfiles/rootfile").get("full-path")
        return archive.read(rootfile)


# ---------------------------------------------------------------------------------------------
# The example.

EXAMPLE_KEYS = [60, 62, 64, 65, 64, 62, 60]
EXAMPLE_LYRICS = "かえるのうたが"


def cents_above(hz, key):
    return 1200 * math.log2(hz / 440.0) + 100 * (69 - key)


def convert_example(cli, wave_file, kana, folder, tempo):
    """The bundled example through `tavlenor-cli convert` into a project and a MusicXML score."""
    project = os.path.join(folder, "demo.tvl")
    score = os.path.join(folder, "demo.musicxml")
    subprocess.run([cli, "convert", wave_file, "--lyrics", kana, "-o", score, "-p", project,
                    "--tempo", str(tempo)], check=True, capture_output=True)
    return project, score
