#!/usr/bin/python3
"""Sung material for the automatic analysis' bench, made by tools nobody here tuned.

  fluidsynth   Debian's General MIDI sound font (fluid-soundfont-gm) playing melodies written
               with mido on its vocal programs: Choir Aahs (53), Voice Oohs (54), Synth Voice (55),
               Lead 6 (voice) (86)
  espeak-ng    its Japanese voice (and the same with its female variant f2) reading kana on one
               pitch (SSML range 0), moved to each
               note by sox's `speed` and stretched to it by `tempo`

Each melody is rendered dry at 16, 22.05, 44.1, 48 and 96 kHz and then put in a room: dry,
reverberation (a convolution with exponentially decaying noise, RT60 0.7 s), white or pink
noise at 20 and 10 dB below the voice's active power. Beside every WAVE file a .truth file
gives per 10 ms `time f0 state` (state 1 voiced, 0 silent, -1 not judged, 2 a program's release
after the note's end, not judged): the F0 is the melody's (the MIDI note's), the voicing comes from
the dry rendition: voiced from the note's start to its end where its energy lies within 25 dB of
the note's own maximum and its period is the note's (frames of onset scoops and glides are not
judged), silent where its energy lies 45 dB or more below the loudest frame. Each row stands for
the 20 ms from its time.

Usage: bench/auto/make_material.py OUT_DIR [--seconds S] [--quick] [--seed N]
Needs: fluidsynth fluid-soundfont-gm espeak-ng sox python3-mido python3-numpy python3-scipy
(`apt-get install` them; the project's build does not need them).
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile

import mido
import numpy as np
import scipy.io.wavfile as wavfile
import scipy.signal

SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
RATES = [16000, 22050, 44100, 48000, 96000]
HOP = 0.01
# Voices by MIDI note range: a bass to a soprano reaching E6 and a high soprano to F#6.
VOICES = {
    "bass": (40, 64),  # E2-E4
    "tenor": (48, 72),  # C3-C5
    "alto": (53, 77),  # F3-F5
    "soprano": (60, 88),  # C4-E6
    "high": (66, 90),  # F#4-F#6
}
# GM programs (0-based) and which are held out: never looked at while choosing settings.
PROGRAMS = {"choir": (52, False), "oohs": (53, False), "synthvox": (54, True),
            "leadvox": (85, True)}
# espeak-ng voices, and which are held out.
ESPEAK_VOICES = {"espeak": ("ja", False), "espeakf": ("ja+f2", True)}
ROOMS = ["dry", "reverb", "white20", "white10", "pink20", "pink10"]


def midi_hz(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def make_melody(low, high, seconds, rng):
    """Phrases of notes (start, end, midi note): the first climbs to the top note and back."""
    notes = []
    t = 0.3
    span = list(range(low, high + 1, 2))
    climb = span + span[-2::-1]
    for n in climb:
        d = rng.uniform(0.25, 0.45)
        notes.append((t, t + d, n))
        t += d
    t += rng.uniform(0.6, 1.0)
    while t < seconds - 1.0:
        for _ in range(rng.randint(3, 7)):
            d = rng.choice([0.25, 0.4, 0.6, 0.9])
            notes.append((t, t + d, rng.randint(low, high)))
            t += d
            if t > seconds - 1.0:
                break
        t += rng.uniform(0.5, 1.2)
    # the top note once more, held
    notes.append((t, t + 0.8, high))
    return notes, t + 0.8 + 1.2


def write_midi(notes, program, path):
    mid = mido.MidiFile(ticks_per_beat=480)
    track = mido.MidiTrack()
    mid.tracks.append(track)
    track.append(mido.MetaMessage("set_tempo", tempo=500000))  # 120 bpm: 960 ticks a second
    track.append(mido.Message("program_change", program=program, channel=0, time=0))
    events = []
    for start, end, n in notes:
        events.append((start, 1, mido.Message("note_on", note=n, velocity=100, channel=0)))
        # a hair before the next note's start, so that legato notes do not overlap
        events.append((end - 0.005, 0, mido.Message("note_off", note=n, velocity=0, channel=0)))
    events.sort(key=lambda e: (e[0], e[1]))
    now = 0
    for t, _, msg in events:
        tick = int(round(t * 960))
        msg.time = tick - now
        now = tick
        track.append(msg)
    mid.save(path)


def render_fluidsynth(notes, program, rate, duration, tmp):
    mid = os.path.join(tmp, "m.mid")
    wav = os.path.join(tmp, "f.wav")
    write_midi(notes, program, mid)
    subprocess.run(["fluidsynth", "-ni", "-q", "-R", "0", "-C", "0", "-g", "0.8", "-r", str(rate),
                    "-F", wav, SOUND_FONT, mid], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    r, x = wavfile.read(wav)
    x = x.astype(np.float64)
    if x.ndim > 1:
        x = x.mean(axis=1)
    x = np.pad(x, (0, max(0, int(duration * rate) - len(x))))[: int(duration * rate)]
    f0 = lambda t: note_at(notes, t, release=0.6)
    # the note ends at its note-off (a hair before its end, see write_midi); what sounds after
    # it is the program's release
    sung = lambda t: note_at([(a, b - 0.005, n) for a, b, n in notes], t) > 0
    return x, f0, sung


def note_at(notes, t, release=0.0):
    """The MIDI note's frequency sounding at t (the latest started), or 0."""
    hz = 0.0
    for start, end, n in notes:
        if start <= t < end + release:
            hz = midi_hz(n)
    return hz


KANA = "あいうえおまみむめもなにぬねのらりるれろやゆよわ"


def measured_pitch(x, rate):
    """The one pitch of a monotone render: the median of per-frame autocorrelation peaks (the
    shortest lag within 10 % of the best, so that no frame counts an octave low)."""
    n = int(0.04 * rate)
    found = []
    for i in range(0, len(x) - n, n):
        s = x[i: i + n] - x[i: i + n].mean()
        if np.sqrt(np.mean(s * s)) < 300:
            continue
        c = np.correlate(s, s, "full")[n - 1:]
        lo, hi = int(rate / 500), int(rate / 60)
        best = np.max(c[lo:hi])
        if best < 0.5 * c[0]:
            continue
        k = lo + 1
        while k < hi - 1 and not (c[k] >= 0.9 * best and c[k] >= c[k - 1] and c[k] >= c[k + 1]):
            k += 1
        a, b, cc = c[k - 1], c[k], c[k + 1]
        off = 0.5 * (a - cc) / (a - 2 * b + cc)
        found.append(rate / (k + off))
    return float(np.median(found))


def render_espeak(notes, rate, duration, tmp, rng, voice="ja"):
    """espeak-ng's Japanese voice reading kana on one pitch (SSML range 0); each note takes the
    next stretch of that render, as long as the note times the ratio of the note's pitch to the
    render's measured one, and sox's `speed` plays it at that ratio (so it lasts the note). The
    notes are laid at their times at 48 kHz, then resampled to `rate` by sox."""
    raw = os.path.join(tmp, "e.wav")
    need = sum((end - start) * midi_hz(n) for start, end, n in notes) / 100 + 10
    text = "".join(rng.choice(KANA) for _ in range(int(need * 3)))
    ssml = '<speak><prosody pitch="50" range="0%">' + text + "</prosody></speak>"
    subprocess.run(["espeak-ng", "-v", voice, "-s", "80", "-m", "-w", raw, ssml], check=True)
    r, x = wavfile.read(raw)
    x = x.astype(np.float64)
    base = measured_pitch(x, r)
    work = 48000
    y = np.zeros(int(duration * work) + work)
    shifts = []
    cursor = int(0.5 * r)
    for start, end, n in notes:
        factor = midi_hz(n) / base
        take = int((end - start) * factor * r)
        if cursor + take > len(x):
            cursor = int(0.5 * r)
        piece = x[cursor: cursor + take]
        cursor += take
        cut = os.path.join(tmp, "c.wav")
        wavfile.write(cut, r, np.clip(piece, -32767, 32767).astype(np.int16))
        out = os.path.join(tmp, "p.wav")
        subprocess.run(["sox", cut, out, "speed", "%.6f" % factor, "rate", "-v", str(work)],
                       check=True, stderr=subprocess.DEVNULL)
        _, z = wavfile.read(out)
        z = z.astype(np.float64)
        ramp = min(int(0.01 * work), len(z) // 4)
        z[:ramp] *= np.linspace(0, 1, ramp)
        z[len(z) - ramp:] *= np.linspace(1, 0, ramp)
        a = int(start * work)
        z = z[: len(y) - a]
        y[a: a + len(z)] += z
        shifts.append((start, start + len(z) / work, midi_hz(n)))
    src = os.path.join(tmp, "m48.wav")
    wavfile.write(src, work, np.clip(y / np.max(np.abs(y)) * 20000, -32767, 32767).astype(np.int16))
    res = os.path.join(tmp, "mr.wav")
    subprocess.run(["sox", src, "-r", str(rate), res, "rate", "-v", str(rate)], check=True)
    _, y = wavfile.read(res)
    y = y.astype(np.float64)
    y = np.pad(y, (0, max(0, int(duration * rate) - len(y))))[: int(duration * rate)]

    def f0(t):
        hz = 0.0
        for start, end, target in shifts:
            if start <= t < end:
                hz = target
        return hz

    return y, f0, lambda t: f0(t) > 0


def frame_levels(x, rate):
    """The level (dB) of the 20 ms from each row's time (row i at i x 10 ms; at 22.05 kHz a row
    is 220.5 samples, so the rows' starts are rounded, not stepped by a whole number of them)."""
    hop = HOP * rate
    n = int(round(2 * hop))
    frames = int(len(x) / hop)
    e = np.array([np.mean(x[int(round(i * hop)): int(round(i * hop)) + n] ** 2) + 1e-9
                  for i in range(frames)])
    return 10 * np.log10(e)


def sounded_cents(x, rate, t, hz):
    """Where the dry signal's period lies near the note's at time t: the cents (within a
    semitone either way) of the best normalized autocorrelation over 30 ms, its lag refined by a
    parabola through its neighbours, and its value."""
    n = int(0.03 * rate)
    a = int(t * rate)
    shortest = int(np.floor(rate / (hz * 2 ** (1 / 12)))) - 1
    longest = int(np.ceil(rate / (hz / 2 ** (1 / 12)))) + 1
    if a + n + longest + 1 >= len(x) or shortest < 2:
        return 0.0, 0.0
    ref = x[a: a + n]
    values = []
    for lag in range(shortest - 1, longest + 2):
        other = x[a + lag: a + lag + n]
        d = np.sqrt(np.dot(ref, ref) * np.dot(other, other)) or 1.0
        values.append(np.dot(ref, other) / d)
    values = np.array(values)
    k = 1 + int(np.argmax(values[1:-1]))
    y0, y1, y2 = values[k - 1], values[k], values[k + 1]
    bend = y0 - 2 * y1 + y2
    offset = float(np.clip(0.5 * (y0 - y2) / bend, -0.5, 0.5)) if bend < 0 else 0.0
    lag = shortest - 1 + k + offset
    return float(1200 * np.log2(rate / lag / hz)), float(y1)


def truth_of(x, rate, f0, sung, notes):
    """Voiced where the note is sung (from its start to its end) and sounds (its level within
    25 dB of the note's own maximum) and the dry signal's period is the note's (within 40 cents,
    autocorrelation 0.6 or more: the onset scoops and glides some programs play are not judged);
    silent where the level lies 45 dB or more below the loudest frame; the rest not judged. A
    program's release after the note's end (the sampled program's sound decaying at the note's
    pitch, about 40 dB a second with fluid-soundfont-gm's vocal programs, while the note has
    ended) is neither the voice singing nor silence: state 2, not judged, counted apart."""
    levels = frame_levels(x, rate)
    loudest = levels.max()
    rows = []
    for i, level in enumerate(levels):
        t = i * HOP + HOP  # the middle of the 20 ms the level is taken over
        hz = f0(t)
        note_top = loudest
        for start, end, _ in notes:
            if start <= t < end + 0.6:
                a, b = int(start / HOP), min(int((end + 0.6) / HOP), len(levels))
                note_top = levels[a:b].max()
        if hz > 0 and level > note_top - 25 and not sung(t):
            rows.append((i * HOP, hz, 2))
        elif hz > 0 and level > note_top - 25:
            cents, value = sounded_cents(x, rate, i * HOP, hz)
            rows.append((i * HOP, hz, 1 if abs(cents) <= 40 and value >= 0.6 else -1))
        elif level < loudest - 45:
            rows.append((i * HOP, 0.0, 0))
        else:
            rows.append((i * HOP, 0.0, -1))
    return rows


def exp_ir(rate, rt60, rng):
    n = int(rate * rt60 * 1.2)
    t = np.arange(n) / rate
    ir = np.random.default_rng(rng.randint(0, 1 << 30)).standard_normal(n)
    ir *= 10 ** (-3 * t / rt60)
    ir[0] = 0
    ir = ir / np.sqrt(np.sum(ir * ir)) * 0.7
    ir[0] = 1.0  # the direct sound
    return ir


def pink(n, rng):
    w = np.random.default_rng(rng.randint(0, 1 << 30)).standard_normal(n)
    spectrum = np.fft.rfft(w)
    f = np.arange(len(spectrum))
    f[0] = 1
    return np.fft.irfft(spectrum / np.sqrt(f), n)


def in_room(x, rate, room, truth, rng):
    if room == "dry":
        return x
    if room == "reverb":
        return scipy.signal.fftconvolve(x, exp_ir(rate, 0.7, rng))[: len(x)]
    kind, db = room[:-2], int(room[-2:])
    active = [int(t / HOP) for t, _, s in truth if s == 1]
    n = int(HOP * rate)
    power = np.mean(np.concatenate([x[i * n:(i + 1) * n] for i in active]) ** 2)
    noise = (np.random.default_rng(rng.randint(0, 1 << 30)).standard_normal(len(x))
             if kind == "white" else pink(len(x), rng))
    noise *= np.sqrt(power / np.mean(noise ** 2) / 10 ** (db / 10))
    return x + noise


def save(path, x, rate, truth):
    peak = np.max(np.abs(x)) or 1.0
    y = x / peak * 20000
    wavfile.write(path + ".wav", rate, np.round(y).astype(np.int16))
    with open(path + ".truth", "w") as f:
        for t, hz, s in truth:
            f.write("%.2f %.3f %d\n" % (t, hz, s))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--seconds", type=float, default=14)
    ap.add_argument("--quick", action="store_true", help="one rate per room, fewer voices")
    ap.add_argument("--seed", type=int, default=0,
                    help="another set of melodies, texts, rooms and noises (0: the usual set)")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    for tool in ("fluidsynth", "espeak-ng", "sox"):
        if subprocess.run(["which", tool], stdout=subprocess.DEVNULL).returncode != 0:
            sys.exit("make_material: %s is not installed (apt-get install %s)" % (tool, tool))
    # in the order their melodies' seeds were given (the later held-out sources last)
    order = ["choir", "oohs", "synthvox", "espeak", "leadvox", "espeakf"]
    sources = [(name, PROGRAMS[name][0], PROGRAMS[name][1]) if name in PROGRAMS else
               (name, None, ESPEAK_VOICES[name][1]) for name in order]
    with tempfile.TemporaryDirectory() as tmp:
        for vi, (voice, (low, high)) in enumerate(VOICES.items()):
            for si, (source, program, held) in enumerate(sources):
                if source in ESPEAK_VOICES and voice == "bass":
                    continue  # espeak-ng's one pitch is bent down two octaves: not a voice
                rng = random.Random(1000 * vi + si + 100000 * a.seed)
                notes, duration = make_melody(low, high, a.seconds, rng)
                for rate in RATES:
                    if source in ESPEAK_VOICES:
                        dry, f0, sung = render_espeak(notes, rate, duration, tmp,
                                                      random.Random(vi + 100000 * a.seed),
                                                      ESPEAK_VOICES[source][0])
                    else:
                        dry, f0, sung = render_fluidsynth(notes, program, rate, duration, tmp)
                    truth = truth_of(dry, rate, f0, sung, notes)
                    for ri, room in enumerate(ROOMS):
                        if a.quick and rate != RATES[(vi + ri) % len(RATES)]:
                            continue
                        x = in_room(dry, rate, room, truth, random.Random(rate + ri + 100000 * a.seed))
                        tag = "%s-%s-%d-%s%s" % (source, voice, rate, room, "-heldout" if held else "")
                        save(os.path.join(a.out, tag), x, rate, truth)
                        print(tag, flush=True)


if __name__ == "__main__":
    main()
