"""Weapons, projectiles, effects, pickups, emotes, map tiles, backgrounds and UI."""
import math
import random
from svgkit import (OUTLINE, rect, circle, ellipse, path, line, poly, polyline, g,
                    lin_grad, rad_grad, star_points, mix, fmt)

OL = OUTLINE
M1, M2, M3 = "#7d8794", "#56606c", "#3a414b"    # metal light / mid / dark
WD1, WD2 = "#b9773d", "#8a5427"                   # wood
ST = dict(stroke=OL, stroke_width=2, stroke_linejoin="round")


def anim(man, name, frames, fps, loop=False):
    man["animations"][name] = {"fps": fps, "loop": loop, "frames": frames}


# --------------------------------------------------------------------------
# weapons (side view, pointing right); pivot = grip held by the front hand
# --------------------------------------------------------------------------
def w_pistol():
    s = path("M14,14 L20,14 L22,28 Q22,31 18,31 L11,31 Q8,31 9,28 Z", fill="#4a3b33", **ST)
    s += path("M20,16 Q24,22 28,16", stroke=OL, stroke_width=2)
    s += rect(8, 6, 42, 10, fill=M2, rx=2, **ST)
    s += rect(10, 7, 38, 3, fill=M1)
    for x in (14, 18, 22):
        s += line(x, 11, x, 14, stroke=M3, width=1.5)
    s += rect(44, 4, 3, 3, fill=M3)
    return 56, 32, s, (16, 22), (51, 11)


def w_revolver():
    s = path("M12,16 L22,16 Q22,26 18,31 L8,31 Q6,24 12,16 Z", fill=WD1, **ST)
    s += rect(30, 8, 32, 6, fill=M1, rx=1.5, **ST)
    s += rect(18, 5, 16, 14, fill=M2, rx=4, **ST)
    s += line(21, 9, 31, 9, stroke=M3, width=1.5) + line(21, 14, 31, 14, stroke=M3, width=1.5)
    s += path("M14,6 L20,4 L20,8 Z", fill=M3)
    s += path("M24,19 Q28,26 32,19", stroke=OL, stroke_width=2)
    s += rect(58, 5, 3, 3, fill=M3)
    return 64, 32, s, (16, 22), (62, 11)


def w_m16():
    s = path("M2,12 L26,14 L26,24 L4,28 Q1,26 2,12 Z", fill="#2f3338", **ST)
    s += rect(24, 10, 50, 14, fill="#3b4046", rx=2, **ST)
    s += rect(72, 12, 22, 8, fill="#2f3338", rx=2, **ST)
    for x in (76, 81, 86):
        s += line(x, 14, x, 18, stroke="#5b6169", width=1.5)
    s += rect(92, 14, 18, 3, fill=M2, **ST)
    s += path("M34,4 L58,4 L58,10 L34,10 Z", fill="#2f3338", **ST)
    s += rect(90, 6, 3, 8, fill="#2f3338")
    s += path("M50,24 L58,24 L60,38 L52,38 Z", fill="#2f3338", **ST)
    s += path("M38,24 L46,24 L44,34 L38,34 Z", fill="#2f3338", **ST)
    s += rect(26, 12, 46, 3, fill="#5b6169")
    return 112, 40, s, (42, 28), (110, 15)


def w_rocket():
    s = rect(6, 10, 104, 18, fill="#5f7a3a", rx=4, **ST)
    s += rect(6, 12, 104, 4, fill="#7c9a4f")
    s += path("M104,6 L116,8 L116,30 L104,32 Z", fill="#4a5f2c", **ST)
    s += path("M0,12 L8,10 L8,28 L0,26 Z", fill=M3, **ST)
    s += rect(40, 28, 8, 12, fill="#3a3a3a", rx=2, **ST)
    s += rect(60, 28, 6, 8, fill="#3a3a3a", rx=2, **ST)
    s += rect(50, 2, 14, 8, fill=M2, rx=2, **ST)
    s += circle(62, 6, 2, fill="#8ecae6")
    s += rect(20, 10, 6, 18, fill="#e9c46a", stroke=OL, stroke_width=1.5)
    s += rect(86, 10, 6, 18, fill="#e9c46a", stroke=OL, stroke_width=1.5)
    return 120, 44, s, (44, 32), (117, 19)


def w_shotgun():
    s = path("M2,14 L30,12 L32,22 Q18,24 6,30 Q0,28 2,14 Z", fill=WD1, **ST)
    s += rect(28, 8, 74, 5, fill=M2, **ST)
    s += rect(28, 13, 60, 5, fill=M3, **ST)
    s += rect(56, 12, 24, 8, fill=WD2, rx=3, **ST)
    for x in (60, 65, 70, 75):
        s += line(x, 13, x, 19, stroke="#6d3f1c", width=1.5)
    s += rect(28, 8, 20, 12, fill=M2, rx=2, **ST)
    s += path("M34,20 Q38,27 42,20", stroke=OL, stroke_width=2)
    s += rect(98, 5, 3, 3, fill=M3)
    return 104, 32, s, (34, 22), (102, 10)


def w_smg():
    s = polyline([(22, 14), (4, 14), (4, 24), (18, 22)], stroke=OL, width=5)
    s += polyline([(22, 14), (4, 14), (4, 24), (18, 22)], stroke=M2, width=2.5)
    s += rect(18, 8, 40, 14, fill="#353a40", rx=3, **ST)
    s += rect(56, 11, 14, 5, fill=M2, **ST)
    s += rect(36, 22, 8, 17, fill="#2a2e33", rx=1.5, **ST)
    s += path("M22,22 L30,22 L28,34 L21,34 Z", fill="#2a2e33", **ST)
    s += rect(20, 10, 36, 3, fill="#5b6169")
    s += rect(26, 4, 10, 4, fill="#2a2e33", rx=1)
    return 72, 40, s, (26, 28), (70, 13)


def w_sniper():
    s = path("M2,12 L30,14 L30,24 Q20,24 10,30 L2,30 Z", fill="#3d5a40", **ST)
    s += rect(28, 12, 38, 10, fill="#2f3338", rx=2, **ST)
    s += rect(64, 14, 70, 4, fill=M2, **ST)
    s += rect(126, 12, 8, 8, fill="#2f3338", rx=1, **ST)
    s += rect(36, 2, 30, 8, fill="#1f2326", rx=4, **ST)
    s += ellipse(66, 6, 2.5, 4.5, fill="#5fa8d3", stroke=OL, stroke_width=1.5)
    s += rect(44, 10, 4, 3, fill="#1f2326") + rect(56, 10, 4, 3, fill="#1f2326")
    s += path("M38,22 L46,22 L44,32 L38,32 Z", fill="#2f3338", **ST)
    s += line(96, 18, 90, 34, stroke=M3, width=2) + line(96, 18, 104, 34, stroke=M3, width=2)
    return 136, 36, s, (42, 26), (134, 16)


def w_ak47():
    s = path("M2,14 L26,14 L26,24 L6,30 Q1,28 2,14 Z", fill=WD1, **ST)
    s += rect(24, 10, 40, 12, fill="#3b3f44", rx=2, **ST)
    s += rect(62, 12, 22, 8, fill=WD1, rx=3, **ST)
    s += rect(82, 13, 28, 4, fill=M2, **ST)
    s += rect(62, 9, 30, 3, fill="#3b3f44", **ST)
    s += rect(104, 7, 3, 6, fill="#3b3f44")
    s += path("M48,22 L56,22 Q60,32 66,38 L58,40 Q50,32 48,22 Z", fill="#c26a1e", **ST)
    s += path("M34,22 L42,22 L40,34 L33,34 Z", fill=WD2, **ST)
    s += rect(26, 12, 36, 3, fill="#5b6169")
    return 112, 40, s, (40, 28), (110, 15)


WEAPONS = [
    ("pistol", "PISTOL", w_pistol, "bullet"),
    ("revolver", "REVOLVER", w_revolver, "bullet"),
    ("m16", "M16", w_m16, "bullet"),
    ("rocket_launcher", "ROCKET LAUNCHER", w_rocket, "rocket"),
    ("shotgun", "SHOTGUN", w_shotgun, "pellet"),
    ("smg", "SMG", w_smg, "bullet"),
    ("sniper_rifle", "SNIPER RIFLE", w_sniper, "sniper_tracer"),
    ("ak47", "AK-47", w_ak47, "bullet"),
]


def build_weapons(S, man):
    out = []
    for idx, (key, title, fn, proj) in enumerate(WEAPONS):
        w, h, s, grip, muzzle = fn()
        name = S.add("weapons/" + key, w, h, s, grip, grip=list(grip), muzzle=list(muzzle))
        out.append({"index": idx, "key": key, "title": title, "sprite": name, "hud_icon": name,
                    "grip": list(grip), "muzzle": list(muzzle), "projectile": "projectiles/" + proj,
                    "muzzle_flash": "effects/muzzle_flash", "sound_shoot": "shot_" + key, "sound_dry": "dry_fire"})
    man["weapons"] = out
    # melee bat and grenade
    s = path("M4,7 L40,4 Q58,2 62,8 Q58,14 40,12 L4,10 Z", fill=WD1, **ST)
    s += rect(2, 5, 14, 7, fill="#3a2a20", rx=2)
    s += path("M44,5 Q56,4 59,8", stroke="#d89a5b", stroke_width=2, stroke_linecap="round")
    S.add("weapons/melee_bat", 64, 16, s, (8, 8), grip=[8, 8])
    s = circle(11, 14, 8, fill="#4f6d3a", **ST)
    s += line(5, 14, 17, 14, stroke="#3b5229", width=1.5) + line(11, 8, 11, 20, stroke="#3b5229", width=1.5)
    s += rect(8, 3, 6, 4, fill=M2, **ST)
    s += path("M14,4 Q20,2 19,8", stroke=M1, stroke_width=2)
    s += circle(8, 11, 2, fill="#7fa05c")
    S.add("weapons/grenade", 22, 24, s, (11, 14))
    man["melee"] = {"sprite": "weapons/melee_bat", "swing": "effects/melee_swing"}
    man["grenade"] = {"sprite": "weapons/grenade", "explosion": "effects/explosion"}


def build_projectiles(S):
    d = lin_grad("b", 0, 0, 16, 0, [(0, "#ffd166", 0), (0.5, "#ffd166"), (1, "#fff7d6")])
    S.add("projectiles/bullet", 16, 6, rect(0, 1, 16, 4, fill="url(#b)", rx=2), (12, 3), defs=d)
    S.add("projectiles/pellet", 8, 8, circle(4, 4, 3, fill="#ffe08a", stroke="#c98b16", stroke_width=1), (4, 4))
    d = lin_grad("t", 0, 0, 64, 0, [(0, "#bde0fe", 0), (0.7, "#e0f2ff", 0.8), (1, "#ffffff")])
    S.add("projectiles/sniper_tracer", 64, 4, rect(0, 0.5, 64, 3, fill="url(#t)", rx=1.5), (58, 2), defs=d)
    s = poly([(0, 3), (8, 6), (0, 9)], fill="#ffb703") + poly([(2, 4.5), (7, 6), (2, 7.5)], fill="#fff3b0")
    s += rect(6, 2, 18, 8, fill="#6b8e23", rx=2, **ST)
    s += path("M24,2 L31,6 L24,10 Z", fill="#d62828", **ST)
    s += poly([(8, 2), (12, 2), (8, -1)], fill=M2) + poly([(8, 10), (12, 10), (8, 13)], fill=M2)
    S.add("projectiles/rocket", 32, 12, s, (16, 6))


# --------------------------------------------------------------------------
# effects
# --------------------------------------------------------------------------
def build_effects(S, man):
    # muzzle flash (pivot at the left middle: place at the muzzle)
    fr = []
    for i in range(2):
        k = 1.0 if i == 0 else 0.7
        s = poly(star_points(14, 12, 12 * k, 5 * k, n=6, rot=0), fill="#ffb703")
        s += poly([(10, 6), (32 * k + 4, 12), (10, 18)], fill="#ffd166")
        s += circle(12, 12, 5 * k, fill="#fff7d6")
        fr.append(S.add("effects/muzzle_flash_%d" % i, 36, 24, s, (4, 12)))
    anim(man, "muzzle_flash", fr, 30)
    S.sprites["effects/muzzle_flash"] = S.sprites[fr[0]]

    # explosion: 7 frames 128x128
    fr = []
    rnd = random.Random(7)
    blobs = [(rnd.uniform(0, 6.28), rnd.uniform(0.5, 1.0)) for _ in range(9)]
    for i in range(7):
        t = i / 6.0
        s = ""
        if i < 4:
            r = 14 + 46 * min(1, t * 1.8)
            s += circle(64, 64, r * 1.05, fill="#ff7b00", fill_opacity=1 - t * 0.3)
            for a, f in blobs:
                s += circle(64 + math.cos(a) * r * 0.6 * f, 64 + math.sin(a) * r * 0.6 * f, r * 0.45, fill="#ffb703")
            s += circle(64, 64, r * (0.55 - t * 0.3), fill="#fff3b0")
            if i < 2:
                s += poly(star_points(64, 64, r * 1.25, r * 0.7, n=10), fill="#ffd166", fill_opacity=0.55)
        else:
            tt = (i - 3) / 3.0
            r = 52 + 8 * tt
            op = 0.85 - tt * 0.75
            for a, f in blobs:
                s += circle(64 + math.cos(a) * r * 0.55 * f, 64 - 8 * tt + math.sin(a) * r * 0.5 * f, r * 0.38,
                            fill="#6c6f7d", fill_opacity=op)
            s += circle(64, 60, r * 0.4, fill="#8d909c", fill_opacity=op)
        fr.append(S.add("effects/explosion_%d" % i, 128, 128, s, (64, 64)))
    anim(man, "explosion", fr, 18)
    S.sprites["effects/explosion"] = S.sprites[fr[0]]

    # land dust: 4 frames 64x24, pivot bottom centre
    fr = []
    for i in range(4):
        t = i / 3.0
        s = ""
        for side in (-1, 1):
            for k in range(3):
                x = 32 + side * (6 + k * 7 + t * 14)
                r = 5 - k + t * 2
                s += circle(x, 18 - k * 2 - t * 3, r, fill="#e9e3d5", fill_opacity=0.9 - t * 0.7)
        fr.append(S.add("effects/land_dust_%d" % i, 64, 24, s, (32, 22)))
    anim(man, "LandDust", fr, 16)

    # body hit: 3 frames 48x48 (cartoon burst)
    fr = []
    for i in range(3):
        k = [0.6, 1.0, 1.1][i]
        op = [1, 1, 0.5][i]
        s = poly(star_points(24, 24, 20 * k, 9 * k, n=8), fill="#ff4d6d", fill_opacity=op)
        s += poly(star_points(24, 24, 11 * k, 5 * k, n=8, rot=-67), fill="#ffffff", fill_opacity=op)
        for a in range(0, 360, 72):
            ra = math.radians(a + i * 10)
            s += circle(24 + math.cos(ra) * 19 * k, 24 + math.sin(ra) * 19 * k, 2.2, fill="#c9184a", fill_opacity=op)
        fr.append(S.add("effects/body_hit_%d" % i, 48, 48, s))
    anim(man, "BodyHit", fr, 20)

    # obstacle hit sparks
    fr = []
    for i in range(3):
        s = ""
        for a in range(-60, 61, 30):
            ra = math.radians(180 + a)
            r0, r1 = 2 + i * 5, 8 + i * 6
            s += line(16 + math.cos(ra) * r0 + 10, 16 + math.sin(ra) * r0, 16 + math.cos(ra) * r1 + 10,
                      16 + math.sin(ra) * r1, stroke="#ffd166", width=2.4 - i * 0.6)
        s += circle(26, 16, 4 - i, fill="#fff3b0")
        fr.append(S.add("effects/obstacle_hit_%d" % i, 32, 32, s))
    anim(man, "ObstacleHit", fr, 20)

    # shield hit
    fr = []
    for i in range(3):
        r = 10 + i * 6
        pts = [(24 + r * math.cos(math.radians(a)), 24 + r * math.sin(math.radians(a))) for a in range(0, 360, 60)]
        s = poly(pts, fill="#4cc9f0", fill_opacity=0.35 - i * 0.1, stroke="#90e0ef", stroke_width=3 - i * 0.7,
                 stroke_opacity=1 - i * 0.3)
        fr.append(S.add("effects/shield_hit_%d" % i, 48, 48, s))
    anim(man, "ShieldHit", fr, 16)

    # melee swing arc
    fr = []
    for i in range(3):
        a0, a1 = -70 + i * 40, -10 + i * 40
        r = 28

        def pt(a, rr):
            return 8 + rr * math.cos(math.radians(a)), 32 + rr * math.sin(math.radians(a))
        x0, y0 = pt(a0, r)
        x1, y1 = pt(a1, r)
        xi0, yi0 = pt(a1, r - 8)
        xi1, yi1 = pt(a0, r - 3)
        s = path("M%s,%s A%d,%d 0 0 1 %s,%s L%s,%s A%d,%d 0 0 0 %s,%s Z" % (
            fmt(x0), fmt(y0), r, r, fmt(x1), fmt(y1), fmt(xi0), fmt(yi0), r - 6, r - 6, fmt(xi1), fmt(yi1)),
            fill="#ffffff", fill_opacity=0.85 - i * 0.25)
        fr.append(S.add("effects/melee_swing_%d" % i, 48, 64, s, (8, 32)))
    anim(man, "melee_swing", fr, 20)

    # smoke puff (also used for the dead zone)
    fr = []
    for i in range(4):
        t = i / 3.0
        s = ""
        for (dx, dy, r) in ((-8, 2, 8), (8, 3, 7), (0, -6, 9), (0, 6, 7)):
            s += circle(24 + dx * (1 + t), 24 + dy * (1 + t) - t * 6, r * (0.7 + t * 0.5), fill="#dfe3ea",
                        fill_opacity=0.95 - t * 0.8)
        fr.append(S.add("effects/smoke_puff_%d" % i, 48, 48, s))
    anim(man, "SmokePuff", fr, 14)

    # dead zone splash (poof with stars)
    fr = []
    for i in range(4):
        t = i / 3.0
        s = ""
        for a in range(0, 360, 45):
            ra = math.radians(a)
            s += circle(32 + math.cos(ra) * 20 * t, 40 + math.sin(ra) * 14 * t - 10 * t, 8 - 4 * t, fill="#cdb4db",
                        fill_opacity=1 - t * 0.8)
        s += poly(star_points(32, 36 - 18 * t, 7, 3), fill="#ffd166", fill_opacity=1 - t * 0.6)
        fr.append(S.add("effects/deadzone_poof_%d" % i, 64, 64, s, (32, 56)))
    anim(man, "DeadZone", fr, 12)

    # spawn: rising light rings (pivot at the feet)
    fr = []
    d = lin_grad("sp", 0, 0, 0, 128, [(0, "#a0f0ff", 0), (0.6, "#a0f0ff", 0.5), (1, "#ffffff", 0.9)])
    for i in range(4):
        t = i / 3.0
        s = rect(40 - 8 * t, 0, 48 + 16 * t, 128, fill="url(#sp)", rx=20, opacity=1 - t * 0.7)
        for k in range(3):
            y = 120 - ((t * 80 + k * 35) % 110)
            s += ellipse(64, y, 26, 6, stroke="#e0fbfc", stroke_width=2.5, stroke_opacity=0.9 - t * 0.5)
        fr.append(S.add("effects/spawn_%d" % i, 128, 128, s, (64, 124), defs=d))
    anim(man, "Spawn", fr, 10)

    # pickup sparkle
    fr = []
    for i in range(4):
        t = i / 3.0
        s = circle(32, 32, 8 + 20 * t, stroke="#fff3b0", stroke_width=4 - 3 * t, stroke_opacity=1 - t * 0.7)
        for a in range(0, 360, 60):
            ra = math.radians(a + 30 * t)
            s += poly(star_points(32 + math.cos(ra) * (10 + 16 * t), 32 + math.sin(ra) * (10 + 16 * t), 5 - 2 * t, 2),
                      fill="#ffd166", fill_opacity=1 - t * 0.6)
        fr.append(S.add("effects/pickup_%d" % i, 64, 64, s))
    anim(man, "Pickup", fr, 14)

    # portal (looping swirl, 64x112) and its enter/exit burst
    fr = []
    for i in range(4):
        s = ellipse(32, 56, 26, 50, fill="#3c096c", stroke="#9d4edd", stroke_width=4)
        s += ellipse(32, 56, 19, 40, fill="#5a189a")
        s += ellipse(32, 56, 11, 26, fill="#7b2cbf")
        s += ellipse(32, 56, 5, 12, fill="#e0aaff")
        for k in range(3):
            a = i * 30 + k * 120
            s += g(path("M32,16 Q48,40 32,56", stroke="#c77dff", stroke_width=3, stroke_linecap="round",
                        stroke_opacity=0.8), transform="rotate(%d 32 56) scale(1 1)" % a)
        for k in range(5):
            ra = math.radians(i * 25 + k * 72)
            s += circle(32 + math.cos(ra) * 22, 56 + math.sin(ra) * 44, 2, fill="#f1e4ff")
        fr.append(S.add("effects/portal_%d" % i, 64, 112, s, (32, 56)))
    anim(man, "Portal", fr, 8, loop=True)
    fr = []
    for i in range(4):
        t = i / 3.0
        s = ellipse(32, 56, 10 + 22 * t, 20 + 36 * t, stroke="#e0aaff", stroke_width=6 - 4 * t, stroke_opacity=1 - t * 0.8)
        s += ellipse(32, 56, 6 + 10 * t, 12 + 20 * t, fill="#c77dff", fill_opacity=0.6 - t * 0.5)
        fr.append(S.add("effects/portal_burst_%d" % i, 64, 112, s, (32, 56)))
    anim(man, "PortalEnter", fr, 14)
    anim(man, "PortalExit", fr, 14)

    # jump pad: idle and launched, 64x28 (pivot bottom centre)
    for state, up in (("idle", 0), ("active", 8)):
        s = rect(4, 20, 56, 8, fill="#495057", rx=3, **ST)
        s += polyline([(14, 20), (22, 16 - up), (42, 16 - up), (50, 20)], stroke="#adb5bd", width=3)
        s += rect(8, 10 - up, 48, 7, fill="#ffbe0b", rx=3.5, **ST)
        for x in (18, 30, 42):
            s += poly([(x, 13 - up), (x + 4, 10 - up), (x + 8, 13 - up)], fill="#fb5607")
        s += rect(10, 22, 8, 3, fill="#ffbe0b") + rect(46, 22, 8, 3, fill="#ffbe0b")
        S.add("effects/jump_pad_" + state, 64, 28, s, (32, 28))
    anim(man, "JumpPad", ["effects/jump_pad_active", "effects/jump_pad_idle"], 8)

    # full-screen hurt flash (stretch to the screen)
    d = rad_grad("h", 128, 72, 150, [(0.55, "#ff0033", 0), (1, "#ff0033", 0.85)])
    S.add("effects/hurt_overlay", 256, 144, rect(0, 0, 256, 144, fill="url(#h)"), defs=d)


# --------------------------------------------------------------------------
# pickups and power-up icons (48x48)
# --------------------------------------------------------------------------
def pu_health():
    s = rect(6, 10, 36, 30, fill="#ffffff", rx=6, **ST)
    s += rect(18, 6, 12, 6, fill="#e9ecef", rx=2, **ST)
    s += path("M20,15 H28 V21 H34 V29 H28 V35 H20 V29 H14 V21 H20 Z", fill="#e63946")
    return s


def shield_path(cx, cy, k):
    return ("M%s,%s Q%s,%s %s,%s L%s,%s Q%s,%s %s,%s Q%s,%s %s,%s L%s,%s Q%s,%s %s,%s Z" % tuple(
        fmt(v) for v in (cx, cy - 18 * k, cx - 8 * k, cy - 12 * k, cx - 16 * k, cy - 12 * k,
                         cx - 16 * k, cy, cx - 14 * k, cy + 14 * k, cx, cy + 20 * k,
                         cx + 14 * k, cy + 14 * k, cx + 16 * k, cy, cx + 16 * k, cy - 12 * k,
                         cx + 8 * k, cy - 12 * k, cx, cy - 18 * k)))


def pu_shield():
    s = path(shield_path(24, 25, 1.0), fill="#3a86ff", **ST)
    s += path(shield_path(24, 25, 0.65), fill="#8ecae6")
    s += path("M24,12 L24,38", stroke="#ffffff", stroke_width=2, stroke_opacity=0.6)
    return s


def pu_grenades():
    s = ""
    for (x, y) in ((17, 28), (31, 28)):
        s += circle(x, y, 9, fill="#4f6d3a", **ST)
        s += rect(x - 3, y - 13, 6, 5, fill=M2, **ST)
        s += circle(x - 3, y - 3, 2.2, fill="#7fa05c")
    s += circle(38, 12, 7, fill="#2ec4b6", **ST) + path("M38,8 V16 M34,12 H42", stroke="#ffffff", stroke_width=2.4)
    return s


def pu_ammo():
    s = rect(6, 20, 36, 22, fill="#606c38", rx=3, **ST)
    s += rect(6, 20, 36, 6, fill="#283618", rx=2)
    for x in (12, 20, 28, 36):
        s += rect(x - 3, 8, 6, 14, fill="#ffb703", rx=3, stroke=OL, stroke_width=1.5)
        s += rect(x - 3, 16, 6, 4, fill="#d4a017")
    s += rect(14, 30, 20, 6, fill="#dda15e", rx=1)
    return s


def pu_mix():
    s = path("M24,40 L9,25 A8,8 0 0 1 24,13 Z", fill="#e63946", **ST)
    s += path("M24,13 Q30,10 38,12 L38,25 Q36,34 24,40 Z", fill="#3a86ff", **ST)
    s += poly(star_points(36, 36, 8, 3.5), fill="#ffd166", **ST)
    return s


POWERUPS = [("health", pu_health), ("shield", pu_shield), ("grenades", pu_grenades), ("ammo", pu_ammo),
            ("mixture", pu_mix)]


def build_pickups(S, man):
    out = {}
    d = rad_grad("pg", 32, 32, 30, [(0, "#ffffff", 0.9), (0.5, "#fff3b0", 0.5), (1, "#fff3b0", 0)])
    for key, fn in POWERUPS:
        out[key] = S.add("pickups/powerup_" + key, 48, 48, fn())
    S.add("pickups/glow", 64, 64, circle(32, 32, 30, fill="url(#pg)"), defs=d)
    s = ellipse(32, 14, 28, 8, fill="#343a40", **ST) + ellipse(32, 12, 24, 5, fill="#4cc9f0", fill_opacity=0.8)
    S.add("pickups/weapon_stand", 64, 24, s, (32, 12))
    man["pickups"] = {"powerups": out, "glow": "pickups/glow", "weapon_stand": "pickups/weapon_stand",
                      "effect": "Pickup",
                      "note": "A weapon pickup draws the weapon's own sprite above the stand."}


# --------------------------------------------------------------------------
# emotes (64x64) and the bubble
# --------------------------------------------------------------------------
def face(bg="#ffd166"):
    return circle(32, 32, 26, fill=bg, **ST)


def emote_list():
    E = []
    s = face() + path("M18,26 Q22,20 26,26", stroke=OL, stroke_width=3, stroke_linecap="round")
    s += path("M38,26 Q42,20 46,26", stroke=OL, stroke_width=3, stroke_linecap="round")
    s += path("M18,34 Q32,54 46,34 Z", fill="#7a2638", stroke=OL, stroke_width=2.5, stroke_linejoin="round")
    s += path("M25,44 Q32,40 39,44 Q32,50 25,44 Z", fill="#ff7a8a")
    s += path("M8,22 Q4,28 8,32 Q12,28 8,22 Z", fill="#4cc9f0")
    E.append(("laugh", s))
    s = face("#ff8c61") + line(16, 20, 28, 26, stroke=OL, width=3.5) + line(48, 20, 36, 26, stroke=OL, width=3.5)
    s += circle(23, 30, 3, fill=OL) + circle(41, 30, 3, fill=OL)
    s += path("M22,46 Q32,38 42,46", stroke=OL, stroke_width=3, stroke_linecap="round")
    s += path("M48,8 L52,14 M54,10 L50,16 M56,16 L50,12", stroke="#e63946", stroke_width=2.5, stroke_linecap="round")
    E.append(("angry", s))
    heart = "M0,6 L-8,-2 A4.5,4.5 0 0 1 0,-8 A4.5,4.5 0 0 1 8,-2 Z"
    s = face() + g(path(heart, fill="#e63946"), transform="translate(22,28) scale(0.9)")
    s += g(path(heart, fill="#e63946"), transform="translate(42,28) scale(0.9)")
    s += path("M22,40 Q32,50 42,40", stroke=OL, stroke_width=3, stroke_linecap="round")
    s += g(path(heart, fill="#ff5fa2", stroke=OL, stroke_width=1.5), transform="translate(52,10) scale(0.8)")
    E.append(("love", s))
    s = face("#a0c4ff") + path("M17,28 Q22,24 27,28", stroke=OL, stroke_width=3, stroke_linecap="round")
    s += path("M37,28 Q42,24 47,28", stroke=OL, stroke_width=3, stroke_linecap="round")
    s += rect(19, 30, 6, 20, fill="#4cc9f0", rx=3) + rect(39, 30, 6, 20, fill="#4cc9f0", rx=3)
    s += path("M24,46 Q32,40 40,46", stroke=OL, stroke_width=3, stroke_linecap="round")
    E.append(("cry", s))
    s = face() + rect(14, 22, 16, 9, fill="#1d1b26", rx=3) + rect(34, 22, 16, 9, fill="#1d1b26", rx=3)
    s += line(30, 25, 34, 25, stroke="#1d1b26", width=2.5) + line(17, 24, 22, 24, stroke="#6a6a8a", width=1.5)
    s += path("M22,42 Q34,48 44,38", stroke=OL, stroke_width=3, stroke_linecap="round")
    E.append(("cool", s))
    s = face() + circle(23, 27, 4, fill=OL) + circle(41, 27, 4, fill=OL) + ellipse(32, 43, 5, 6, fill="#7a2638", **ST)
    s += rect(49, 4, 7, 18, fill="#e63946", rx=3, **ST) + circle(52.5, 28, 3.5, fill="#e63946", **ST)
    E.append(("surprised", s))
    s = poly(star_points(32, 34, 28, 12), fill="#ffd166", **ST) + circle(26, 30, 2.6, fill=OL) + circle(38, 30, 2.6, fill=OL)
    s += path("M26,38 Q32,43 38,38", stroke=OL, stroke_width=2.5, stroke_linecap="round")
    E.append(("star", s))
    s = path("M20,30 L20,52 L12,52 L12,30 Z", fill="#3a86ff", **ST)
    s += path("M22,30 L30,12 Q36,10 36,18 L34,26 L48,26 Q54,28 52,34 L48,50 Q46,54 40,54 L22,52 Z",
              fill="#ffd166", **ST)
    E.append(("thumbs_up", s))
    return E


def build_emotes(S, man):
    names = []
    for key, s in emote_list():
        names.append(S.add("emotes/" + key, 64, 64, s))
    s = path("M10,8 H86 Q94,8 94,16 V60 Q94,68 86,68 H40 L26,80 L28,68 H10 Q2,68 2,60 V16 Q2,8 10,8 Z",
             fill="#ffffff", stroke=OL, stroke_width=3, stroke_linejoin="round")
    S.add("emotes/bubble", 96, 84, s, (26, 80), content_centre=[48, 38])
    man["emotes"] = {"list": names, "bubble": "emotes/bubble",
                     "note": "Emote pictures in emote-index order; draw the picture centred on the bubble's content_centre."}


# --------------------------------------------------------------------------
# map tiles and backgrounds: one theme per map
# --------------------------------------------------------------------------
THEMES = {
    "industrial": {"top": "#f4a261", "top2": "#e76f51", "fill": "#5c677d", "fill2": "#4a5568", "line": "#33415c",
                   "sky": ("#2b2d42", "#8d99ae"), "far": "#4a4e69", "mid": "#3d405b", "near": "#22223b"},
    "forest": {"top": "#80b918", "top2": "#55a630", "fill": "#9c6644", "fill2": "#7f5539", "line": "#582f0e",
               "sky": ("#90e0ef", "#e9f5db"), "far": "#95d5b2", "mid": "#52b788", "near": "#2d6a4f"},
    "ice": {"top": "#ffffff", "top2": "#caf0f8", "fill": "#90e0ef", "fill2": "#48cae4", "line": "#0077b6",
            "sky": ("#03045e", "#90e0ef"), "far": "#ade8f4", "mid": "#48cae4", "near": "#0096c7"},
}


def tile_block(T, theme, top=True, w=64, h=64, seed=1):
    rnd = random.Random(seed)
    s = rect(0, 0, w, h, fill=T["fill"])
    if theme == "industrial":
        s += rect(2, 2, w - 4, h - 4, fill=T["fill"], stroke=T["line"], stroke_width=3, rx=2)
        s += line(4, h - 6, w - 4, 6, stroke=T["fill2"], width=6)
        for (x, y) in ((8, 8), (w - 8, 8), (8, h - 8), (w - 8, h - 8)):
            s += circle(x, y, 2.5, fill="#c0c7d4")
    elif theme == "forest":
        for _ in range(6):
            s += ellipse(rnd.uniform(6, w - 6), rnd.uniform(16, h - 6), rnd.uniform(3, 6), rnd.uniform(2, 4),
                         fill=T["fill2"])
        s += circle(rnd.uniform(10, w - 10), rnd.uniform(30, h - 10), 3, fill="#b08968")
    else:
        s += path("M0,%d L%d,0" % (h * 0.7, w * 0.7), stroke="#caf0f8", stroke_width=6, stroke_opacity=0.7)
        s += path("M%d,%d L%d,%d" % (w * 0.4, h, w, h * 0.4), stroke="#caf0f8", stroke_width=3, stroke_opacity=0.6)
        s += rect(0, 0, w, h, stroke=T["fill2"], stroke_width=2)
    if top:
        if theme == "industrial":
            s += rect(0, 0, w, 12, fill="#ffbe0b")
            for x in range(-8, w, 16):
                s += poly([(x, 12), (x + 8, 0), (x + 16, 0), (x + 8, 12)], fill="#22223b")
            s += rect(0, 12, w, 2, fill=T["line"])
        elif theme == "forest":
            s += path("M0,0 H%d V12 Q%d,18 %d,12 Q%d,18 %d,12 Q%d,18 %d,12 Q%d,18 0,12 Z" % (
                w, w * 0.875, w * 0.75, w * 0.625, w * 0.5, w * 0.375, w * 0.25, w * 0.125), fill=T["top"])
            s += rect(0, 0, w, 4, fill=T["top2"])
        else:
            s += path("M0,0 H%d V10 Q%d,14 %d,10 L%d,20 L%d,10 Q%d,16 %d,10 L%d,16 L%d,10 Q%d,14 0,10 Z" % (
                w, w * 0.9, w * 0.78, w * 0.72, w * 0.64, w * 0.5, w * 0.36, w * 0.3, w * 0.22, w * 0.1),
                fill=T["top"])
            s += rect(0, 0, w, 3, fill=T["top2"])
    return s


def build_tiles(S, man):
    out = {}
    for ti, (theme, T) in enumerate(THEMES.items()):
        base = "tiles/%s/" % theme
        e = {}
        e["ground_top"] = S.add(base + "ground_top", 64, 64, tile_block(T, theme, True, seed=ti * 10 + 1))
        e["ground"] = S.add(base + "ground", 64, 64, tile_block(T, theme, False, seed=ti * 10 + 2))
        # wall tile: darker bricks/logs/ice bricks
        s = rect(0, 0, 64, 64, fill=T["fill2"])
        for row in range(4):
            off = 0 if row % 2 == 0 else 16
            for col in range(-1, 3):
                x = col * 32 + off
                s += rect(x + 1.5, row * 16 + 1.5, 29, 13, fill=T["fill"], rx=2, stroke=T["line"], stroke_width=1.5)
        e["wall"] = S.add(base + "wall", 64, 64, s)
        # floating platform pieces 64x32
        for part in ("left", "mid", "right"):
            s = tile_block(T, theme, True, w=64, h=32, seed=ti * 10 + 3)
            if part == "left":
                s = (path("M8,0 H64 V32 H14 Q4,32 2,22 L0,6 Q0,0 8,0 Z", fill=T["fill"]) +
                     g(tile_block(T, theme, True, w=58, h=32, seed=ti * 10 + 3), transform="translate(6,0)") +
                     path("M8,0 Q0,0 0,6 L2,22 Q4,32 14,32", stroke=T["line"], stroke_width=3))
            elif part == "right":
                s = (path("M0,0 H56 Q64,0 64,6 L62,22 Q60,32 50,32 H0 Z", fill=T["fill"]) +
                     g(tile_block(T, theme, True, w=58, h=32, seed=ti * 10 + 4)) +
                     path("M56,0 Q64,0 64,6 L62,22 Q60,32 50,32", stroke=T["line"], stroke_width=3))
            s += line(0, 31, 64, 31, stroke=T["line"], width=2)
            e["platform_" + part] = S.add(base + "platform_" + part, 64, 32, s)
        # thin one-way platform 64x16
        if theme == "industrial":
            s = rect(0, 2, 64, 10, fill="#6c757d", **ST) + rect(0, 2, 64, 4, fill="#ffbe0b")
            for x in (8, 24, 40, 56):
                s += line(x, 6, x + 6, 12, stroke=OL, width=1.5)
        elif theme == "forest":
            s = rect(0, 3, 64, 10, fill="#9c6644", rx=5, **ST) + line(6, 8, 58, 8, stroke="#7f5539", width=2)
            s += circle(50, 8, 2, fill="#7f5539") + path("M10,3 Q14,-2 18,3", fill="#80b918")
        else:
            s = rect(0, 3, 64, 10, fill="#caf0f8", rx=5, stroke="#0077b6", stroke_width=2)
            s += path("M10,13 L13,19 L16,13 M40,13 L43,21 L46,13", fill="#caf0f8", stroke="#0077b6", stroke_width=1.5)
        e["thin_platform"] = S.add(base + "thin_platform", 64, 16, s)
        # props
        if theme == "industrial":
            s = rect(4, 4, 56, 56, fill="#d4a373", rx=3, **ST) + rect(10, 10, 44, 44, stroke="#a47148", stroke_width=3)
            s += line(10, 10, 54, 54, stroke="#a47148", width=4) + line(54, 10, 10, 54, stroke="#a47148", width=4)
            e["prop_a"] = S.add(base + "crate", 64, 64, s, (32, 64))
            s = rect(10, 4, 44, 56, fill="#e63946", rx=6, **ST) + rect(10, 16, 44, 4, fill="#9d0208")
            s += rect(10, 44, 44, 4, fill="#9d0208") + poly(star_points(32, 32, 7, 3, n=3), fill="#ffbe0b")
            e["prop_b"] = S.add(base + "barrel", 64, 64, s, (32, 64))
        elif theme == "forest":
            s = rect(28, 60, 12, 36, fill="#7f5539", **ST)
            for (x, y, r) in ((34, 40, 26), (18, 52, 16), (50, 52, 16), (34, 22, 18)):
                s += circle(x, y, r, fill="#2d6a4f", **ST)
            for (x, y, r) in ((34, 40, 23), (18, 52, 13), (50, 52, 13), (34, 22, 15)):
                s += circle(x, y, r, fill="#40916c")
            s += circle(26, 30, 5, fill="#74c69d")
            e["prop_a"] = S.add(base + "tree", 68, 96, s, (34, 96))
            s = ""
            for (x, y, r) in ((16, 26, 12), (32, 20, 14), (48, 26, 12)):
                s += circle(x, y, r, fill="#52b788", **ST)
            s += rect(4, 26, 56, 12, fill="#52b788") + line(4, 38, 60, 38, stroke=OL, width=2)
            s += circle(24, 18, 2.5, fill="#ff5fa2") + circle(42, 24, 2.5, fill="#ffd166")
            e["prop_b"] = S.add(base + "bush", 64, 40, s, (32, 38))
        else:
            s = poly([(32, 2), (44, 30), (36, 62), (28, 62), (20, 30)], fill="#caf0f8", stroke="#0077b6", stroke_width=2)
            s += poly([(14, 30), (22, 40), (20, 62), (10, 62), (8, 44)], fill="#90e0ef", stroke="#0077b6", stroke_width=2)
            s += poly([(50, 26), (58, 42), (54, 62), (44, 62), (44, 40)], fill="#ade8f4", stroke="#0077b6", stroke_width=2)
            s += line(30, 12, 28, 40, stroke="#ffffff", width=3)
            e["prop_a"] = S.add(base + "crystal", 64, 64, s, (32, 62))
            s = circle(32, 48, 14, fill="#ffffff", **ST) + circle(32, 24, 10, fill="#ffffff", **ST)
            s += circle(28, 22, 1.6, fill=OL) + circle(36, 22, 1.6, fill=OL) + poly([(32, 25), (42, 27), (32, 28)], fill="#f77f00")
            s += rect(22, 8, 20, 8, fill="#22223b", rx=1) + rect(18, 15, 28, 3, fill="#22223b")
            s += rect(22, 32, 22, 4, fill="#e63946", rx=2)
            e["prop_b"] = S.add(base + "snowman", 64, 64, s, (32, 62))
        e["backgrounds"] = build_background(S, theme, T)
        out[theme] = e
    man["themes"] = out
    man["tile_size"] = {"block": [64, 64], "platform": [64, 32], "thin_platform": [64, 16],
                        "note": "Tiles are 64 px = 0.64 world units at 100 px per unit; tile edges line up."}


def build_background(S, theme, T):
    W, H = 1024, 576
    rnd = random.Random({"industrial": 11, "forest": 22, "ice": 33}[theme])
    base = "backgrounds/%s/" % theme
    d = lin_grad("sky", 0, 0, 0, H, [(0, T["sky"][0]), (1, T["sky"][1])])
    s = rect(0, 0, W, H, fill="url(#sky)")
    if theme == "industrial":
        s += circle(820, 130, 60, fill="#f4a261", fill_opacity=0.35) + circle(820, 130, 40, fill="#f4a261", fill_opacity=0.6)
        x = 0
        while x < W:
            w = rnd.randint(60, 130)
            h = rnd.randint(140, 300)
            s += rect(x, H - h, w, h, fill=T["far"])
            if rnd.random() < 0.5:
                s += rect(x + w * 0.3, H - h - 70, 16, 70, fill=T["far"])
                for k in range(3):
                    s += circle(x + w * 0.3 + 8 + k * 14, H - h - 86 - k * 22, 12 + k * 6, fill="#adb5bd",
                                fill_opacity=0.25)
            x += w + rnd.randint(4, 30)
    elif theme == "forest":
        s += circle(180, 120, 50, fill="#fff3b0") + circle(180, 120, 70, fill="#fff3b0", fill_opacity=0.3)
        for (cx, cy, rx) in ((200, 520, 400), (640, 540, 420), (980, 520, 330)):
            s += ellipse(cx, cy, rx, 220, fill=T["far"])
        for (x, y) in ((330, 90), (560, 60), (760, 120)):
            s += ellipse(x, y, 50, 16, fill="#ffffff", fill_opacity=0.85) + ellipse(x + 26, y - 10, 30, 14, fill="#ffffff",
                                                                                   fill_opacity=0.85)
    else:
        for k in range(60):
            s += circle(rnd.uniform(0, W), rnd.uniform(0, H * 0.55), rnd.uniform(0.8, 2.2), fill="#ffffff",
                        fill_opacity=rnd.uniform(0.4, 1))
        s += path("M0,260 Q200,200 400,250 Q600,300 800,230 Q920,190 1024,240", stroke="#80ffdb", stroke_width=30,
                  stroke_opacity=0.25, stroke_linecap="round")
        pts = [(0, H)]
        x = 0
        while x < W:
            x2 = x + rnd.randint(80, 160)
            pts.append(((x + x2) / 2, H - rnd.randint(220, 330)))
            x = x2
            pts.append((x, H - rnd.randint(120, 180)))
        pts.append((W, H))
        s += poly(pts, fill=T["far"])
    far = S.add(base + "far", W, H, s, defs=d, parallax=0.1)

    # mid layer (transparent top)
    s = ""
    if theme == "industrial":
        x = -20
        while x < W:
            s += rect(x, 330, 24, 246, fill=T["mid"])
            s += path("M%d,340 L%d,400 M%d,400 L%d,460" % (x + 24, x + 120, x + 120, x + 24), stroke=T["mid"], stroke_width=8)
            x += 160
        s += rect(0, 330, W, 16, fill=T["mid"]) + rect(0, 440, W, 136, fill=T["mid"])
        for k in range(8):
            s += rect(40 + k * 130, 470, 60, 40, fill="#f4a261", fill_opacity=0.25)
    elif theme == "forest":
        x = -30
        while x < W + 60:
            h = rnd.randint(180, 280)
            s += poly([(x, H), (x + 45, H - h), (x + 90, H)], fill=T["mid"])
            s += rect(x + 40, H - 30, 10, 30, fill="#6c584c")
            x += rnd.randint(50, 90)
    else:
        pts = [(0, H)]
        x = 0
        while x <= W:
            pts.append((x, H - 140 - 40 * math.sin(x / 90.0) - rnd.randint(0, 30)))
            x += 32
        pts.append((W, H))
        s += poly(pts, fill=T["mid"])
        for k in range(6):
            xx = rnd.uniform(0, W)
            s += poly([(xx - 30, H - 120), (xx, H - 260), (xx + 30, H - 120)], fill="#caf0f8", fill_opacity=0.7)
    mid = S.add(base + "mid", W, H, s, parallax=0.35)

    # near layer: low silhouettes along the bottom
    s = ""
    if theme == "industrial":
        for k in range(7):
            x = k * 160 + 20
            s += rect(x, 500, 70, 76, fill=T["near"]) + rect(x + 10, 480, 50, 20, fill=T["near"])
            s += circle(x + 120, 540, 30, fill=T["near"])
    elif theme == "forest":
        for k in range(14):
            x = k * 80 + rnd.randint(-10, 10)
            s += circle(x, 560, rnd.randint(30, 50), fill=T["near"])
        s += rect(0, 560, W, 16, fill=T["near"])
    else:
        for k in range(10):
            x = k * 110 + rnd.randint(-10, 10)
            s += ellipse(x, 570, 80, 36, fill="#ffffff", fill_opacity=0.9)
    near = S.add(base + "near", W, H, s, parallax=0.7)
    return {"far": far, "mid": mid, "near": near}


# --------------------------------------------------------------------------
# UI pieces
# --------------------------------------------------------------------------
BUTTONS = {"green": ("#57cc99", "#38a3a5"), "blue": ("#4ea8de", "#5e60ce"), "orange": ("#ffb703", "#fb8500"),
           "red": ("#ef476f", "#c9184a"), "grey": ("#adb5bd", "#6c757d")}


def coin(cx, cy, r):
    s = circle(cx, cy, r, fill="#f0a500", stroke=OL, stroke_width=2)
    s += circle(cx, cy, r * 0.78, fill="#ffd166")
    s += poly(star_points(cx, cy, r * 0.5, r * 0.22), fill="#f0a500")
    s += path("M%s,%s A%s,%s 0 0 1 %s,%s" % (fmt(cx - r * 0.6), fmt(cy - r * 0.2), fmt(r * 0.65), fmt(r * 0.65),
                                           fmt(cx - r * 0.1), fmt(cy - r * 0.62)), stroke="#fff3b0",
              stroke_width=max(1.5, r * 0.12), stroke_linecap="round")
    return s


HEART = "M16,28 L4,16 A6.5,6.5 0 0 1 16,7 A6.5,6.5 0 0 1 28,16 Z"


def build_ui(S, man):
    ui = {}
    for col, (c1, c2) in BUTTONS.items():
        for state in ("normal", "pressed"):
            dy = 0 if state == "normal" else 4
            s = rect(2, 8, 188, 54, fill=c2, rx=18, stroke=OL, stroke_width=3)
            s += rect(2, 2 + dy, 188, 54 - dy, fill=c1, rx=18, stroke=OL, stroke_width=3)
            s += rect(14, 8 + dy, 164, 10, fill="#ffffff", fill_opacity=0.3, rx=5)
            ui["button_%s_%s" % (col, state)] = S.add("ui/button_%s_%s" % (col, state), 192, 64, s,
                                                     nine_slice=[20, 20, 20, 20])
    s = rect(3, 3, 250, 186, fill="#fdf6ec", rx=22, stroke=OL, stroke_width=4)
    s += rect(12, 12, 232, 20, fill="#ffffff", fill_opacity=0.7, rx=10)
    ui["panel"] = S.add("ui/panel", 256, 192, s, nine_slice=[28, 28, 28, 28])
    s = rect(3, 3, 250, 186, fill="#1f2233", fill_opacity=0.88, rx=22, stroke="#4a4e69", stroke_width=4)
    ui["panel_dark"] = S.add("ui/panel_dark", 256, 192, s, nine_slice=[28, 28, 28, 28])
    # The same, opaque: for boards nothing may show through (the scoreboard).
    s = rect(3, 3, 250, 186, fill="#1f2233", rx=22, stroke="#4a4e69", stroke_width=4)
    ui["panel_dark_solid"] = S.add("ui/panel_dark_solid", 256, 192, s, nine_slice=[28, 28, 28, 28])
    d = lin_grad("go", 0, 0, 0, 320, [(0, "#3a0ca3"), (1, "#7209b7")])
    s = rect(4, 4, 472, 312, fill="url(#go)", rx=28, stroke=OL, stroke_width=5)
    s += rect(20, 20, 440, 60, fill="#ffffff", fill_opacity=0.12, rx=18)
    for (x, y) in ((40, 110), (440, 110), (70, 280), (410, 280)):
        s += poly(star_points(x, y, 10, 4), fill="#ffd166", fill_opacity=0.8)
    ui["game_over_panel"] = S.add("ui/game_over_panel", 480, 320, s, defs=d, nine_slice=[32, 32, 32, 32])
    s = rect(0, 0, 256, 28, fill="#000000", fill_opacity=0.45, rx=8)
    ui["killfeed_row"] = S.add("ui/killfeed_row", 256, 28, s, nine_slice=[10, 10, 10, 10])
    s = rect(1.5, 1.5, 157, 17, fill="#1d1b26", fill_opacity=0.7, rx=8.5, stroke=OL, stroke_width=3)
    ui["bar_frame"] = S.add("ui/bar_frame", 160, 20, s, nine_slice=[9, 9, 9, 9])
    for key, c1, c2 in (("health", "#ff4d6d", "#c9184a"), ("shield", "#4cc9f0", "#4361ee"), ("white", "#ffffff", "#d0d0d0"),
                        ("yellow", "#ffd166", "#f0a500")):
        dg = lin_grad("f", 0, 0, 0, 14, [(0, c1), (1, c2)])
        s = rect(0, 0, 152, 14, fill="url(#f)", rx=7) + rect(6, 2, 140, 3, fill="#ffffff", fill_opacity=0.35, rx=1.5)
        ui["bar_fill_" + key] = S.add("ui/bar_fill_" + key, 152, 14, s, (0, 7), defs=dg, nine_slice=[7, 7, 7, 7])
    ui["coin"] = S.add("ui/coin", 32, 32, coin(16, 16, 14))
    s = coin(22, 44, 16) + coin(40, 40, 16) + coin(31, 26, 16)
    ui["coin_stack"] = S.add("ui/coin_stack", 64, 64, s)
    ui["heart"] = S.add("ui/heart", 32, 32, path(HEART, fill="#ef476f", stroke=OL, stroke_width=2.2) +
                        circle(10, 13, 2.5, fill="#ffffff", fill_opacity=0.7))
    ui["shield"] = S.add("ui/shield", 32, 32, g(pu_shield(), transform="scale(0.667)"))
    s = ""
    for x in (8, 16, 24):
        s += rect(x - 3, 6, 6, 20, fill="#ffb703", rx=3, stroke=OL, stroke_width=1.5) + rect(x - 3, 20, 6, 6, fill="#d4a017")
    ui["ammo"] = S.add("ui/ammo", 32, 32, s)
    ui["grenade"] = S.add("ui/grenade", 32, 32, g(circle(11, 14, 8, fill="#4f6d3a", **ST) + rect(8, 3, 6, 4, fill=M2, **ST) +
                                                  circle(8, 11, 2, fill="#7fa05c"), transform="translate(3,3) scale(1.15)"))
    s = circle(16, 14, 11, fill="#f8f9fa", **ST) + rect(10, 20, 12, 8, fill="#f8f9fa", rx=2, **ST)
    s += circle(12, 14, 3, fill=OL) + circle(20, 14, 3, fill=OL) + poly([(16, 17), (14, 21), (18, 21)], fill=OL)
    ui["skull"] = S.add("ui/skull", 32, 32, s)
    s = circle(64, 64, 60, fill="#000000", fill_opacity=0.25, stroke="#ffffff", stroke_width=4, stroke_opacity=0.6)
    for a in (0, 90, 180, 270):
        s += g(poly([(64, 12), (72, 22), (56, 22)], fill="#ffffff", fill_opacity=0.6), transform="rotate(%d 64 64)" % a)
    ui["joystick_base"] = S.add("ui/joystick_base", 128, 128, s)
    s = circle(32, 32, 28, fill="#ffffff", fill_opacity=0.85, stroke=OL, stroke_width=3) + circle(32, 32, 18, fill="#dee2e6")
    ui["joystick_knob"] = S.add("ui/joystick_knob", 64, 64, s)
    s = circle(16, 16, 9, stroke="#ffffff", stroke_width=2.5) + circle(16, 16, 1.8, fill="#ffffff")
    for (x1, y1, x2, y2) in ((16, 1, 16, 8), (16, 24, 16, 31), (1, 16, 8, 16), (24, 16, 31, 16)):
        s += line(x1, y1, x2, y2, stroke="#ffffff", width=2.5)
    ui["crosshair"] = S.add("ui/crosshair", 32, 32, s)

    def round_button(name, inner, col="#4ea8de"):
        s = circle(48, 50, 42, fill=mix(col, "#000000", 0.3), stroke=OL, stroke_width=3)
        s += circle(48, 46, 42, fill=col, stroke=OL, stroke_width=3)
        s += path("M20,30 A32,32 0 0 1 60,12", stroke="#ffffff", stroke_width=5, stroke_opacity=0.35, stroke_linecap="round")
        ui[name] = S.add("ui/" + name, 96, 96, s + inner)

    round_button("btn_shoot", g(poly(star_points(48, 46, 20, 9, n=8), fill="#fff3b0", **ST)), "#ef476f")
    round_button("btn_jump", poly([(48, 22), (70, 50), (56, 50), (56, 68), (40, 68), (40, 50), (26, 50)], fill="#ffffff", **ST),
                 "#57cc99")
    round_button("btn_grenade", g(circle(11, 14, 8, fill="#4f6d3a", **ST) + rect(8, 3, 6, 4, fill=M2, **ST),
                                  transform="translate(22,14) scale(2.3)"), "#ffb703")
    round_button("btn_melee", g(path("M4,7 L40,4 Q58,2 62,8 Q58,14 40,12 L4,10 Z", fill=WD1, **ST),
                                transform="translate(20,70) rotate(-45) scale(0.9)"), "#9d4edd")
    round_button("btn_emote", g(circle(0, 0, 18, fill="#ffd166", **ST) + circle(-6, -4, 2.5, fill=OL) + circle(6, -4, 2.5, fill=OL) +
                                path("M-8,5 Q0,13 8,5", stroke=OL, stroke_width=2.5, stroke_linecap="round"),
                                transform="translate(48,46)"), "#4ea8de")

    def icon48(name, inner, col="#4ea8de"):
        s = rect(2, 4, 44, 42, fill=mix(col, "#000000", 0.3), rx=12, stroke=OL, stroke_width=2.5)
        s += rect(2, 2, 44, 40, fill=col, rx=12, stroke=OL, stroke_width=2.5)
        ui[name] = S.add("ui/" + name, 48, 48, s + inner)

    spk = path("M12,18 H18 L26,11 V33 L18,26 H12 Z", fill="#ffffff", **ST)
    icon48("sound_on", spk + path("M30,15 Q35,22 30,29 M33,11 Q41,22 33,33", stroke="#ffffff", stroke_width=2.5, stroke_linecap="round"))
    icon48("sound_off", spk + path("M30,16 L38,28 M38,16 L30,28", stroke="#ffffff", stroke_width=3, stroke_linecap="round"), "#adb5bd")
    note = path("M18,30 V12 L34,9 V27", stroke="#ffffff", stroke_width=3) + circle(15, 30, 4, fill="#ffffff", **ST) + circle(31, 27, 4, fill="#ffffff", **ST)
    icon48("music_on", note)
    icon48("music_off", note + line(10, 10, 38, 34, stroke="#ef476f", width=4), "#adb5bd")
    icon48("close", path("M15,13 L33,31 M33,13 L15,31", stroke="#ffffff", stroke_width=5, stroke_linecap="round"), "#ef476f")
    icon48("back", path("M28,11 L16,22 L28,33", stroke="#ffffff", stroke_width=5, stroke_linecap="round", stroke_linejoin="round"))
    icon48("play", poly([(18, 11), (34, 22), (18, 33)], fill="#ffffff", **ST), "#57cc99")
    gear = circle(24, 22, 8, fill="#ffffff", **ST) + circle(24, 22, 3, fill="#4ea8de")
    for a in range(0, 360, 45):
        gear = g(rect(21.5, 9, 5, 6, fill="#ffffff", stroke=OL, stroke_width=1.5), transform="rotate(%d 24 22)" % a) + gear
    icon48("settings", gear, "#6c757d")
    dice = rect(12, 10, 24, 24, fill="#ffffff", rx=5, **ST)
    for (x, y) in ((18, 16), (30, 16), (24, 22), (18, 28), (30, 28)):
        dice += circle(x, y, 2, fill=OL)
    icon48("random", dice, "#9d4edd")
    icon48("menu", "".join(rect(12, y, 24, 4, fill="#ffffff", rx=2) for y in (12, 20, 28)), "#6c757d")
    icon48("shop", path("M12,16 H36 L33,34 H15 Z", fill="#ffffff", **ST) + path("M18,16 Q18,8 24,8 Q30,8 30,16", stroke="#ffffff", stroke_width=3), "#ffb703")
    icon48("customise", g(path(C_SHIRT, fill="#ffffff", **ST), transform="translate(8,6)"), "#ff5fa2")
    icon48("people", circle(18, 16, 5, fill="#ffffff", **ST) + circle(30, 16, 5, fill="#ffffff", **ST) +
           path("M9,34 Q10,23 18,23 Q26,23 27,34 Z", fill="#ffffff", **ST) + path("M21,34 Q22,23 30,23 Q38,23 39,34 Z", fill="#ffffff", **ST))
    icon48("globe", circle(24, 22, 13, fill="#57cc99", **ST) + path("M11,22 H37 M24,9 Q16,22 24,35 M24,9 Q32,22 24,35", stroke=OL, stroke_width=1.8))
    ui["check"] = S.add("ui/check", 32, 32, circle(16, 16, 14, fill="#57cc99", stroke=OL, stroke_width=2.5) +
                        path("M9,16 L14,21 L23,11", stroke="#ffffff", stroke_width=4, stroke_linecap="round", stroke_linejoin="round"))
    ui["lock"] = S.add("ui/lock", 32, 32, path("M10,14 V10 Q10,4 16,4 Q22,4 22,10 V14", stroke=OL, stroke_width=3.5) +
                       rect(6, 14, 20, 15, fill="#ffd166", rx=3, **ST) + circle(16, 21, 2.5, fill=OL))
    ui["price_tag"] = S.add("ui/price_tag", 96, 32, rect(2, 2, 92, 28, fill="#1f2233", rx=14, stroke="#ffd166", stroke_width=2.5) +
                            coin(17, 16, 10), nine_slice=[16, 16, 16, 16])
    s = rect(3, 3, 90, 90, fill="#ffffff", rx=16, stroke="#ced4da", stroke_width=3)
    ui["slot"] = S.add("ui/slot", 96, 96, s, nine_slice=[18, 18, 18, 18])
    s = rect(3, 3, 90, 90, fill="#fff3b0", rx=16, stroke="#ffb703", stroke_width=4)
    ui["slot_selected"] = S.add("ui/slot_selected", 96, 96, s, nine_slice=[18, 18, 18, 18])
    for state, (fc, sc) in (("active", ("#ffffff", OL)), ("inactive", ("#ced4da", "#6c757d"))):
        ui["tab_" + state] = S.add("ui/tab_" + state, 96, 56, path("M3,54 V16 Q3,3 16,3 H80 Q93,3 93,16 V54 Z", fill=fc, stroke=sc,
                                                                   stroke_width=3), nine_slice=[16, 16, 16, 4])
    s = rect(2, 10, 156, 12, fill="#1d1b26", fill_opacity=0.6, rx=6, stroke=OL, stroke_width=2)
    ui["slider_track"] = S.add("ui/slider_track", 160, 32, s, nine_slice=[8, 8, 8, 8])
    ui["slider_handle"] = S.add("ui/slider_handle", 32, 32, circle(16, 16, 12, fill="#ffffff", stroke=OL, stroke_width=3) +
                                circle(16, 16, 5, fill="#4ea8de"))
    # colour wheel: hue ring in 48 segments (hue 0 = red at the right, counter-clockwise), inner square, selectors
    s = ""
    n = 48
    for i in range(n):
        a0, a1 = 2 * math.pi * i / n, 2 * math.pi * (i + 1.05) / n
        hue = (i + 0.5) / n

        def hsv(h):
            k = [(5 + h * 6) % 6, (3 + h * 6) % 6, (1 + h * 6) % 6]
            return "#%02x%02x%02x" % tuple(int(255 * (1 - max(0, min(kk, 4 - kk, 1)))) for kk in k)
        ro, ri = 124, 92
        pts = [(128 + ro * math.cos(a0), 128 - ro * math.sin(a0)), (128 + ro * math.cos(a1), 128 - ro * math.sin(a1)),
               (128 + ri * math.cos(a1), 128 - ri * math.sin(a1)), (128 + ri * math.cos(a0), 128 - ri * math.sin(a0))]
        s += poly(pts, fill=hsv(hue))
    s += circle(128, 128, 124, stroke=OL, stroke_width=3) + circle(128, 128, 92, stroke=OL, stroke_width=3)
    ui["colour_wheel_ring"] = S.add("ui/colour_wheel_ring", 256, 256, s)
    d = (lin_grad("wx", 0, 0, 128, 0, [(0, "#ffffff", 0), (1, "#ffffff", 1)]) +
         lin_grad("by", 0, 0, 0, 128, [(0, "#000000", 0), (1, "#000000", 1)]))
    s = rect(0, 0, 128, 128, fill="#ffffff") + rect(0, 0, 128, 128, fill="url(#wx)") + rect(0, 0, 128, 128, fill="url(#by)")
    ui["colour_wheel_inner"] = S.add("ui/colour_wheel_inner", 128, 128, rect(0, 0, 128, 128, fill="#ffffff"))
    ui["colour_wheel_shade"] = S.add("ui/colour_wheel_shade", 128, 128, rect(0, 0, 128, 128, fill="url(#wx)") +
                                     rect(0, 0, 128, 128, fill="url(#by)"), defs=d)
    ui["colour_selector"] = S.add("ui/colour_selector", 32, 32, circle(16, 16, 12, stroke="#ffffff", stroke_width=4) +
                                  circle(16, 16, 14, stroke=OL, stroke_width=2))
    # daily reward and misc: the reward's radial fill draws on its own ring
    ui["reward_ring"] = S.add("ui/reward_ring", 128, 128, circle(64, 64, 54, stroke="#ffffff", stroke_width=16))
    s = rect(8, 26, 48, 32, fill="#ef476f", rx=4, **ST) + rect(4, 18, 56, 12, fill="#ff5c8a", rx=3, **ST)
    s += rect(28, 18, 8, 40, fill="#ffd166") + path("M32,18 Q18,2 14,12 Q14,18 32,18 Q46,2 50,12 Q50,18 32,18 Z", fill="#ffd166", **ST)
    ui["gift"] = S.add("ui/gift", 64, 64, s)
    s = path("M18,8 H46 V22 Q46,38 32,40 Q18,38 18,22 Z", fill="#ffd166", **ST)
    s += path("M18,12 Q6,12 8,22 Q10,30 20,30 M46,12 Q58,12 56,22 Q54,30 44,30", stroke=OL, stroke_width=3)
    s += rect(28, 40, 8, 10, fill="#f0a500", **ST) + rect(18, 50, 28, 8, fill="#9c6644", rx=2, **ST)
    s += poly(star_points(32, 22, 7, 3), fill="#fff3b0")
    ui["trophy"] = S.add("ui/trophy", 64, 64, s)
    ui["star"] = S.add("ui/star", 32, 32, poly(star_points(16, 17, 14, 6), fill="#ffd166", stroke=OL, stroke_width=2, stroke_linejoin="round"))
    s = ""
    for i in range(8):
        a = i * 45
        s += g(rect(29, 4, 6, 14, fill="#ffffff", rx=3, opacity=0.3 + 0.7 * i / 7), transform="rotate(%d 32 32)" % a)
    ui["spinner"] = S.add("ui/spinner", 64, 64, s)
    # emblem for the title screen (no lettering: the title is drawn as text by the game)
    s = circle(128, 72, 64, fill="#3a0ca3", stroke=OL, stroke_width=5) + circle(128, 72, 52, fill="#4361ee")
    s += poly(star_points(128, 72, 40, 18), fill="#ffd166", stroke=OL, stroke_width=3, stroke_linejoin="round")
    s += g(w_pistol()[2], transform="translate(40,92) scale(1.3) rotate(-20)")
    s += g(w_pistol()[2], transform="translate(216,92) scale(-1.3,1.3) rotate(-20)")
    ui["emblem"] = S.add("ui/emblem", 256, 144, s)
    man["ui"] = ui
    man["ui_note"] = ("nine_slice = [left, top, right, bottom] border widths in pixels for stretchable pieces. "
                      "colour_wheel_ring: hue 0 (red) at the right, increasing counter-clockwise; "
                      "colour_wheel_inner is white for tinting with the hue, colour_wheel_shade goes on top "
                      "(whiteness left to right, blackness top to bottom).")


C_SHIRT = "M8,2 L14,0 Q16,4 20,0 L26,2 L32,10 L26,14 L26,32 L8,32 L8,14 L2,10 Z"


def build(S, man):
    build_weapons(S, man)
    build_projectiles(S)
    build_effects(S, man)
    build_pickups(S, man)
    build_emotes(S, man)
    build_tiles(S, man)
    build_ui(S, man)
