#!/usr/bin/env python3
"""Synthesizes every sound effect and music loop of the game into
content/sounds/ (mono 16-bit WAV, 22050 Hz) and writes
content/sounds/manifest.json.  Python 3 standard library only.

    python3 tools/content/make_sounds.py [--out content/sounds] [--only NAME...]
"""
import argparse
import json
import math
import os
import random
import struct
import wave

RATE = 22050
TAU = 2 * math.pi


# --------------------------------------------------------------------------
# basic building blocks (lists of floats in -1..1)
# --------------------------------------------------------------------------
def n_of(sec):
    return int(sec * RATE)


def silence(sec):
    return [0.0] * n_of(sec)


def osc(kind, freq, sec, phase=0.0, sweep=None):
    """Oscillator; freq may be a function of time t (seconds) when sweep is set."""
    n = n_of(sec)
    out = [0.0] * n
    ph = phase
    for i in range(n):
        t = i / RATE
        f = sweep(t) if sweep else freq
        ph += f / RATE
        x = ph - math.floor(ph)
        if kind == "sine":
            v = math.sin(TAU * x)
        elif kind == "square":
            v = 1.0 if x < 0.5 else -1.0
        elif kind == "pulse":
            v = 1.5 if x < 0.25 else -0.5
        elif kind == "saw":
            v = 2.0 * x - 1.0
        else:  # triangle
            v = 4.0 * abs(x - 0.5) - 1.0
        out[i] = v
    return out


def noise(sec, seed=1):
    r = random.Random(seed)
    return [r.uniform(-1, 1) for _ in range(n_of(sec))]


def lowpass(x, cutoff, cutoff_end=None):
    out = [0.0] * len(x)
    y = 0.0
    n = len(x)
    for i in range(n):
        c = cutoff if cutoff_end is None else cutoff + (cutoff_end - cutoff) * i / max(1, n - 1)
        a = 1 - math.exp(-TAU * c / RATE)
        y += a * (x[i] - y)
        out[i] = y
    return out


def highpass(x, cutoff):
    lp = lowpass(x, cutoff)
    return [a - b for a, b in zip(x, lp)]


def env_exp(x, decay, attack=0.002):
    """Attack then exponential decay (decay = time to fall to ~1/e)."""
    na = max(1, n_of(attack))
    out = [0.0] * len(x)
    for i, v in enumerate(x):
        t = i / RATE
        e = (i / na) if i < na else math.exp(-(t - attack) / decay)
        out[i] = v * e
    return out


def env_adsr(x, a=0.01, d=0.1, s=0.7, r=0.1):
    n = len(x)
    na, nd, nr = n_of(a), n_of(d), n_of(r)
    out = [0.0] * n
    for i, v in enumerate(x):
        if i < na:
            e = i / max(1, na)
        elif i < na + nd:
            e = 1 - (1 - s) * (i - na) / max(1, nd)
        else:
            e = s
        if i > n - nr:
            e *= max(0.0, (n - i) / max(1, nr))
        out[i] = v * e
    return out


def gain(x, g):
    return [v * g for v in x]


def mix(*tracks):
    n = max(len(t) for t in tracks)
    out = [0.0] * n
    for t in tracks:
        for i, v in enumerate(t):
            out[i] += v
    return out


def add_at(buf, x, start, g=1.0):
    end = min(len(buf), start + len(x))
    for i in range(start, end):
        buf[i] += x[i - start] * g


def concat(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def echo(x, delay, fb, n=3):
    out = list(x) + [0.0] * (n_of(delay) * n)
    d = n_of(delay)
    for k in range(1, n + 1):
        g = fb ** k
        for i, v in enumerate(x):
            out[i + d * k] += v * g
    return out


def normalize(x, peak=0.85):
    m = max(1e-9, max(abs(v) for v in x))
    return [v * peak / m for v in x]


def fade_edges(x, fin=0.002, fout=0.01):
    n = len(x)
    a, b = n_of(fin), n_of(fout)
    out = list(x)
    for i in range(min(a, n)):
        out[i] *= i / max(1, a)
    for i in range(min(b, n)):
        out[n - 1 - i] *= i / max(1, b)
    return out


def soft_clip(x, drive=1.5):
    return [math.tanh(v * drive) / math.tanh(drive) for v in x]


def write_wav(path, x):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, v)) * 32767)) for v in x))


def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12.0)


# --------------------------------------------------------------------------
# sound effects
# --------------------------------------------------------------------------
def gunshot(body_f, body_dec, noise_dec, cut, cut_end, length, seed, click=0.6, tail=0.0):
    nz = env_exp(lowpass(noise(length, seed), cut, cut_end), noise_dec)
    body = env_exp(osc("sine", 0, length, sweep=lambda t: body_f * (0.5 + 0.5 * math.exp(-t * 30))), body_dec)
    ck = env_exp(highpass(noise(0.01, seed + 5), 2000), 0.002)
    s = mix(nz, gain(body, 0.7), gain(ck, click))
    if tail:
        s = echo(s, 0.07, tail, 3)
    return soft_clip(normalize(s, 0.9), 1.8)


def sfx_table():
    S = {}
    S["shot_pistol"] = lambda: gunshot(180, 0.04, 0.05, 5000, 900, 0.25, 1)
    S["shot_revolver"] = lambda: gunshot(140, 0.07, 0.09, 4200, 600, 0.45, 2, tail=0.25)
    S["shot_m16"] = lambda: gunshot(200, 0.03, 0.04, 6000, 1400, 0.18, 3)
    S["shot_rocket_launcher"] = lambda: normalize(mix(
        env_exp(lowpass(noise(0.9, 4), 1800, 300), 0.35),
        gain(env_exp(osc("saw", 0, 0.9, sweep=lambda t: 90 + 60 * math.exp(-t * 4)), 0.3), 0.25),
        gain(env_exp(osc("sine", 0, 0.9, sweep=lambda t: 60 * (1 + math.exp(-t * 10))), 0.2), 0.8)), 0.85)
    S["shot_shotgun"] = lambda: gunshot(110, 0.09, 0.14, 3500, 400, 0.55, 5, click=0.8, tail=0.2)
    S["shot_smg"] = lambda: gunshot(240, 0.025, 0.03, 6500, 1800, 0.13, 6, click=0.4)
    S["shot_sniper_rifle"] = lambda: gunshot(120, 0.1, 0.12, 7000, 500, 0.8, 7, click=1.0, tail=0.35)
    S["shot_ak47"] = lambda: gunshot(170, 0.035, 0.05, 5200, 1100, 0.2, 8)

    def dry():
        a = env_exp(highpass(noise(0.04, 9), 3000), 0.004)
        b = env_exp(osc("square", 1800, 0.03), 0.004)
        return normalize(concat(mix(a, gain(b, 0.3)), silence(0.05), gain(mix(a, gain(b, 0.2)), 0.6)), 0.6)
    S["dry_fire"] = dry

    def reload():
        c1 = env_exp(mix(highpass(noise(0.05, 10), 1500), gain(osc("square", 900, 0.05), 0.2)), 0.01)
        c2 = env_exp(mix(highpass(noise(0.06, 11), 1000), gain(osc("square", 600, 0.06), 0.3)), 0.015)
        return normalize(concat(c1, silence(0.18), c2, silence(0.05)), 0.6)
    S["reload"] = reload

    def explosion(length=1.4, seed=12):
        nz = env_exp(lowpass(noise(length, seed), 2500, 150), 0.35, attack=0.005)
        boom = env_exp(osc("sine", 0, length, sweep=lambda t: 30 + 70 * math.exp(-t * 6)), 0.4)
        crack = env_exp(highpass(noise(0.1, seed + 1), 1500), 0.02)
        return soft_clip(normalize(mix(nz, gain(boom, 1.2), gain(crack, 0.5)), 0.95), 2.0)
    S["explosion"] = explosion
    S["explosion_small"] = lambda: gain(explosion(0.8, 13), 0.8)

    S["grenade_throw"] = lambda: normalize(env_adsr(lowpass(noise(0.3, 14), 600, 2500), 0.12, 0.05, 0.6, 0.12), 0.5)
    S["grenade_bounce"] = lambda: normalize(mix(env_exp(osc("triangle", 0, 0.15, sweep=lambda t: 520 - 800 * t), 0.03),
                                                gain(env_exp(highpass(noise(0.15, 15), 2000), 0.01), 0.4)), 0.6)
    S["melee_swing"] = lambda: normalize(env_adsr(lowpass(highpass(noise(0.28, 16), 500), 1200, 4000), 0.08, 0.05, 0.8, 0.12), 0.55)
    S["melee_hit"] = lambda: normalize(mix(env_exp(osc("sine", 0, 0.25, sweep=lambda t: 160 * math.exp(-t * 8) + 60), 0.06),
                                           env_exp(lowpass(noise(0.25, 17), 3000, 500), 0.04)), 0.85)

    def voice(f0, f1, length, seed, vib=6.0, bright=2500):
        def fr(t):
            return (f0 + (f1 - f0) * t / length) * (1 + 0.03 * math.sin(TAU * vib * t))
        tone = mix(osc("saw", 0, length, sweep=fr), gain(osc("sine", 0, length, sweep=fr), 1.5))
        tone = lowpass(tone, bright)
        return normalize(env_adsr(tone, 0.01, 0.05, 0.8, length * 0.5), 0.6)
    S["hurt_0"] = lambda: voice(420, 300, 0.18, 18)
    S["hurt_1"] = lambda: voice(500, 340, 0.16, 19, bright=2000)
    S["hurt_2"] = lambda: voice(380, 250, 0.2, 20, bright=3000)
    S["death_0"] = lambda: concat(voice(480, 420, 0.12, 21), voice(420, 160, 0.5, 22, vib=9))
    S["death_1"] = lambda: normalize(mix(voice(360, 120, 0.6, 23, vib=12), gain(env_exp(lowpass(noise(0.6, 24), 900), 0.2), 0.3)), 0.6)
    S["die"] = lambda: normalize(concat(*[env_adsr(osc("triangle", midi(n), 0.16), 0.01, 0.05, 0.7, 0.06)
                                          for n in (67, 63, 60)], env_adsr(osc("triangle", midi(55), 0.4), 0.01, 0.1, 0.6, 0.3)), 0.5)

    for k in range(4):
        def step(k=k):
            nz = env_exp(lowpass(noise(0.09, 30 + k), 900 + k * 150), 0.02)
            th = env_exp(osc("sine", 0, 0.09, sweep=lambda t, k=k: 110 + k * 12 - 200 * t), 0.02)
            return normalize(mix(nz, gain(th, 0.6)), 0.35)
        S["footstep_%d" % k] = step
    S["jump_0"] = lambda: normalize(env_exp(osc("square", 0, 0.18, sweep=lambda t: 300 + 900 * t), 0.08), 0.3)
    S["jump_1"] = lambda: normalize(env_exp(lowpass(osc("pulse", 0, 0.2, sweep=lambda t: 260 + 1100 * t), 3000), 0.09), 0.3)
    S["land_0"] = lambda: normalize(mix(env_exp(lowpass(noise(0.15, 40), 700), 0.04),
                                        gain(env_exp(osc("sine", 0, 0.15, sweep=lambda t: 90 - 150 * t), 0.05), 0.8)), 0.5)
    S["land_1"] = lambda: normalize(mix(env_exp(lowpass(noise(0.15, 41), 500), 0.05),
                                        gain(env_exp(osc("sine", 0, 0.15, sweep=lambda t: 75 - 120 * t), 0.06), 0.8)), 0.5)

    def arp(notes, step=0.06, kind="square", dec=0.12, cut=4000, last=0.25, vol=0.5):
        out = [0.0] * n_of(step * len(notes) + last + dec * 3)
        for i, n in enumerate(notes):
            ln = dec * 3 if i < len(notes) - 1 else last + dec * 2
            tone = lowpass(env_exp(osc(kind, midi(n), ln), dec), cut)
            add_at(out, tone, n_of(i * step))
        return fade_edges(normalize(out, vol))
    S["pickup_weapon"] = lambda: normalize(mix(arp([60, 67, 72], 0.05, "square", 0.08, 3000, 0.1),
                                               gain(env_exp(highpass(noise(0.1, 50), 2500), 0.02), 0.5)), 0.55)
    S["pickup_powerup"] = lambda: arp([72, 76, 79, 84, 88], 0.05, "triangle", 0.1, 6000, 0.3, 0.55)
    S["coin"] = lambda: arp([83, 88], 0.07, "square", 0.09, 5000, 0.25, 0.45)
    S["buy_success"] = lambda: arp([72, 76, 79, 84, 79, 84], 0.07, "pulse", 0.1, 4500, 0.35, 0.5)
    S["daily_gift"] = lambda: echo(arp([67, 72, 76, 79, 84, 88, 91], 0.06, "triangle", 0.12, 7000, 0.4, 0.5), 0.12, 0.35)
    S["support_item"] = lambda: arp([64, 71, 76], 0.05, "triangle", 0.1, 6000, 0.2, 0.45)

    def swoosh(up=True, length=0.7, seed=60):
        nz = lowpass(noise(length, seed), 300 if up else 3000, 3000 if up else 300)
        tone = osc("sine", 0, length, sweep=(lambda t: 200 + 900 * t / length) if up else (lambda t: 1100 - 900 * t / length))
        wob = [math.sin(TAU * 9 * i / RATE) * 0.5 + 0.5 for i in range(len(tone))]
        tone = [a * b for a, b in zip(tone, wob)]
        return normalize(env_adsr(mix(nz, gain(tone, 0.4)), 0.05, 0.1, 0.8, 0.3), 0.5)
    S["portal_enter"] = lambda: swoosh(True)
    S["portal_exit"] = lambda: swoosh(False, 0.6, 61)
    S["jump_pad"] = lambda: normalize(mix(env_exp(osc("sine", 0, 0.45, sweep=lambda t: 150 + 1200 * t * (1 + 3 * math.exp(-t * 20) * math.sin(TAU * 30 * t))), 0.15),
                                          gain(env_exp(osc("triangle", 0, 0.45, sweep=lambda t: 300 + 1800 * t), 0.12), 0.5)), 0.55)
    S["spawn"] = lambda: echo(arp([60, 64, 67, 72], 0.04, "sine", 0.12, 8000, 0.25, 0.4), 0.09, 0.3)
    S["smoke_puff"] = lambda: normalize(env_adsr(lowpass(noise(0.4, 70), 1500, 200), 0.02, 0.1, 0.5, 0.25), 0.45)
    S["emote_pop"] = lambda: normalize(env_exp(osc("sine", 0, 0.15, sweep=lambda t: 500 + 2500 * t), 0.05), 0.45)

    # match flow
    S["kill"] = lambda: normalize(mix(arp([76, 83], 0.06, "square", 0.1, 5000, 0.2, 0.6),
                                      gain(env_exp(highpass(noise(0.05, 80), 3000), 0.01), 0.3)), 0.6)
    S["countdown_beep"] = lambda: fade_edges(normalize(env_adsr(osc("square", 880, 0.18), 0.005, 0.05, 0.6, 0.05), 0.45))
    S["timer_tick"] = lambda: fade_edges(normalize(env_exp(osc("sine", 1500, 0.08), 0.015), 0.5))

    def start_fight():
        chord = mix(*[env_adsr(lowpass(osc("saw", midi(n), 0.9), 3000), 0.01, 0.2, 0.6, 0.4) for n in (60, 64, 67, 72)])
        hit = arp([60, 67, 72], 0.05, "square", 0.06, 4000, 0.05, 0.8)
        return fade_edges(normalize(concat(hit, chord), 0.7))
    S["start_fight"] = start_fight

    def fanfare(notes, durs, kind="pulse"):
        parts = []
        for n, d in zip(notes, durs):
            t = mix(env_adsr(lowpass(osc(kind, midi(n), d), 4000), 0.01, 0.05, 0.7, 0.05),
                    gain(env_adsr(osc("sine", midi(n - 12), d), 0.01, 0.05, 0.7, 0.05), 0.6))
            parts.append(t)
        return fade_edges(normalize(echo(concat(*parts), 0.15, 0.25), 0.65), 0.002, 0.2)
    S["game_over_win"] = lambda: fanfare([67, 72, 76, 79, 76, 79, 84], [0.12, 0.12, 0.12, 0.25, 0.12, 0.12, 0.7])
    S["game_over_lose"] = lambda: fanfare([67, 66, 65, 64], [0.25, 0.25, 0.25, 0.8], "triangle")

    # menu ui
    S["ui_click"] = lambda: fade_edges(normalize(env_exp(osc("sine", 0, 0.06, sweep=lambda t: 1200 - 6000 * t), 0.012), 0.45))
    S["ui_popup"] = lambda: fade_edges(normalize(env_exp(osc("triangle", 0, 0.18, sweep=lambda t: 400 + 2200 * t), 0.06), 0.45))
    S["ui_close"] = lambda: fade_edges(normalize(env_exp(osc("triangle", 0, 0.18, sweep=lambda t: 1000 - 2500 * t), 0.06), 0.45))
    S["ui_play"] = lambda: arp([67, 74, 79], 0.05, "square", 0.07, 3500, 0.15, 0.5)
    return S


# --------------------------------------------------------------------------
# music
# --------------------------------------------------------------------------
def kick():
    return env_exp(osc("sine", 0, 0.35, sweep=lambda t: 45 + 110 * math.exp(-t * 25)), 0.12)


def snare(seed=3):
    return mix(gain(env_exp(highpass(noise(0.2, seed), 900), 0.05), 0.7),
               gain(env_exp(osc("triangle", 190, 0.2), 0.04), 0.5))


def hat(seed=4, dec=0.02):
    return gain(env_exp(highpass(noise(0.08, seed), 6000), dec), 0.35)


def pluck(freq, length, kind="square", cut=2500, dec=0.15):
    return env_exp(lowpass(osc(kind, freq, length), cut, cut * 0.3), dec)


def pad(freqs, length):
    out = [0.0] * n_of(length)
    for f in freqs:
        for det in (-0.004, 0.004):
            add_at(out, osc("triangle", f * (1 + det), length), 0, 0.5)
    return env_adsr(lowpass(out, 1400), length * 0.25, 0.1, 0.9, length * 0.3)


def render_loop(bpm, bars, chords, seed, style):
    beat = 60.0 / bpm
    bar = beat * 4
    total = bar * bars
    tail = 2.0
    buf = [0.0] * n_of(total + tail)
    rnd = random.Random(seed)
    K, SN, H = kick(), snare(), hat()
    H2 = hat(5, 0.06)

    def at(t):
        return n_of(t)

    # cache synthesized notes (pure python synthesis is slow)
    cache = {}

    def note(key, fn):
        if key not in cache:
            cache[key] = fn()
        return cache[key]

    scale_tones = None
    for b in range(bars):
        root, quality = chords[b % len(chords)]
        third = 3 if quality == "m" else 4
        triad = [root, root + third, root + 7]
        t0 = b * bar
        section = (b // 4) % 4
        # pads
        p = note(("pad", tuple(triad), bar), lambda: pad([midi(n + 12) for n in triad], bar + 0.6))
        add_at(buf, p, at(t0), 0.09 if style == "menu" else 0.06)
        # bass
        if style == "menu":
            for k, (off, ln) in enumerate(((0, 1.5), (1.5, 0.5), (2, 1.5), (3.5, 0.5))):
                n = root - 12 + (7 if k == 2 else 0)
                s = note(("bass", n, ln), lambda n=n, ln=ln: env_adsr(lowpass(osc("triangle", midi(n), ln * beat), 800),
                                                                       0.01, 0.1, 0.8, 0.08))
                add_at(buf, s, at(t0 + off * beat), 0.32)
        else:
            for k in range(8):
                n = root - 12 + (12 if k % 4 == 3 else 0)
                s = note(("bassm", n), lambda n=n: env_adsr(lowpass(osc("saw", midi(n), beat * 0.45), 700, 300),
                                                             0.005, 0.08, 0.7, 0.05))
                add_at(buf, s, at(t0 + k * beat / 2), 0.3)
        # drums
        if style == "menu":
            for k in range(4):
                if k in (0, 2):
                    add_at(buf, K, at(t0 + k * beat), 0.5)
                if k in (1, 3) and section > 0:
                    add_at(buf, SN, at(t0 + k * beat), 0.22)
                add_at(buf, H, at(t0 + k * beat + beat / 2), 0.5)
        else:
            for k in range(4):
                add_at(buf, K, at(t0 + k * beat), 0.6)
                if k in (1, 3):
                    add_at(buf, SN, at(t0 + k * beat), 0.35)
                for h in range(2):
                    add_at(buf, H if h == 0 else H2, at(t0 + k * beat + h * beat / 2), 0.45 if h else 0.3)
            if b % 4 == 3:
                for k in range(4):
                    add_at(buf, SN, at(t0 + 3 * beat + k * beat / 4), 0.12 + 0.05 * k)
        # arpeggio / lead
        if style == "menu":
            pattern = [0, 1, 2, 1, 2, 3, 2, 1] if section % 2 == 0 else [0, 2, 1, 3, 2, 1, 0, 2]
            tones = triad + [root + 12]
            for k, pi in enumerate(pattern):
                n = tones[pi] + 12
                s = note(("pl", n), lambda n=n: pluck(midi(n), beat * 0.9, "triangle", 3000, 0.25))
                add_at(buf, s, at(t0 + k * beat / 2), 0.16)
            if section in (1, 3):
                mel = [triad[2] + 12, triad[1] + 12, triad[0] + 12 + (2 if b % 2 else 0)]
                for k, n in enumerate(mel):
                    s = note(("bell", n), lambda n=n: mix(env_exp(osc("sine", midi(n + 12), beat * 1.3), 0.4),
                                                         gain(env_exp(osc("sine", midi(n + 24), beat * 1.3), 0.15), 0.3)))
                    add_at(buf, s, at(t0 + k * beat * 1.33), 0.12)
        else:
            if section >= 1:
                tones = [triad[0] + 12, triad[1] + 12, triad[2] + 12, triad[0] + 24]
                rr = random.Random(seed * 100 + b % 8)
                k = 0.0
                while k < 4:
                    d = rr.choice([0.5, 0.5, 1.0, 0.25, 0.25]) if section != 2 else rr.choice([0.5, 1.0])
                    if rr.random() < 0.8:
                        n = rr.choice(tones)
                        s = note(("lead", n, d), lambda n=n, d=d: env_adsr(lowpass(osc("pulse", midi(n), d * beat), 3500),
                                                                           0.005, 0.05, 0.6, 0.04))
                        add_at(buf, s, at(t0 + k * beat), 0.11)
                    k += d
            for k in range(8):
                n = triad[k % 3] + 24
                s = note(("sp", n), lambda n=n: pluck(midi(n), beat * 0.4, "square", 4000, 0.05))
                add_at(buf, s, at(t0 + k * beat / 2), 0.05)
    # wrap the tail around so the loop is seamless
    n = n_of(total)
    out = buf[:n]
    for i in range(n, len(buf)):
        out[i - n] += buf[i]
    out = echo(out, beat * 0.75, 0.18, 2)
    loop = out[:n]
    for i in range(n, len(out)):
        loop[i - n] += out[i]
    return soft_clip(normalize(loop, 0.8), 1.2)


MUSIC = {
    "music_menu": dict(bpm=100, bars=12, chords=[(60, ""), (57, "m"), (53, ""), (55, "")], seed=1, style="menu"),
    "music_match": dict(bpm=128, bars=16, chords=[(57, "m"), (53, ""), (48, ""), (55, "")], seed=2, style="match"),
}

GROUPS = {
    "footsteps": ["footstep_0", "footstep_1", "footstep_2", "footstep_3"],
    "jump": ["jump_0", "jump_1"],
    "land": ["land_0", "land_1"],
    "hurt": ["hurt_0", "hurt_1", "hurt_2"],
    "death": ["death_0", "death_1"],
}

ROLES = {
    "weapon_shoot": {"pistol": "shot_pistol", "revolver": "shot_revolver", "m16": "shot_m16",
                     "rocket_launcher": "shot_rocket_launcher", "shotgun": "shot_shotgun", "smg": "shot_smg",
                     "sniper_rifle": "shot_sniper_rifle", "ak47": "shot_ak47"},
    "weapon_dry": "dry_fire", "grenade_impact": "grenade_bounce", "grenade_throw": "grenade_throw",
    "explosion": "explosion", "melee_attack": "melee_swing", "melee_hit": "melee_hit",
    "pickup_weapon": "pickup_weapon", "pickup_powerup": "pickup_powerup",
    "portal_enter": "portal_enter", "portal_exit": "portal_exit", "jump_pad_launch": "jump_pad",
    "hud_countdown": "countdown_beep", "hud_kill": "kill", "hud_die": "die", "hud_time_tick": "timer_tick",
    "hud_start": "start_fight",
    "menu_attack": "melee_swing", "menu_hit": "melee_hit", "menu_smoke_puff": "smoke_puff", "menu_coin_pickup": "coin",
    "menu_support_item": "support_item", "menu_buy_success": "buy_success", "menu_victory": "game_over_win",
    "menu_lose": "game_over_lose", "menu_popup": "ui_popup", "menu_play": "ui_play", "menu_close": "ui_close",
    "menu_daily_gift": "daily_gift", "menu_click": "ui_click",
    "character_footsteps": "footsteps", "character_jump": "jump", "character_land": "land",
    "character_hurt": "hurt", "character_death": "death", "character_spawn": "spawn", "emote_show": "emote_pop",
    "weapon_reload": "reload",
    "music_backgrounds": ["music_menu", "music_match"],
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.normpath(os.path.join(here, "..", "..", "content", "sounds")))
    ap.add_argument("--only", nargs="*")
    a = ap.parse_args()
    table = sfx_table()
    sounds = {}
    for name, fn in table.items():
        rel = "sfx/%s.wav" % name
        if not a.only or name in a.only:
            x = fade_edges(fn())
            write_wav(os.path.join(a.out, rel), x)
        sounds[name] = {"file": "sounds/" + rel, "kind": "sfx", "volume": 1.0}
    for name, cfg in MUSIC.items():
        rel = "music/%s.wav" % name
        if not a.only or name in a.only:
            x = render_loop(**cfg)
            write_wav(os.path.join(a.out, rel), x)
        sounds[name] = {"file": "sounds/" + rel, "kind": "music", "loop": True, "volume": 0.8,
                        "bpm": cfg["bpm"], "seconds": round(cfg["bars"] * 4 * 60.0 / cfg["bpm"], 3)}
    for name in sounds:
        p = os.path.join(a.out, sounds[name]["file"][len("sounds/"):])
        with wave.open(p) as w:
            sounds[name]["seconds"] = round(w.getnframes() / w.getframerate(), 3)
    man = {"format": 1, "root": "content", "sample_rate": RATE, "channels": 1, "bits": 16,
           "note": ("'file' is relative to the content folder. groups list clips of which one is picked at random; "
                    "roles name the clip (or group) meant for each game event. The kill clip is meant to be "
                    "played at raised pitch for multikills. Music clips loop seamlessly."),
           "sounds": sounds, "groups": GROUPS, "roles": ROLES}
    with open(os.path.join(a.out, "manifest.json"), "w") as f:
        json.dump(man, f, indent=1)
        f.write("\n")
    print("wrote %d sounds to %s" % (len(sounds), a.out))


if __name__ == "__main__":
    main()
