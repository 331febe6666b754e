#!/usr/bin/env python3
"""The game's sounds and its two music loops, synthesized; and the sound table.

    python3 tools/gen_sounds.py     # writes assets/sounds/*.wav and assets/sounds/sounds.json

Every sound is 16-bit mono PCM at 22,050 Hz, made from oscillators, filtered noise and
envelopes with fixed random seeds, so the same script always writes the same bytes. The table
(sounds.json) gives each sound its bus, volume, priority, how many copies may sound at once and
how much its pitch wanders per play; src/platform/audio.h reads it, and src/boot/sound_names.h
names the sounds the game plays (--check-content fails when one is missing here).

The music loops are mixed on a ring: a note that rings past the end of the loop wraps round to
its start, so the loop repeats without a gap or a click. Everything together stays within
1.5 MB (the script stops when it does not).
"""

import math
import os
import random
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_common  # noqa: E402

RATE = 22050
BUDGET_BYTES = 1_500_000
PEAK = 0.89  # -1 dBFS: every sound is scaled to this peak; the table sets its loudness in the game
TAU = 2.0 * math.pi


# ---- building blocks (lists of floats at RATE) ----------------------------------------------

def n_samples(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return [0.0] * n_samples(seconds)


def tone(freq, seconds, shape="sine", freq_end=None, phase=0.0):
    """An oscillator; the frequency glides exponentially to freq_end when given."""
    n = n_samples(seconds)
    out = [0.0] * n
    ratio = (freq_end / freq) ** (1.0 / max(1, n - 1)) if freq_end else 1.0
    f = freq
    ph = phase
    for i in range(n):
        if shape == "sine":
            out[i] = math.sin(TAU * ph)
        elif shape == "tri":
            out[i] = 4.0 * abs(ph - math.floor(ph + 0.5)) - 1.0
        elif shape == "saw":
            out[i] = 2.0 * (ph - math.floor(ph + 0.5))
        elif shape == "square":
            out[i] = 1.0 if (ph % 1.0) < 0.5 else -1.0
        ph += f / RATE
        f *= ratio
    return out


def noise(seconds, seed):
    rng = random.Random(seed)
    return [rng.random() * 2.0 - 1.0 for _ in range(n_samples(seconds))]


def decay(x, seconds, attack=0.002):
    """An exponential decay falling to 1/e in `seconds`, after a short linear attack."""
    a = max(1, n_samples(attack))
    k = math.exp(-1.0 / max(1.0, seconds * RATE))
    g = 1.0
    out = [0.0] * len(x)
    for i, v in enumerate(x):
        env = (i / a) if i < a else g
        if i >= a:
            g *= k
        out[i] = v * env
    return out


def adsr(x, attack, decay_s, sustain, release):
    n = len(x)
    a, d, r = n_samples(attack), n_samples(decay_s), n_samples(release)
    out = [0.0] * n
    for i, v in enumerate(x):
        if i < a:
            e = i / max(1, a)
        elif i < a + d:
            e = 1.0 - (1.0 - sustain) * (i - a) / max(1, d)
        else:
            e = sustain
        if i >= n - r:
            e *= (n - i) / max(1, r)
        out[i] = v * e
    return out


def lowpass(x, cutoff, cutoff_end=None):
    """One-pole low-pass; the cut-off glides linearly to cutoff_end when given."""
    out = [0.0] * len(x)
    y = 0.0
    n = len(x)
    for i, v in enumerate(x):
        c = cutoff if cutoff_end is None else cutoff + (cutoff_end - cutoff) * i / max(1, n - 1)
        a = 1.0 - math.exp(-TAU * c / RATE)
        y += a * (v - y)
        out[i] = y
    return out


def highpass(x, cutoff):
    low = lowpass(x, cutoff)
    return [v - l for v, l in zip(x, low)]


def bandpass(x, center, q=1.0, center_end=None):
    """A two-pole resonant band-pass (state-variable filter); the centre may glide."""
    out = [0.0] * len(x)
    low = band = 0.0
    damp = 1.0 / q
    n = len(x)
    for i, v in enumerate(x):
        c = center if center_end is None else center * (center_end / center) ** (i / max(1, n - 1))
        f = 2.0 * math.sin(math.pi * min(c, RATE / 6.0) / RATE)
        high = v - low - damp * band
        band += f * high
        low += f * band
        out[i] = band
    return out


def gain(x, g):
    return [v * g for v in x]


def mix(*parts):
    """Sums (signal, offset seconds) pairs or plain signals; the result is as long as needed."""
    items = [(p, 0.0) if isinstance(p, list) else p for p in parts]
    n = max(n_samples(off) + len(sig) for sig, off in items)
    out = [0.0] * n
    for sig, off in items:
        o = n_samples(off)
        out[o:o + len(sig)] = [a + b for a, b in zip(out[o:o + len(sig)], sig)]
    return out


def ring_mix(length_s, events):
    """Mixes (signal, offset seconds) on a loop of length_s: what rings past the end wraps round."""
    n = n_samples(length_s)
    out = [0.0] * n
    for sig, off in events:
        o = n_samples(off) % n
        while sig:
            take = min(len(sig), n - o)
            out[o:o + take] = [a + b for a, b in zip(out[o:o + take], sig[:take])]
            sig = sig[take:]
            o = 0
    return out


def soft_clip(x, drive=1.0):
    return [math.tanh(v * drive) for v in x]


def fade(x, fade_in=0.002, fade_out=0.01):
    """Short ramps at both ends, so a sound never starts or stops on a step."""
    out = list(x)
    a, r = n_samples(fade_in), n_samples(fade_out)
    for i in range(min(a, len(out))):
        out[i] *= i / a
    for i in range(min(r, len(out))):
        out[len(out) - 1 - i] *= i / r
    return out


def trim(x, floor=0.004):
    """Cuts the tail once it has fallen below `floor` of the peak (-48 dB) for good."""
    top = max(abs(v) for v in x) or 1.0
    end = len(x)
    while end > 1 and abs(x[end - 1]) < floor * top:
        end -= 1
    return x[:end + n_samples(0.005)]


def normalize(x, peak=PEAK):
    top = max(abs(v) for v in x) or 1.0
    return [v * peak / top for v in x]


def remove_dc(x):
    mean = sum(x) / len(x)
    return [v - mean for v in x]


def partials(freq, seconds, ratios, shape="sine"):
    """A sum of (ratio, level, decay seconds) partials over `freq`: bells, pings, clangs."""
    return mix(*[decay(gain(tone(freq * r, seconds, shape), lv), d) for r, lv, d in ratios])


def note_freq(name):
    """'A4' -> 440 Hz; sharps as 'C#5'."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = names[name[0]] + (1 if "#" in name else -1 if name[1] == "b" else 0)
    octave = int(name[-1])
    return 440.0 * 2.0 ** ((semis + 12 * (octave - 4)) / 12.0)


# ---- effects ---------------------------------------------------------------------------------

def shot_pistol():
    crack = decay(bandpass(noise(0.16, 11), 1800, 0.8), 0.022, 0.0005)
    thump = decay(tone(190, 0.16, freq_end=80), 0.04)
    click = decay(highpass(noise(0.01, 12), 3000), 0.002, 0.0002)
    return mix(gain(crack, 1.0), gain(thump, 0.8), gain(click, 0.5))


def shot_rifle():
    crack = decay(highpass(noise(0.26, 21), 2500), 0.006, 0.0003)
    body = decay(lowpass(noise(0.26, 22), 2600), 0.05, 0.001)
    thump = decay(tone(130, 0.26, freq_end=60), 0.05)
    tail = decay(lowpass(noise(0.26, 23), 900), 0.09, 0.01)
    return mix(gain(crack, 0.9), gain(body, 1.0), gain(thump, 0.7), gain(tail, 0.35))


def shot_heavy():
    boom = decay(tone(95, 0.42, freq_end=42), 0.11)
    body = decay(lowpass(noise(0.42, 31), 900), 0.09, 0.002)
    crack = decay(bandpass(noise(0.42, 32), 1400, 0.9), 0.018, 0.0005)
    return soft_clip(mix(gain(boom, 1.0), gain(body, 0.9), gain(crack, 0.5)), 1.4)


def shot_minigun():
    # Short enough to sound 15 times a second without smearing: a buzzy tick and a puff.
    buzz = decay(lowpass(tone(120, 0.075, "square"), 1800), 0.018, 0.0005)
    puff = decay(bandpass(noise(0.075, 41), 1500, 0.7), 0.012, 0.0003)
    return fade(mix(gain(buzz, 0.6), gain(puff, 1.0)), 0.0005, 0.01)


def casing():
    # The brass lands a moment after the shot, bounces once and rolls.
    ping = [(1.0, 1.0, 0.05), (1.47, 0.6, 0.035), (2.09, 0.4, 0.025), (2.83, 0.25, 0.02)]
    first = partials(3100, 0.12, ping)
    second = gain(partials(3250, 0.1, ping), 0.45)
    return mix(silence(0.12), (first, 0.12), (second, 0.21))


def hit_flesh():
    thud = decay(lowpass(noise(0.16, 51), 500), 0.035, 0.001)
    body = decay(tone(110, 0.16, freq_end=70), 0.04)
    slap = decay(bandpass(noise(0.16, 52), 1200, 1.2), 0.008, 0.0005)
    return mix(gain(thud, 1.0), gain(body, 0.7), gain(slap, 0.35))


def hit_helmet():
    ting = partials(1750, 0.3, [(1.0, 1.0, 0.09), (1.63, 0.6, 0.06), (2.52, 0.4, 0.04), (3.7, 0.2, 0.025)])
    click = decay(highpass(noise(0.02, 61), 2500), 0.003, 0.0002)
    return mix(ting, gain(click, 0.6))


def hit_armor():
    clunk = partials(620, 0.22, [(1.0, 1.0, 0.045), (1.52, 0.7, 0.035), (2.3, 0.4, 0.02)])
    thud = decay(lowpass(noise(0.22, 71), 800), 0.025, 0.0005)
    return mix(clunk, gain(thud, 0.8))


def hit_wood():
    knock = decay(bandpass(noise(0.14, 81), 850, 2.5), 0.018, 0.0005)
    tone_ = decay(tone(420, 0.14, freq_end=380), 0.03)
    return mix(gain(knock, 1.0), gain(tone_, 0.5))


def hit_metal():
    clang = partials(540, 0.5, [(1.0, 1.0, 0.16), (2.17, 0.7, 0.12), (3.76, 0.45, 0.08), (5.81, 0.3, 0.05)])
    click = decay(highpass(noise(0.02, 91), 2000), 0.003, 0.0002)
    return mix(clang, gain(click, 0.5))


def hit_paper():
    # A dry flap: filtered noise in a few quick flutters.
    base = bandpass(noise(0.12, 101), 2400, 0.8)
    flutter = [0.6 + 0.4 * math.sin(TAU * 70 * i / RATE) for i in range(len(base))]
    return decay([a * b for a, b in zip(base, flutter)], 0.03, 0.001)


def hit_glass():
    return mix(partials(3400, 0.2, [(1.0, 1.0, 0.05), (1.51, 0.7, 0.04), (2.13, 0.4, 0.03)]),
               gain(decay(highpass(noise(0.02, 111), 4000), 0.003, 0.0002), 0.5))


def hit_concrete():
    crunch = decay(lowpass(noise(0.18, 121), 1300), 0.03, 0.0005)
    grit = decay(bandpass(noise(0.18, 122), 3000, 0.8), 0.012, 0.0005)
    return mix(gain(crunch, 1.0), gain(grit, 0.35))


def enemy_shot():
    # Darker than the soldier's own guns and with a short zip, so a player hears them coming.
    crack = decay(bandpass(noise(0.3, 131), 1100, 0.9), 0.03, 0.0005)
    thump = decay(tone(150, 0.3, freq_end=70), 0.05)
    zip_ = decay(tone(2400, 0.3, "tri", freq_end=900), 0.06, 0.005)
    return mix(gain(crack, 1.0), gain(thump, 0.6), (gain(zip_, 0.12), 0.02))


def gate_chime():
    # A glassy bell on A5; the game plays it a step higher for every attachment of the gun.
    bell = partials(880, 0.9, [(1.0, 1.0, 0.2), (2.0, 0.45, 0.13), (3.01, 0.25, 0.08), (4.2, 0.12, 0.05)])
    shimmer = decay(tone(1760 * 1.003, 0.9), 0.16, 0.01)
    return mix(bell, gain(shimmer, 0.2))


def tier_up():
    notes = ["C6", "E6", "G6", "C7"]
    parts = [(decay(gain(tone(note_freq(n), 0.5, "tri"), 1.0), 0.12, 0.003), k * 0.06) for k, n in enumerate(notes)]
    sweep = decay(bandpass(noise(0.4, 141), 1500, 2.0, center_end=6000), 0.2, 0.05)
    return mix(*parts, (gain(sweep, 0.3), 0.0))


def level_down():
    thunk = decay(tone(320, 0.45, "tri", freq_end=110), 0.13)
    low = decay(lowpass(noise(0.45, 151), 500), 0.05, 0.001)
    second = decay(tone(240, 0.3, "tri", freq_end=90), 0.1)
    return mix(gain(thunk, 1.0), gain(low, 0.6), (gain(second, 0.6), 0.12))


def weapon_crate():
    # The crate's planks crack, then the new gun is racked: two metal clicks.
    crack = decay(bandpass(noise(0.3, 161), 700, 1.5), 0.05, 0.001)
    splinter = decay(highpass(noise(0.3, 162), 2500), 0.02, 0.001)
    rack = partials(2300, 0.1, [(1.0, 1.0, 0.015), (1.7, 0.6, 0.01)])
    chunk = mix(partials(1300, 0.12, [(1.0, 1.0, 0.02), (1.9, 0.5, 0.012)]),
                decay(lowpass(noise(0.12, 163), 900), 0.02, 0.0005))
    return mix(gain(crack, 1.0), gain(splinter, 0.4), (gain(rack, 0.7), 0.2), (gain(chunk, 0.9), 0.3))


def cloth_tear():
    # A rip: band-passed noise cut into grains that come faster as the cloth gives.
    n = n_samples(0.55)
    rng = random.Random(171)
    base = bandpass(noise(0.55, 172), 1900, 0.7, center_end=2800)
    env = [0.0] * n
    t = 0
    while t < n:
        length = int(RATE * (0.004 + 0.008 * rng.random()))
        level = 0.5 + 0.5 * rng.random()
        for i in range(t, min(n, t + length)):
            env[i] = level * (1.0 - (i - t) / length)
        t += length + int(RATE * 0.006 * (1.0 - t / n) * rng.random())
    shape = [min(1.0, i / (0.15 * n)) * (1.0 - max(0.0, (i - 0.7 * n) / (0.3 * n))) for i in range(n)]
    return lowpass([b * e * s for b, e, s in zip(base, env, shape)], 6000)


def cylinder_burst():
    # Glass: a burst of noise and a shower of small pings.
    rng = random.Random(181)
    burst = decay(highpass(noise(0.8, 182), 1800), 0.06, 0.001)
    thud = decay(lowpass(noise(0.8, 183), 400), 0.05, 0.001)
    pings = []
    for k in range(14):
        f = 2600 + 4200 * rng.random()
        at = 0.02 + 0.5 * rng.random() ** 1.6
        p = partials(f, 0.12, [(1.0, 1.0, 0.03), (1.43, 0.5, 0.02)])
        pings.append((gain(p, 0.25 + 0.35 * rng.random()), at))
    return mix(gain(burst, 0.9), gain(thud, 0.7), *pings)


def barrel_blast():
    boom = decay(tone(70, 1.1, freq_end=30), 0.3)
    roar = decay(lowpass(noise(1.1, 191), 1400, 300), 0.26, 0.004)
    crack = decay(highpass(noise(1.1, 192), 1500), 0.04, 0.0005)
    debris = decay(bandpass(noise(1.1, 193), 2500, 1.0), 0.22, 0.15)
    # Dark, not hissy: the whole blast goes through a low-pass before a gentle saturation.
    body = lowpass(lowpass(mix(gain(roar, 1.2), gain(crack, 0.35), (gain(debris, 0.12), 0.25)), 2600), 3200)
    return soft_clip(mix(gain(boom, 1.0), gain(body, 1.6)), 1.2)


def wall_crumble():
    rumble = decay(lowpass(noise(1.0, 201), 600), 0.3, 0.01)
    rng = random.Random(202)
    chunks = [(decay(lowpass(noise(0.1, 203 + k), 1500), 0.02, 0.001), 0.02 + 0.6 * rng.random()) for k in range(9)]
    return mix(gain(rumble, 1.0), *[(gain(c, 0.5), at) for c, at in chunks])


def lift_hum():
    # The cabin's motor while it rides: one second of low hum, a loop (every partial makes a whole
    # number of cycles in it, so it joins without a seam).
    n = RATE
    body = []
    for i in range(n):
        t = i / RATE
        wobble = 0.85 + 0.15 * math.sin(TAU * 3.0 * t)
        hum = sum(math.sin(TAU * 88 * k * t) / k for k in range(1, 6))
        body.append(hum * wobble + 0.05 * math.sin(TAU * 660 * t))
    return body, 1.0


def fever_start():
    sweep = bandpass(noise(0.9, 211), 300, 1.5, center_end=4000)
    sweep = adsr(sweep, 0.5, 0.1, 0.8, 0.3)
    chord = mix(*[lowpass(tone(note_freq(n), 0.9, "saw", freq_end=note_freq(n) * 2.0), 2500) for n in ["A3", "E4", "A4"]])
    chord = adsr(chord, 0.55, 0.05, 0.9, 0.3)
    hit = decay(tone(110, 0.6, freq_end=55), 0.15)
    return mix(gain(sweep, 0.6), gain(chord, 0.35), (gain(hit, 0.8), 0.55))


class NoteCache(dict):
    """A loop plays the same notes again and again: each is synthesised once per key."""

    def __call__(self, key, make):
        if key not in self:
            self[key] = make()
        return self[key]


def fever_loop():
    # Two seconds of pulsing synth at 150 bpm sixteenths; mixed on a ring, so it loops clean.
    beat = 60.0 / 150.0
    length = 4 * beat  # 1.6 s
    step = beat / 4
    events = []
    seq = ["A2", "A2", "A3", "A2", "C3", "A2", "E3", "A2"]
    note = NoteCache()
    for k in range(int(round(length / step))):
        n = seq[k % len(seq)]
        pulse = note(n, lambda: decay(lowpass(tone(note_freq(n), 0.2, "saw"), 1400), 0.05, 0.002))
        events.append((gain(pulse, 0.8 if k % 4 == 0 else 0.5), k * step))
    return ring_mix(length, events), length


def coin():
    first = decay(tone(note_freq("B5"), 0.07, "square"), 0.05, 0.001)
    second = decay(tone(note_freq("E6"), 0.3, "square"), 0.09, 0.001)
    return lowpass(mix(gain(first, 0.7), (gain(second, 0.8), 0.06)), 5000)


def button_tap():
    pop = decay(tone(1100, 0.06, freq_end=550), 0.012, 0.0005)
    tick = decay(highpass(noise(0.01, 221), 3000), 0.002, 0.0002)
    return mix(pop, gain(tick, 0.25))


def brass(name, seconds, level=1.0):
    f = note_freq(name)
    vib = [1.0 + 0.004 * math.sin(TAU * 5.5 * i / RATE) for i in range(n_samples(seconds))]
    ph, out = 0.0, []
    for v in vib:
        out.append(2.0 * (ph - math.floor(ph + 0.5)))
        ph += f * v / RATE
    body = lowpass(out, 600, 2600)
    return gain(adsr(body, 0.02, 0.1, 0.7, min(0.2, seconds * 0.4)), level)


def win_fanfare():
    parts = []
    for k, n in enumerate(["C5", "E5", "G5"]):
        parts.append((brass(n, 0.16), k * 0.13))
    parts.append((brass("C6", 1.1), 0.39))
    for n in ["E5", "G5"]:
        parts.append((brass(n, 1.1, 0.6), 0.39))
    drum = decay(tone(120, 0.5, freq_end=50), 0.12)
    cymbal = decay(highpass(noise(1.4, 231), 5000), 0.4, 0.002)
    return mix(*parts, (gain(drum, 0.7), 0.39), (gain(cymbal, 0.25), 0.39))


def fail_sting():
    parts = []
    for k, n in enumerate(["G4", "F#4", "F4"]):
        parts.append((adsr(lowpass(tone(note_freq(n), 0.3, "tri"), 2000), 0.01, 0.05, 0.8, 0.08), k * 0.28))
    last = tone(note_freq("E4"), 0.65, "tri")
    wob = [0.75 + 0.25 * math.sin(TAU * 6.0 * i / RATE) for i in range(len(last))]
    last = adsr([a * b for a, b in zip(last, wob)], 0.01, 0.1, 0.8, 0.3)
    return mix(*parts, (last, 0.84))


def leaderboard_climb():
    # Quick rising ticks while the row climbs, ending on a bright ding.
    parts = []
    for k in range(10):
        f = 600 * 2.0 ** (k * 1.5 / 12.0)
        parts.append((decay(tone(f, 0.06, "tri"), 0.015, 0.001), k * 0.075))
    ding = partials(note_freq("A6"), 0.45, [(1.0, 1.0, 0.2), (2.0, 0.3, 0.1), (3.0, 0.12, 0.05)])
    return mix(*parts, (ding, 0.78))


def ad_jingle():
    # A bright little tune on a marimba-like voice.
    tune = [("C5", 0.0), ("E5", 0.15), ("G5", 0.3), ("A5", 0.45), ("G5", 0.6), ("C6", 0.8)]
    parts = []
    for n, at in tune:
        f = note_freq(n)
        m = partials(f, 0.45, [(1.0, 1.0, 0.15), (3.99, 0.25, 0.03), (10.0, 0.05, 0.01)])
        parts.append((m, at))
    return mix(*parts)


# ---- music -----------------------------------------------------------------------------------

def kick():
    return mix(decay(tone(140, 0.3, freq_end=45), 0.08), gain(decay(highpass(noise(0.01, 301), 2000), 0.002, 0.0002), 0.3))


def snare():
    return mix(gain(decay(bandpass(noise(0.25, 302), 1800, 0.7), 0.06, 0.001), 1.0),
               gain(decay(tone(190, 0.25, freq_end=160), 0.04), 0.5))


def hat(seed=303, length=0.015):
    return decay(highpass(noise(0.08, seed), 6000), length, 0.0005)


def pluck(name, seconds=0.5, shape="tri", cutoff=2200, level=1.0, d=0.18):
    return gain(decay(lowpass(tone(note_freq(name), seconds, shape), cutoff), d, 0.003), level)


def pad(names, seconds, level=1.0):
    voices = []
    for k, n in enumerate(names):
        f = note_freq(n)
        voices.append(tone(f, seconds, "tri"))
        voices.append(gain(tone(f * 1.004, seconds, "sine", phase=0.25 * k), 0.6))
    return gain(adsr(lowpass(mix(*voices), 1400), 0.25, 0.3, 0.75, 0.4), level / len(names))


def music_menu():
    # Four bars at 120 bpm: Cmaj7, Am7, Fmaj7, G; soft pad, plucked arpeggio, bass and brushes.
    beat = 0.5
    bar = 4 * beat
    length = 4 * bar
    chords = [["C4", "E4", "G4", "B4"], ["A3", "C4", "E4", "G4"], ["F3", "A3", "C4", "E4"], ["G3", "B3", "D4", "F4"]]
    basses = ["C3", "A2", "F2", "G2"]
    arps = [["C5", "G4", "E5", "G4"], ["A4", "E4", "C5", "E4"], ["F4", "C5", "A4", "C5"], ["G4", "D5", "B4", "D5"]]
    events, note = [], NoteCache()

    for b in range(4):
        t0 = b * bar
        events.append((note(("pad", b), lambda: pad(chords[b], bar, 0.55)), t0))
        events.append((note(("bass", b), lambda: pluck(basses[b], 0.9, "sine", 600, 0.7, 0.35)), t0))
        events.append((note(("bass", b), lambda: pluck(basses[b], 0.9, "sine", 600, 0.7, 0.35)), t0 + 2 * beat))
        for k in range(8):
            n = arps[b][k % 4]
            events.append((note(("arp", n), lambda: pluck(n, 0.5, "tri", 2600, 0.3, 0.15)), t0 + k * beat / 2))
        for k in range(4):
            events.append((note("kick", lambda: gain(kick(), 0.45)), t0 + k * beat) if k % 2 == 0 else
                          (note("brush", lambda: gain(hat(304, 0.05), 0.25)), t0 + k * beat))
            events.append((note("hat", lambda: gain(hat(), 0.12)), t0 + k * beat + beat / 2))
    return ring_mix(length, events), length


def music_run():
    # Four bars at 140 bpm in A minor: Am, F, C, G; kick on the beat, snare on two and four,
    # eighth-note hats and bass, a sixteenth-note arpeggio on top.
    beat = 60.0 / 140.0
    bar = 4 * beat
    length = 4 * bar
    basses = ["A2", "F2", "C3", "G2"]
    arps = [["A4", "C5", "E5", "C5"], ["F4", "A4", "C5", "A4"], ["G4", "C5", "E5", "C5"], ["G4", "B4", "D5", "B4"]]
    events, note = [], NoteCache()

    for b in range(4):
        t0 = b * bar
        for k in range(4):
            events.append((note("kick", lambda: gain(kick(), 0.8)), t0 + k * beat))
            if k % 2 == 1:
                events.append((note("snare", lambda: gain(snare(), 0.45)), t0 + k * beat))
        for k in range(8):
            events.append((note("hat", lambda: gain(hat(), 0.22)), t0 + k * beat / 2))
            n = basses[b]
            events.append((note(("bass", n), lambda: pluck(n, 0.25, "saw", 700, 0.55, 0.09)), t0 + k * beat / 2))
        for k in range(16):
            n = arps[b][k % 4]
            events.append((note(("arp", n), lambda: pluck(n, 0.2, "square", 1800, 0.12, 0.06)), t0 + k * beat / 4))
    return ring_mix(length, events), length


# ---- the table -------------------------------------------------------------------------------
# name: (maker, volume, priority, max copies at once, pitch wander, loop)
EFFECTS = {
    "shot_pistol": (shot_pistol, 0.45, 6, 4, 0.05, False),
    "shot_rifle": (shot_rifle, 0.45, 6, 4, 0.05, False),
    "shot_heavy": (shot_heavy, 0.5, 6, 3, 0.04, False),
    "shot_minigun": (shot_minigun, 0.4, 6, 4, 0.06, False),
    "casing": (casing, 0.14, 1, 3, 0.08, False),
    "hit_flesh": (hit_flesh, 0.45, 3, 3, 0.1, False),
    "hit_helmet": (hit_helmet, 0.4, 3, 3, 0.08, False),
    "hit_armor": (hit_armor, 0.45, 3, 3, 0.08, False),
    "hit_wood": (hit_wood, 0.45, 3, 3, 0.1, False),
    "hit_metal": (hit_metal, 0.35, 3, 3, 0.08, False),
    "hit_paper": (hit_paper, 0.4, 3, 3, 0.1, False),
    "hit_glass": (hit_glass, 0.35, 3, 3, 0.08, False),
    "hit_concrete": (hit_concrete, 0.45, 3, 3, 0.1, False),
    "enemy_shot": (enemy_shot, 0.5, 7, 4, 0.05, False),
    "gate_chime": (gate_chime, 0.6, 8, 3, 0.0, False),
    "tier_up": (tier_up, 0.6, 8, 1, 0.0, False),
    "level_down": (level_down, 0.75, 9, 2, 0.0, False),
    "weapon_crate": (weapon_crate, 0.7, 8, 2, 0.0, False),
    "cloth_tear": (cloth_tear, 0.6, 7, 2, 0.06, False),
    "cylinder_burst": (cylinder_burst, 0.6, 7, 3, 0.05, False),
    "barrel_blast": (barrel_blast, 0.8, 8, 2, 0.04, False),
    "wall_crumble": (wall_crumble, 0.7, 7, 2, 0.04, False),
    "lift_hum": (None, 0.25, 6, 1, 0.0, True),
    "fever_start": (fever_start, 0.75, 9, 1, 0.0, False),
    "fever_loop": (None, 0.3, 9, 1, 0.0, True),
    "coin": (coin, 0.35, 5, 6, 0.03, False),
    "button_tap": (button_tap, 0.5, 9, 2, 0.0, False),
    "win_fanfare": (win_fanfare, 0.75, 10, 1, 0.0, False),
    "fail_sting": (fail_sting, 0.55, 10, 1, 0.0, False),
    "leaderboard_climb": (leaderboard_climb, 0.6, 9, 1, 0.0, False),
    "ad_jingle": (ad_jingle, 0.6, 9, 1, 0.0, False),
}
MUSIC = {"music_menu": (music_menu, 0.55), "music_run": (music_run, 0.5)}


def to_wav(samples):
    pcm = struct.pack("<%dh" % len(samples), *[max(-32767, min(32767, int(round(v * 32767)))) for v in samples])
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(pcm), b"WAVE", b"fmt ", 16, 1, 1, RATE, RATE * 2,
                         2, 16, b"data", len(pcm))
    return header + pcm


def render(name):
    """The finished samples of one sound (effects get short edge ramps; loops are left whole)."""
    if name in MUSIC:
        samples, _ = MUSIC[name][0]()
        return normalize(remove_dc(samples), 0.8)
    if name in ("fever_loop", "lift_hum"):
        samples, _ = (fever_loop if name == "fever_loop" else lift_hum)()
        return normalize(remove_dc(samples))
    samples = trim(normalize(remove_dc(EFFECTS[name][0]())))
    # A tail that still rings is faded over its last tenth (10 to 80 ms), never cut.
    return fade(samples, 0.002, min(0.08, max(0.01, 0.1 * len(samples) / RATE)))


def main(argv):
    table = []
    total = 0
    for name in sorted(list(EFFECTS) + list(MUSIC)):
        data = to_wav(render(name))
        total += len(data)
        gen_common.write_bytes("sounds/%s.wav" % name, data)
        if name in MUSIC:
            table.append({"name": name, "file": name + ".wav", "bus": "music", "volume": MUSIC[name][1],
                          "loop": True})
        else:
            _, volume, priority, voices, jitter, loop = EFFECTS[name]
            entry = {"name": name, "file": name + ".wav", "bus": "effects", "volume": volume, "priority": priority,
                     "max_voices": voices, "pitch_jitter": jitter}
            if loop:
                entry["loop"] = True
            table.append(entry)
    if total > BUDGET_BYTES:
        print("gen_sounds: the sounds take %d bytes, over the budget of %d" % (total, BUDGET_BYTES), file=sys.stderr)
        return 1
    gen_common.write_json("sounds/sounds.json", {
        "_comment": "Made by tools/gen_sounds.py. Read by src/platform/audio.cpp; the names the game plays are in "
                    "src/boot/sound_names.h.",
        "button_click": "button_tap",
        "total_bytes": total,
        "sounds": table,
    })
    print("gen_sounds: %d sounds, %d bytes" % (len(table), total))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
