#!/usr/bin/env python3
"""The game's music and sound effects, synthesised from a handful of simple voices.

Each sound is a recipe below. The script writes every recipe as mono 22050 Hz WAV and has sox turn it into
OGG. Noise comes from generators that start the same way on every run and sox runs in repeatable mode, so
a build always makes the same files.

    make_sounds.py --list           prints the names of the sounds, one a line
    make_sounds.py SOX OUTPUT_DIR   writes OUTPUT_DIR/<name>.ogg for every sound
"""

import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050


# ---------------------------------------------------------------- notes and voices

NOTE_STEPS = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def hz(note):
    """Frequency of a note name such as "A4", "C#5" or "Bb3"."""
    step = NOTE_STEPS[note[0]]
    rest = note[1:]
    if rest[0] == "#":
        step, rest = step + 1, rest[1:]
    elif rest[0] == "b":
        step, rest = step - 1, rest[1:]
    return 440.0 * 2.0 ** ((step + 12 * (int(rest) - 4)) / 12.0)


def envelope(i, count, attack, decay):
    """A short linear attack, then an exponential decay with time constant `decay`; zero at the end."""
    t = i / RATE
    rise = min(1.0, t / attack) if attack > 0 else 1.0
    fade_out = min(1.0, (count - i) / (0.004 * RATE))  # no click when the sample ends
    return rise * math.exp(-t / decay) * fade_out


def partials(freq, duration, harmonics, attack=0.005, decay=0.3):
    """A tone made of harmonics [(multiple, amplitude, decay scale)], the higher ones fading sooner."""
    count = int(duration * RATE)
    out = [0.0] * count
    for multiple, amplitude, decay_scale in harmonics:
        step = 2.0 * math.pi * freq * multiple / RATE
        if freq * multiple > RATE / 2:
            continue
        local_decay = decay * decay_scale
        for i in range(count):
            out[i] += amplitude * math.sin(step * i) * envelope(i, count, attack, local_decay)
    return out


def bell(freq, duration=1.2, decay=0.35):
    return partials(freq, duration, [(1, 1.0, 1.0), (2.0, 0.35, 0.5), (3.0, 0.12, 0.3), (4.2, 0.08, 0.2)],
                    decay=decay)


def marimba(freq, duration=0.5):
    return partials(freq, duration, [(1, 1.0, 1.0), (4.0, 0.25, 0.25)], attack=0.002, decay=0.12)


def pluck(freq, duration=0.4):
    return partials(freq, duration, [(1, 1.0, 1.0), (2, 0.5, 0.6), (3, 0.25, 0.4)], attack=0.003, decay=0.09)


def horn(freq, duration):
    """A soft brass-like tone: several harmonics, a gentle attack, held and then released."""
    count = int(duration * RATE)
    out = [0.0] * count
    harmonics = [(1, 1.0), (2, 0.5), (3, 0.3), (4, 0.15), (5, 0.08)]
    release = min(0.15, duration / 3)
    for i in range(count):
        t = i / RATE
        level = min(1.0, t / 0.04) * min(1.0, (duration - t) / release)
        vibrato = 1.0 + 0.004 * math.sin(2 * math.pi * 5.5 * t) * min(1.0, t / 0.3)
        phase = 2 * math.pi * freq * vibrato * t
        out[i] = level * sum(a * math.sin(m * phase) for m, a in harmonics)
    return out


def bass(freq, duration):
    """A round triangle bass with a quick fade."""
    count = int(duration * RATE)
    out = [0.0] * count
    period = RATE / freq
    for i in range(count):
        position = (i % period) / period
        triangle = 4 * abs(position - 0.5) - 1
        out[i] = triangle * envelope(i, count, 0.01, duration * 0.6)
    return out


def glide(start_hz, end_hz, duration, attack=0.005, decay=1.0, wobble=0.0):
    """A sine whose pitch moves exponentially from start_hz to end_hz; `wobble` adds a springy vibrato."""
    count = int(duration * RATE)
    out = [0.0] * count
    phase = 0.0
    for i in range(count):
        t = i / RATE
        freq = start_hz * (end_hz / start_hz) ** (i / count)
        if wobble:
            freq *= 1.0 + wobble * math.sin(2 * math.pi * 14 * t) * math.exp(-t / 0.15)
        phase += 2 * math.pi * freq / RATE
        out[i] = math.sin(phase) * envelope(i, count, attack, decay)
    return out


def noise(rng, duration, cutoff_from, cutoff_to=None, attack=0.002, decay=1.0, high_pass=False):
    """White noise through a one-pole filter whose cutoff moves from cutoff_from to cutoff_to."""
    cutoff_to = cutoff_to or cutoff_from
    count = int(duration * RATE)
    out = [0.0] * count
    low = 0.0
    for i in range(count):
        cutoff = cutoff_from * (cutoff_to / cutoff_from) ** (i / count)
        k = 1.0 - math.exp(-2 * math.pi * cutoff / RATE)
        sample = rng.uniform(-1.0, 1.0)
        low += k * (sample - low)
        value = sample - low if high_pass else low
        out[i] = value * envelope(i, count, attack, decay)
    return out


# ---------------------------------------------------------------- mixing

class Track:
    """A mix buffer. A looping track wraps what sounds past its end round to its start, so it loops seamlessly."""

    def __init__(self, duration=0.0, loop=False):
        self.samples = [0.0] * int(round(duration * RATE))
        self.loop = loop

    def add(self, at, sound, gain=1.0):
        start = int(round(at * RATE))
        if not self.loop and start + len(sound) > len(self.samples):
            self.samples.extend([0.0] * (start + len(sound) - len(self.samples)))
        size = len(self.samples)
        for i, value in enumerate(sound):
            self.samples[(start + i) % size] += gain * value

    def normalised(self, peak):
        loudest = max(abs(v) for v in self.samples) or 1.0
        return [v * peak / loudest for v in self.samples]


def play_tune(track, beat, notes, voice, gain, octave_shift=0):
    """Adds notes [(beat, note name, length in beats)] played by `voice(freq, seconds)`."""
    for start, name, length in notes:
        freq = hz(name) * 2 ** octave_shift
        track.add(start * beat, voice(freq, max(length * beat, 0.25) + 0.3), gain)


def chord_tones(names):
    return [hz(n) for n in names.split()]


# ---------------------------------------------------------------- music

def splash_loop(rng):
    """Cheerful splash and menu tune: four bars at 120 beats a minute, exactly 8 seconds, C Am F G."""
    beat = 0.5
    track = Track(16 * beat, loop=True)
    melody = [(0, "E5", 1), (1, "G5", 1), (2, "A5", 0.5), (2.5, "G5", 0.5), (3, "E5", 1),
              (4, "C5", 1), (5, "E5", 1), (6, "D5", 1), (7, "C5", 1),
              (8, "A4", 1), (9, "C5", 1), (10, "F5", 1), (11, "E5", 0.5), (11.5, "D5", 0.5),
              (12, "D5", 1), (13, "G5", 1), (14, "B4", 1), (15, "D5", 1)]
    play_tune(track, beat, melody, lambda f, d: bell(f, d, decay=0.3), 0.5)
    chords = ["C4 E4 G4", "A3 C4 E4", "F3 A3 C4", "G3 B3 D4"]
    roots = ["C3", "A2", "F2", "G2"]
    for bar, (chord, root) in enumerate(zip(chords, roots)):
        for half in range(2):
            track.add((bar * 4 + half * 2) * beat, bass(hz(root), 2 * beat), 0.35)
        tones = chord_tones(chord)
        for eighth in range(8):
            freq = tones[[0, 1, 2, 1][eighth % 4]]
            track.add((bar * 4 + eighth * 0.5) * beat, marimba(freq * 2), 0.18)
    for eighth in range(32):
        if eighth % 2:
            track.add(eighth * 0.5 * beat, noise(rng, 0.06, 6000, high_pass=True, decay=0.02), 0.05)
    return track.normalised(0.8)


def market_loop(rng):
    """Market music: a light waltz in F, six bars of 3/4 at 135 beats a minute, exactly 8 seconds."""
    beat = 60 / 135
    track = Track(18 * beat, loop=True)
    melody = [(0, "A5", 2), (2, "C6", 1), (3, "Bb5", 1), (4, "A5", 1), (5, "G5", 1),
              (6, "F5", 2), (8, "A5", 1), (9, "G5", 3),
              (12, "E5", 1), (13, "F5", 1), (14, "G5", 1), (15, "C6", 2), (17, "E5", 1)]
    play_tune(track, beat, melody, lambda f, d: partials(f, d, [(1, 1.0, 1.0), (3, 0.15, 0.5)],
                                                         attack=0.03, decay=0.4), 0.45)
    bars = [("F2", "F3 A3 C4"), ("C3", "E3 G3 C4"), ("D3", "D3 F3 A3"),
            ("Bb2", "D3 F3 Bb3"), ("F2", "F3 A3 C4"), ("C3", "E3 G3 Bb3")]
    for bar, (root, chord) in enumerate(bars):
        track.add(bar * 3 * beat, bass(hz(root), beat), 0.4)
        for off_beat in (1, 2):
            for freq in chord_tones(chord):
                track.add((bar * 3 + off_beat) * beat, pluck(freq * 2), 0.12)
        track.add((bar * 3 + 1) * beat, noise(rng, 0.05, 7000, high_pass=True, decay=0.015), 0.04)
    return track.normalised(0.8)


def title_jingle_loop(rng):
    """The level screen's quiet music box: two bars at 120 beats a minute, 4 seconds, looping."""
    beat = 0.5
    track = Track(8 * beat, loop=True)
    notes = [(0, "G5", 0.5), (0.5, "C6", 0.5), (1, "E6", 0.5), (1.5, "C6", 0.5), (2, "D6", 1), (3, "B5", 1),
             (4, "A5", 0.5), (4.5, "C6", 0.5), (5, "F6", 0.5), (5.5, "E6", 0.5), (6, "D6", 1), (7, "G5", 1)]
    play_tune(track, beat, notes, lambda f, d: bell(f, d, decay=0.45), 0.5)
    for bar, root in enumerate(["C3", "F3"]):
        track.add(bar * 4 * beat, partials(hz(root), 2.0, [(1, 1.0, 1.0), (2, 0.3, 0.5)], attack=0.02, decay=0.9),
                  0.3)
    return track.normalised(0.7)


# ---------------------------------------------------------------- short tunes

def category_intro(rng):
    """A harp run up to a soft chord, played as the category screen opens."""
    track = Track()
    run = ["C5", "E5", "G5", "C6", "E6", "G6"]
    for i, name in enumerate(run):
        track.add(i * 0.06, pluck(hz(name), 0.8), 0.5)
    for name in ["C5", "E5", "G5", "C6"]:
        track.add(0.4, bell(hz(name), 1.2, decay=0.4), 0.3)
    return track.normalised(0.8)


def congratulations(rng):
    """A bright fanfare: a triplet pick-up, a held chord and sparkles on top."""
    track = Track()
    pickup = [(0.0, "G4", 0.14), (0.15, "G4", 0.14), (0.30, "G4", 0.14), (0.45, "C5", 0.4), (0.9, "G4", 0.2)]
    for at, name, length in pickup:
        track.add(at, horn(hz(name), length), 0.4)
    for name in ["C5", "E5", "G5", "C6"]:
        track.add(1.15, horn(hz(name), 1.2), 0.25)
    for i, name in enumerate(["C7", "G6", "E7", "C7", "G7"]):
        track.add(1.2 + i * 0.13, bell(hz(name), 0.6, decay=0.15), 0.12)
    track.add(1.15, bass(hz("C3"), 1.2), 0.3)
    return track.normalised(0.85)


def character_choice(rng):
    """A magic shimmer as the avatar choice opens: a falling then rising glitter of bells."""
    track = Track()
    scale = ["C7", "A6", "G6", "E6", "D6", "C6", "D6", "E6", "G6", "A6", "C7"]
    for i, name in enumerate(scale):
        track.add(i * 0.07, bell(hz(name), 0.7, decay=0.2), 0.3)
    track.add(0.0, noise(rng, 1.0, 9000, high_pass=True, attack=0.3, decay=0.5), 0.06)
    return track.normalised(0.8)


def purchase(rng):
    """A happy "ka-ching" and a little rising arpeggio when an item is bought."""
    track = Track()
    track.add(0.0, noise(rng, 0.08, 3000, high_pass=True, decay=0.03), 0.3)
    track.add(0.02, bell(hz("B6"), 0.5, decay=0.12), 0.4)
    track.add(0.12, bell(hz("E7"), 0.8, decay=0.25), 0.4)
    for i, name in enumerate(["C5", "E5", "G5", "C6"]):
        track.add(0.3 + i * 0.08, marimba(hz(name), 0.6), 0.4)
    return track.normalised(0.8)


# ---------------------------------------------------------------- answers

def right_answer(rng):
    """Three quick rising bells."""
    track = Track()
    for i, name in enumerate(["C6", "E6", "G6"]):
        track.add(i * 0.1, bell(hz(name), 0.8, decay=0.25), 0.5)
    track.add(0.2, bell(hz("C7"), 0.6, decay=0.2), 0.15)
    return track.normalised(0.8)


def slice_lights(rng):
    """A bright two-bell "pling" as a slice of the wheel lights up."""
    track = Track()
    track.add(0.0, bell(hz("G6"), 0.7, decay=0.2), 0.5)
    track.add(0.08, bell(hz("D7"), 0.9, decay=0.3), 0.45)
    return track.normalised(0.7)


def wrong_answer(rng):
    """A soft, friendly "uh-oh": two round low notes stepping down, never harsh."""
    track = Track()
    soft = [(1, 1.0, 1.0), (2, 0.15, 0.5)]
    track.add(0.0, partials(hz("A4"), 0.3, soft, attack=0.02, decay=0.2), 0.5)
    track.add(0.22, partials(hz("F4"), 0.5, soft, attack=0.02, decay=0.25), 0.5)
    return track.normalised(0.6)


# ---------------------------------------------------------------- bubbles, wheel and buttons

def pop(rng):
    """A soap bubble pop: a tiny burst of air and a quick upward blip."""
    track = Track()
    track.add(0.0, noise(rng, 0.05, 5000, 1500, decay=0.012), 0.6)
    track.add(0.0, glide(500, 1500, 0.06, attack=0.001, decay=0.02), 0.6)
    return track.normalised(0.8)


def many_bubbles(rng):
    """Lots of bubbles rising and popping for three seconds."""
    track = Track(3.0)
    for _ in range(45):
        at = rng.uniform(0.0, 2.8)
        low = rng.uniform(300, 700)
        track.add(at, glide(low, low * rng.uniform(2.0, 3.0), rng.uniform(0.05, 0.12), attack=0.004, decay=0.04),
                  rng.uniform(0.2, 0.5))
    return track.normalised(0.7)


def wheel_spin(rng):
    """The packet spin: ratchet clicks that speed up and slow down over 1.64 s, a sparkle as the packet
    appears halfway, and a chime when it is granted."""
    track = Track()
    at, interval = 0.0, 0.06
    while at < 1.55:
        track.add(at, noise(rng, 0.015, 4000, high_pass=True, decay=0.004), 0.35)
        track.add(at, glide(1800, 1500, 0.015, attack=0.0005, decay=0.005), 0.15)
        interval = 0.035 + 0.03 * abs(at - 0.82) / 0.82
        at += interval
    for i, name in enumerate(["E6", "G6", "C7"]):
        track.add(0.7 + i * 0.05, bell(hz(name), 0.5, decay=0.15), 0.2)
    track.add(1.64, bell(hz("C6"), 0.9, decay=0.3), 0.4)
    track.add(1.64, bell(hz("G6"), 0.9, decay=0.3), 0.25)
    return track.normalised(0.8)


def wheel_comes(rng):
    """A whoosh rising in pitch as the wheel grows."""
    track = Track()
    track.add(0.0, noise(rng, 0.45, 400, 4000, attack=0.3, decay=0.5), 0.8)
    track.add(0.0, glide(300, 700, 0.45, attack=0.3, decay=0.5), 0.15)
    return track.normalised(0.8)


def wheel_goes(rng):
    """A whoosh falling in pitch as the wheel shrinks back."""
    track = Track()
    track.add(0.0, noise(rng, 0.45, 4000, 400, attack=0.05, decay=0.2), 0.8)
    track.add(0.0, glide(700, 300, 0.45, attack=0.05, decay=0.2), 0.15)
    return track.normalised(0.8)


def token_bounce(rng):
    """A soft thud as a freed picture lands on the floor and bounces."""
    track = Track()
    track.add(0.0, glide(240, 110, 0.18, attack=0.002, decay=0.05), 0.8)
    track.add(0.0, noise(rng, 0.04, 800, decay=0.01), 0.3)
    return track.normalised(0.8)


def springy_bounce(rng):
    """A rubbery "boing"."""
    track = Track()
    track.add(0.0, glide(280, 560, 0.35, attack=0.003, decay=0.12, wobble=0.12), 0.8)
    return track.normalised(0.75)


def tab_fill(rng):
    """A soft rising shimmer while a market tab's ring fills (about one second)."""
    track = Track()
    track.add(0.0, glide(500, 1000, 1.0, attack=0.05, decay=0.6), 0.4)
    for i, name in enumerate(["C6", "E6", "G6", "C7"]):
        track.add(i * 0.25, bell(hz(name), 0.4, decay=0.1), 0.2)
    return track.normalised(0.7)


def button_click(rng):
    """A short, light tick for buttons."""
    track = Track()
    track.add(0.0, noise(rng, 0.02, 3000, high_pass=True, decay=0.005), 0.5)
    track.add(0.0, glide(2200, 1800, 0.03, attack=0.0005, decay=0.008), 0.5)
    return track.normalised(0.7)


SOUNDS = {
    "bolumloop": splash_loop,
    "market": market_loop,
    "intro": title_jingle_loop,
    "bolumintro": category_intro,
    "tebrikler": congratulations,
    "karaktersecimi": character_choice,
    "urunsatinalma": purchase,
    "true": right_answer,
    "false": wrong_answer,
    "slot": slice_lights,
    "balonpatlama": pop,
    "toplubaloncuk": many_bubbles,
    "cark": wheel_spin,
    "oyuncarkigelis": wheel_comes,
    "oyuncarkigidis": wheel_goes,
    "sekme": token_bounce,
    "bounce": springy_bounce,
    "temsiliurun": tab_fill,
    "click": button_click,
}


# ---------------------------------------------------------------- output

def write_wav(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767)) for v in samples))


def write_ogg(sox, name, samples, output_dir):
    with tempfile.TemporaryDirectory() as scratch:
        wav_path = os.path.join(scratch, name + ".wav")
        write_wav(wav_path, samples)
        subprocess.run([sox, "-R", "-q", wav_path, "-C", "3", os.path.join(output_dir, name + ".ogg")], check=True)


def main(argv):
    if argv[1:] == ["--list"]:
        print("\n".join(SOUNDS))
        return 0
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    sox, output_dir = argv[1], argv[2]
    os.makedirs(output_dir, exist_ok=True)
    for index, (name, recipe) in enumerate(SOUNDS.items()):
        write_ogg(sox, name, recipe(random.Random(index + 1)), output_dir)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
