#!/usr/bin/python3
"""Sung material with known notes for tavlenor_note_match, from sources this program was not
made with:

- fluidsynth's General MIDI vocal programs (Choir Aahs, Voice Oohs, Synth Voice of
  fluid-soundfont-gm), rendered from melodies written with mido: legato notes joined by pitch-bend
  portamento, scoops into notes and falls off phrase ends, vibrato, repeated pitches sung again,
  swells and dips of the level inside long notes, breaths between phrases;
- espeak-ng's Japanese voice singing one mora per note: each mora spoken by espeak-ng at a flat
  pitch, its voiced part moved to the note's pitch contour (portamento, scoops, falls, vibrato)
  and stretched to the note's length by pitch-synchronous overlap-add, the morae joined legato
  (a vowel-only mora enters without a break, a consonant keeps its own sound).

Every melody is written clean, with reverberation (RT60 0.5 to 1 s) and with white noise 20 and
10 dB below the voice. Beside each NAME.wav: NAME.notes (one sounding note per line: onset and
offset in seconds, MIDI key, the mora sung on it) and NAME.txt (the lyric, one line per phrase).
The truth is where each note sounds: for fluidsynth from the level of each MIDI note rendered on
its own (and a legato note from the start of its pitch transition; its end where the release after
the note off has fallen 6 dB), for espeak-ng from the voiced part of each mora.

  note_corpus.py OUT_DIR [--quick]
"""

import math
import os
import shutil
import subprocess
import sys
import tempfile

import mido
import numpy as np
import scipy.io.wavfile as wavfile
import scipy.signal as spsig

RATE = 22050
SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
# (name, 0-based program, lowest key, highest key)
PROGRAMS = [("choir", 52, 52, 72), ("oohs", 53, 55, 76), ("synthvoice", 54, 48, 69)]
ESPEAK_VOICES = [("espeak-m", "male", 112, 45, 62), ("espeak-f", "female", 230, 57, 74)]
# Morae the kana table sings, with whether they start with a voiceless consonant.
KANA = ("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわ"
        "がぎぐげござじずぜぞだでどばびぶべぼぱぴぷぺぽ")
VOWEL_OF = {}
for row in ["あかさたなはまやらわがざだばぱ", "いきしちにひみりぎじび ぴ", "うくすつぬふむゆるぐずぶぷ",
            "えけせてねへめれげぜでべぺ", "おこそとのほもよろごぞどぼぽ"]:
    for k in row:
        if k != " ":
            VOWEL_OF[k] = row[0]
VOWELS = "あいうえお"


def hz(key):
    return 440.0 * 2 ** ((key - 69) / 12.0)


# --- melodies ---------------------------------------------------------------------------------

def plan_melody(rng, low, high, seconds, kinds):
    """Phrases of notes: dicts with start, end (seconds, where the note's own sound starts and
    where the next one takes over or the voice stops), key, join (how it follows the note before:
    'phrase', 'legato', 'repeat', 'reattack'), and its ornaments."""
    notes = []
    t = 0.5 + rng.uniform(0, 0.3)
    key = int(rng.integers(low + 3, high - 3))
    while True:
        count = int(rng.integers(4, 10))
        if t + count * 0.55 > seconds - 0.8:
            break
        for i in range(count):
            n = {"join": "phrase", "key": key}
            if i > 0:
                r = rng.uniform()
                if r < 0.2:
                    n["join"], n["key"] = "repeat", key
                else:
                    step = int(rng.choice([-5, -4, -3, -2, -2, -1, -1, 1, 1, 2, 2, 3, 4, 5, 7]))
                    n["key"] = key + step
                    if not low <= n["key"] <= high:  # turns back at the ends of the range
                        n["key"] = key - step
                    if n["key"] == key:
                        n["join"] = "repeat"
                    else:
                        n["join"] = "legato" if rng.uniform() < kinds["legato"] else "reattack"
            length = rng.uniform(0.28, 0.85) if rng.uniform() < 0.85 else rng.uniform(0.9, 1.6)
            n["start"] = t
            n["end"] = t + length
            n["glide"] = rng.uniform(0.04, 0.14)
            n["scoop"] = (rng.uniform(1.0, 2.5) if n["join"] in ("phrase", "reattack") and
                          rng.uniform() < 0.3 else 0.0)
            n["vibrato_cents"] = rng.choice([0.0, rng.uniform(15, 60), rng.uniform(60, 100)],
                                            p=[0.2, 0.55, 0.25])
            n["vibrato_hz"] = rng.uniform(4.0, 8.0)
            n["swell"] = length > 0.6 and rng.uniform() < 0.4
            n["fall"] = 0.0
            n["phrase_end"] = i + 1 == count
            if n["phrase_end"] and rng.uniform() < 0.35:
                n["fall"] = rng.uniform(1.0, 3.0)
            notes.append(n)
            key = n["key"]
            t = n["end"]
        t += rng.uniform(0.25, 0.7)  # a breath between phrases
    return notes


def phrases_of(notes):
    out, cur = [], []
    for n in notes:
        if n["join"] == "phrase" and cur:
            out.append(cur)
            cur = []
        cur.append(n)
    if cur:
        out.append(cur)
    return out


def pitch_contour(n, prev, t):
    """The sung pitch (MIDI key, fractional) of note n at t seconds after its start."""
    length = n["end"] - n["start"]
    p = float(n["key"])
    if n["join"] == "legato" and prev is not None and t < n["glide"]:
        u = t / n["glide"]
        u = u * u * (3 - 2 * u)
        p = prev["key"] + (n["key"] - prev["key"]) * u
    elif n["scoop"] > 0:
        span = min(0.12, length * 0.3)
        if t < span:
            u = t / span
            p -= n["scoop"] * (1 - u) ** 2
    if n["fall"] > 0:
        span = min(0.15, length * 0.3)
        if t > length - span:
            u = (t - (length - span)) / span
            p -= n["fall"] * u * u
    if n["vibrato_cents"] > 0:
        grow = np.clip((t - 0.12) / 0.2, 0, 1)
        if n["phrase_end"]:  # dies away before the voice stops
            grow *= np.clip((length - t) / 0.1, 0, 1)
        p += grow * n["vibrato_cents"] / 100 * math.sin(2 * math.pi * n["vibrato_hz"] * t)
    return p


def level_contour(n, t):
    """A gain of note n at t seconds after its start: a swell dips 6 to 12 dB in the middle."""
    if not n["swell"]:
        return 1.0
    length = n["end"] - n["start"]
    mid, width = length * 0.55, 0.18
    depth = n.get("swell_db", 9.0)
    d = (t - mid) / width
    return 10 ** (-depth / 20 * math.exp(-d * d * 4))


# --- conditions -------------------------------------------------------------------------------

def with_reverb(x, rng):
    rt60 = rng.uniform(0.5, 1.0)
    length = int(rt60 * 1.2 * RATE)
    t = np.arange(length) / RATE
    tail = rng.standard_normal(length) * np.exp(-6.91 * t / rt60)
    tail[: int(0.005 * RATE)] = 0
    tail = spsig.lfilter([1, 0.6], [1], tail)  # a little duller than white
    drr_db = rng.uniform(0, 6)
    tail *= math.sqrt(10 ** (-drr_db / 10) / np.sum(tail ** 2))
    ir = tail
    ir[0] = 1.0
    return spsig.fftconvolve(x, ir)[: len(x)], rt60


def with_noise(x, snr_db, rng):
    active = np.abs(x) > 0.05 * np.max(np.abs(x))
    power = np.mean(x[active] ** 2) if np.any(active) else np.mean(x ** 2)
    return x + rng.standard_normal(len(x)) * math.sqrt(power / 10 ** (snr_db / 10))


def write_wave(path, x):
    x = x / (np.max(np.abs(x)) + 1e-9) * 0.6
    wavfile.write(path, RATE, np.round(x * 32767).astype(np.int16))


def write_set(out_dir, name, x, truth, phrases_text, rng):
    notes_lines = "".join("%.4f %.4f %d %s\n" % (a, b, k, m) for a, b, k, m in truth)
    text = "".join(line + "\n" for line in phrases_text)
    reverb, rt60 = with_reverb(x, rng)
    for cond, y in (("clean", x), ("reverb", reverb), ("noise20", with_noise(x, 20, rng)),
                    ("noise10", with_noise(x, 10, rng))):
        base = os.path.join(out_dir, "%s-%s" % (name, cond))
        write_wave(base + ".wav", y)
        with open(base + ".notes", "w", encoding="utf-8") as f:
            f.write(notes_lines)
        with open(base + ".txt", "w", encoding="utf-8") as f:
            f.write(text)


def random_morae(rng, count):
    return [KANA[int(rng.integers(len(KANA)))] for _ in range(count)]


# --- fluidsynth -------------------------------------------------------------------------------

BEND_RANGE = 12


def midi_of(notes, program, parity=None):
    """The melody as a MIDI file of 1 ms ticks. Legato notes are one held MIDI note bent to each
    pitch; parity renders only every other MIDI note (with all controllers), for the truth."""
    events = []  # (ms, order, message)
    events.append((0, 0, mido.Message("program_change", program=program, channel=0)))
    for cc, v in ((101, 0), (100, 0), (6, BEND_RANGE), (38, 0), (7, 110), (11, 127)):
        events.append((0, 1, mido.Message("control_change", control=cc, value=v, channel=0)))
    held = None  # (base key, index of the MIDI note)
    midi_index = -1
    groups = []  # MIDI note index per sung note
    prev = None
    for i, n in enumerate(notes):
        # One held note bends at most 9 semitones away, so that vibrato and scoops on top stay
        # inside the bend range.
        new_note = n["join"] != "legato" or held is None or abs(n["key"] - held[0]) > BEND_RANGE - 3
        start_ms = int(round(n["start"] * 1000))
        end_ms = int(round(n["end"] * 1000))
        if new_note:
            if held is not None:
                events.append((start_ms - int(n["gap_ms"]), 2, ("off", held)))
            midi_index += 1
            held = (n["key"], midi_index)
            events.append((start_ms, 3, ("on", held)))
        groups.append(midi_index)
        # The bend over the note, every 5 ms.
        for ms in range(start_ms, end_ms, 5):
            p = pitch_contour(n, prev, (ms - start_ms) / 1000)
            value = int(round((p - held[0]) / BEND_RANGE * 8192))
            events.append((ms, 4, ("bend", max(-8192, min(8191, value)))))
            g = level_contour(n, (ms - start_ms) / 1000)
            # The expression controller attenuates by 40 log10(127 / value) dB.
            events.append((ms, 4, ("cc11", int(round(127 * math.sqrt(g))))))
        if n["phrase_end"]:
            events.append((end_ms, 2, ("off", held)))
            held = None
        prev = n
    events.sort(key=lambda e: (e[0], e[1]))
    track = mido.MidiTrack()
    last_ms, last_bend, last_cc = 0, None, None
    for ms, _, e in events:
        msg = None
        if isinstance(e, mido.Message):
            msg = e
        elif e[0] in ("on", "off"):
            key, index = e[1]
            if parity is not None and index % 2 != parity:
                continue
            msg = mido.Message("note_on" if e[0] == "on" else "note_off", note=key,
                               velocity=100 if e[0] == "on" else 0, channel=0)
        elif e[0] == "bend":
            if e[1] == last_bend:
                continue
            last_bend = e[1]
            msg = mido.Message("pitchwheel", pitch=e[1], channel=0)
        elif e[0] == "cc11":
            if e[1] == last_cc:
                continue
            last_cc = e[1]
            msg = mido.Message("control_change", control=11, value=e[1], channel=0)
        msg.time = ms - last_ms
        last_ms = ms
        track.append(msg)
    track.append(mido.MetaMessage("end_of_track", time=1500))
    f = mido.MidiFile(ticks_per_beat=1000)
    f.tracks.append(mido.MidiTrack([mido.MetaMessage("set_tempo", tempo=1000000, time=0)]
                                   + list(track)))
    return f, groups


def fluid_render(midi, work, name):
    mid_path = os.path.join(work, name + ".mid")
    wav_path = os.path.join(work, name + ".wav")
    midi.save(mid_path)
    subprocess.run(["fluidsynth", "-ni", "-q", "-R", "0", "-C", "0", "-g", "0.6", "-r", str(RATE),
                    "-F", wav_path, "-T", "wav", SOUNDFONT, mid_path], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    rate, x = wavfile.read(wav_path)
    assert rate == RATE
    x = x.astype(np.float64)
    if x.ndim == 2:
        x = x.mean(axis=1)
    return x / 32768


def envelope(x, hop=0.005, win=0.01):
    h, w = int(hop * RATE), int(win * RATE)
    frames = max(1, (len(x) - w) // h)
    e = np.array([np.sqrt(np.mean(x[i * h:i * h + w] ** 2)) for i in range(frames)])
    return e, hop


def sounding_span(env, hop, t0, t1):
    """Where the level of a note rendered alone is within 20 dB of its peak, looked for between
    t0 and t1."""
    a, b = int(t0 / hop), min(len(env), int(t1 / hop))
    seg = env[a:b]
    if len(seg) == 0 or seg.max() <= 0:
        return None
    above = np.nonzero(seg >= seg.max() * 0.1)[0]
    return (a + above[0]) * hop, (a + above[-1] + 1) * hop


def fluid_melody(out_dir, work, prog, seed, seconds):
    name, program, low, high = prog
    rng = np.random.default_rng(seed)
    notes = plan_melody(rng, low, high, seconds, {"legato": 0.55})
    for n in notes:
        n["gap_ms"] = rng.uniform(0, 30) if n["join"] == "repeat" else rng.uniform(0, 15)
        n["swell_db"] = rng.uniform(6, 12)
    midi, groups = midi_of(notes, program)
    x = fluid_render(midi, work, "%s-%d" % (name, seed))
    stems = [envelope(fluid_render(midi_of(notes, program, parity)[0], work,
                                   "%s-%d-%d" % (name, seed, parity))) for parity in (0, 1)]
    truth = []
    morae = random_morae(rng, len(notes))
    for i, n in enumerate(notes):
        g = groups[i]
        first = i == 0 or groups[i - 1] != g
        last = i + 1 == len(notes) or groups[i + 1] != g
        env, hop = stems[g % 2]
        group_start = min(m["start"] for j, m in enumerate(notes) if groups[j] == g)
        group_end = max(m["end"] for j, m in enumerate(notes) if groups[j] == g)
        span = sounding_span(env, hop, group_start - 0.01, group_end + 0.6)
        onset = span[0] if first else n["start"]
        offset = span[1] if last else n["end"]
        if last:
            # The voice ends at the note off: its release is a fading tail, counted only until
            # it has fallen 6 dB (the sampled voices ring on for up to half a second).
            off = min(int(n["end"] / hop), len(env) - 1)
            k = off
            while k + 1 < len(env) and env[k] > env[off] * 0.5:
                k += 1
            offset = min(offset, k * hop)
        if i + 1 < len(notes) and last:
            nxt = notes[i + 1]
            nxt_span = sounding_span(stems[groups[i + 1] % 2][0], hop, nxt["start"] - 0.01,
                                     nxt["end"] + 0.6)
            offset = min(offset, nxt_span[0])
        truth.append((onset, offset, n["key"], morae[i]))
    text = []
    k = 0
    for ph in phrases_of(notes):
        text.append("".join(morae[k:k + len(ph)]))
        k += len(ph)
    write_set(out_dir, "fluid-%s-s%d" % (name, seed), x, truth, text, rng)


# --- espeak-ng --------------------------------------------------------------------------------

class Espeak:
    """Morae spoken by espeak-ng's Japanese voice at a flat pitch, cut into their unvoiced
    consonant and their voiced part, with the pitch marks of the voiced part."""

    def __init__(self, work, gender, base_hz):
        self.data = os.path.join(work, "espeak-data")
        if not os.path.isdir(self.data):
            src = subprocess.run(["espeak-ng", "--version"], capture_output=True, text=True)
            path = src.stdout.split("Data at:")[1].strip()
            shutil.copytree(path, os.path.join(self.data, "espeak-ng-data"))
        self.variant = "tvlflat%d" % base_hz
        with open(os.path.join(self.data, "espeak-ng-data", "voices", "!v", self.variant), "w") as f:
            f.write("language variant\nname %s\ngender %s\npitch %d %d\nflutter 0\n"
                    % (self.variant, gender, base_hz, base_hz))
        self.work = work
        self.cache = {}

    def mora(self, kana):
        if kana in self.cache:
            return self.cache[kana]
        path = os.path.join(self.work, "%s-%s.wav" % (self.variant, kana))
        env = dict(os.environ, ESPEAK_DATA_PATH=self.data)
        subprocess.run(["espeak-ng", "-v", "ja+" + self.variant, "-s", "130", "-w", path, kana + "ー"],
                       check=True, env=env)
        rate, x = wavfile.read(path)
        x = x.astype(np.float64) / 32768
        if rate != RATE:
            x = spsig.resample_poly(x, RATE, rate)
        self.cache[kana] = analyse_mora(x)
        return self.cache[kana]


def analyse_mora(x):
    hop, win = int(0.005 * RATE), int(0.03 * RATE)
    frames = (len(x) - win) // hop
    energy = np.zeros(frames)
    voiced = np.zeros(frames, dtype=bool)
    periods = np.zeros(frames)
    lo, hi = int(RATE / 500), int(RATE / 60)
    for i in range(frames):
        s = x[i * hop:i * hop + win]
        energy[i] = np.sqrt(np.mean(s ** 2))
        ac = np.correlate(s, s, "full")[win - 1:]
        if ac[0] <= 0:
            continue
        lag = lo + int(np.argmax(ac[lo:hi]))
        voiced[i] = ac[lag] / ac[0] > 0.5
        periods[i] = lag
    peak = energy.max()
    loud = energy > peak * 10 ** (-35 / 20)
    start = int(np.nonzero(loud)[0][0])
    # The voiced part: the voiced run holding the loudest frame, ended where the vowel has fallen
    # 12 dB below its peak (the spoken mora's decay is left out: the next note takes over).
    top = int(np.argmax(energy * voiced))
    v0 = top
    while v0 > 0 and voiced[v0 - 1]:
        v0 -= 1
    v1 = top
    while v1 + 1 < frames and voiced[v1 + 1] and energy[v1 + 1] > peak * 10 ** (-12 / 20):
        v1 += 1
    period = float(np.median(periods[v0:v1 + 1]))
    a, b = v0 * hop + win // 2, v1 * hop + win // 2
    pre = x[start * hop + win // 2: a] if v0 > start else np.zeros(0)
    voiced_part = x[a:b]
    marks = pitch_marks(voiced_part, period)
    return {"pre": pre, "voiced": voiced_part, "marks": marks, "period": period}


def pitch_marks(x, period):
    p = int(round(period))
    marks = [int(np.argmax(x[:p]))]
    while marks[-1] + p + p // 3 < len(x):
        c = marks[-1] + p
        a, b = c - p // 4, c + p // 4
        marks.append(a + int(np.argmax(x[a:b])))
    return np.array(marks)


def psola(m, out_len, pitch_at, stretch_from):
    """The voiced part of mora m over out_len samples, its pitch pitch_at(t) Hz at output second
    t; the first stretch_from samples keep their timing, the rest of the input is stretched over
    the rest of the output."""
    x, marks, period = m["voiced"], m["marks"], m["period"]
    y = np.zeros(out_len + 2 * int(period) + 2)
    stretch_from = min(stretch_from, len(x) // 2)
    head_out = min(stretch_from, out_len // 2)
    t = float(marks[0])
    while t < out_len:
        if t < head_out:
            src = t
        else:
            src = stretch_from + (t - head_out) * (len(x) - period - stretch_from) / max(
                1.0, out_len - head_out)
        k = int(np.argmin(np.abs(marks - src)))
        c = marks[k]
        p = int(period)
        a, b = max(0, c - p), min(len(x), c + p)
        grain = x[a:b] * np.hanning(b - a)
        at = int(t) - (c - a)
        if at >= 0:
            y[at:at + len(grain)] += grain
        t += RATE / pitch_at(t / RATE)
    return y[:out_len]


def espeak_melody(out_dir, work, voice, seed, seconds):
    name, gender, base_hz, low, high = voice
    rng = np.random.default_rng(seed)
    speaker = Espeak(work, gender, base_hz)
    notes = plan_melody(rng, low, high, seconds, {"legato": 0.5})
    morae = random_morae(rng, len(notes))
    # A mora after a vowel on the same pitch: sometimes the same vowel, which a singer
    # re-articulates with a short dip.
    total = int((notes[-1]["end"] + 1.0) * RATE)
    x = np.zeros(total)
    truth = []
    prev = None
    for i, n in enumerate(notes):
        m = speaker.mora(morae[i])
        pre = m["pre"]
        start = int(n["start"] * RATE)
        end = int(n["end"] * RATE)
        if len(pre) > 0.6 * (end - start):
            pre = pre[: int(0.6 * (end - start))]
        v_start = start + len(pre)
        x[start:v_start] += pre * 1.0
        out_len = end - v_start + int(0.02 * RATE)  # overlaps the next note's entry by 20 ms
        contour = n.copy()
        base = m["period"]

        def pitch_at(t, n=n, prev=prev, lead=len(pre) / RATE):
            return hz(pitch_contour(n, prev, t + lead))

        y = psola(m, out_len, pitch_at, int(0.06 * RATE))
        # The entry: a phrase start or a consonant fades in over 15 ms, a legato vowel crossfades
        # with the note before over 20 ms, and a vowel-only mora on the pitch before dips.
        fade = int(0.02 * RATE)
        ramp = np.ones(len(y))
        ramp[:fade] = np.linspace(0, 1, fade)
        ramp[-fade:] = np.minimum(ramp[-fade:], np.linspace(1, 0, fade))
        if n["phrase_end"]:
            tail = int(0.05 * RATE)
            ramp[-tail - fade:-fade] *= np.linspace(1, 0.2, tail)
        if prev is not None and n["join"] == "repeat" and len(pre) == 0:
            dip = int(0.05 * RATE)
            ramp[:dip] *= np.linspace(0.25, 1, dip)
        level = np.array([level_contour(n, k / RATE) for k in range(0, len(y), 64)])
        ramp *= np.repeat(level, 64)[: len(y)]
        rms = np.sqrt(np.mean(m["voiced"] ** 2)) + 1e-9
        x[v_start:v_start + len(y)] += y * ramp * (0.1 / rms)
        del contour, base
        truth.append([v_start / RATE, end / RATE, n["key"], morae[i]])
        prev = n
    # A legato note ends where the next one's sound starts.
    for i in range(len(truth) - 1):
        truth[i][1] = min(truth[i][1], truth[i + 1][0])
    text = []
    k = 0
    for ph in phrases_of(notes):
        text.append("".join(morae[k:k + len(ph)]))
        k += len(ph)
    write_set(out_dir, "%s-s%d" % (name, seed), x, [tuple(t) for t in truth], text, rng)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    out_dir = sys.argv[1]
    quick = "--quick" in sys.argv
    os.makedirs(out_dir, exist_ok=True)
    seeds = [1, 2] if quick else [1, 2, 3, 4]
    seconds = 20 if quick else 25
    with tempfile.TemporaryDirectory() as work:
        for prog in PROGRAMS:
            for seed in seeds:
                fluid_melody(out_dir, work, prog, seed, seconds)
        for voice in ESPEAK_VOICES:
            for seed in seeds:
                espeak_melody(out_dir, work, voice, seed, seconds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
