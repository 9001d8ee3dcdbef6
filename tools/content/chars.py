"""Character bodies, animation rigs and cosmetic layers.

Every character layer shares one canvas (CW x CH pixels) and one pivot (the
point between the feet), so the game can stack them at the same position.
Layers that the game tints (body, legs, hands, eyes, hats) are drawn in
white and greys; everything else carries its own colours.
"""
import math
from svgkit import (OUTLINE, rect, circle, ellipse, path, line, poly, polyline,
                    g, star_points, mul, mix, fmt)

CW, CH = 128, 144
YOFF = 16                      # drawing coordinates below are shifted down by this
PIVOT = (64, 140)              # feet, in canvas pixels (top-left origin)
HEAD = (64, 50)                # head centre (unshifted drawing coordinates)
HR = 27                        # head radius
EYES = [(57, 48), (76, 48)]    # eye centres (unshifted)

W_ = "#ffffff"
L1 = "#e6e6e6"
L2 = "#c8c8c8"
L3 = "#a6a6a6"
OL = OUTLINE


def ident(c):
    return c


def shift(body):
    return g(body, transform="translate(0,%d)" % YOFF)


# --------------------------------------------------------------------------
# playable characters
# --------------------------------------------------------------------------
CHARACTERS = [
    {"name": "pip", "title": "Pip", "torso": "round", "leg_w": 8, "leg_len": 15,
     "hand_r": 6.5, "colour": "#ffb347", "eye": "#ffffff", "hat": "#5aa9e6",
     "hip_y": 104},
    {"name": "bolt", "title": "Bolt", "torso": "slim", "leg_w": 6, "leg_len": 18,
     "hand_r": 5.5, "colour": "#6fd08c", "eye": "#fff6c8", "hat": "#e85d75",
     "hip_y": 102},
    {"name": "brick", "title": "Brick", "torso": "wide", "leg_w": 10, "leg_len": 14,
     "hand_r": 7.5, "colour": "#8e7cf0", "eye": "#d8f3ff", "hat": "#ffd166",
     "hip_y": 104},
]

BODY_VARIANTS = 6   # body choice -1..4 -> sprite 0..5


def torso_shape(ch, p, fill):
    t = ch["torso"]
    if t == "round":
        return ellipse(64, 91, 22, 17, fill=p(fill), stroke=OL, stroke_width=3)
    if t == "slim":
        return rect(47, 73, 34, 33, fill=p(fill), rx=12, stroke=OL, stroke_width=3)
    return rect(38, 74, 52, 32, fill=p(fill), rx=10, stroke=OL, stroke_width=3)


def body_svg(ch, variant, p=ident):
    """Torso + head, with a grey pattern per body variant."""
    hx, hy = HEAD
    s = ""
    # ears of the cat variant sit behind the head
    if variant == 4:
        s += poly([(42, 36), (44, 12), (60, 26)], fill=p(W_), stroke=OL, stroke_width=3,
                  stroke_linejoin="round")
        s += poly([(70, 25), (86, 12), (88, 36)], fill=p(W_), stroke=OL, stroke_width=3,
                  stroke_linejoin="round")
        s += poly([(46, 31), (47, 19), (55, 26)], fill=p(L3))
        s += poly([(75, 26), (84, 19), (84, 31)], fill=p(L3))
    s += torso_shape(ch, p, W_)
    # torso shading and patterns
    if ch["torso"] == "round":
        s += path("M46,96 Q64,112 82,96 Q64,104 46,96 Z", fill=p(L2))
    elif ch["torso"] == "slim":
        s += rect(49, 96, 30, 7, fill=p(L2), rx=3)
    else:
        s += rect(41, 96, 46, 7, fill=p(L2), rx=3)
    if variant == 1:      # belly patch
        s += ellipse(66, 92, 11, 9, fill=p(L2))
    elif variant == 2:    # stripes
        for y in (82, 90, 98):
            s += rect(44 if ch["torso"] != "wide" else 40, y, 40 if ch["torso"] != "wide" else 48, 4,
                      fill=p(L2), rx=2)
    elif variant == 5:    # armour plate
        s += path("M50,80 L78,80 L75,100 L64,106 L53,100 Z", fill=p(L1), stroke=p(L3),
                  stroke_width=2.5, stroke_linejoin="round")
        s += circle(64, 90, 3.5, fill=p(L3))
    # head
    s += circle(hx, hy, HR, fill=p(W_), stroke=OL, stroke_width=3)
    s += path("M40,58 Q52,78 78,74 Q60,72 40,58 Z", fill=p(L1))
    if variant == 3:      # spots
        for (x, y, r) in ((46, 40, 5), (55, 30, 3.5), (82, 38, 4), (50, 64, 3), (74, 86, 4), (56, 94, 3)):
            s += circle(x, y, r, fill=p(L2))
    if variant == 5:      # helmet rim
        s += path("M38,44 Q64,18 90,44", stroke=p(L3), stroke_width=4, stroke_linecap="round")
    if variant == 4:      # whiskers
        for dy in (-2, 3):
            s += line(84, 60 + dy, 93, 58 + dy * 1.6, stroke=p(L3), width=1.6)
    # cheek blush in grey (tint turns it a deeper body colour)
    s += ellipse(80, 60, 4.5, 3, fill=p(L2))
    return shift(s)


def leg_poses():
    """Leg angles (degrees from vertical, + = forward), lengths and hand
    positions for every animation frame."""
    frames = {}
    frames["idle"] = []
    for i in range(2):
        frames["idle"].append({"legs": [(-8, 1.0, 0), (8, 1.0, 0)], "bob": i,
                               "hands": [(48, 94 + i), (82, 90 + i)], "rot": 0})
    frames["run"] = []
    n = 6
    for i in range(n):
        ph = 2 * math.pi * i / n
        a = 38 * math.sin(ph)
        lift_f = 4 * max(0.0, math.cos(ph))
        lift_b = 4 * max(0.0, -math.cos(ph))
        bob = -2 * abs(math.sin(ph))
        frames["run"].append({"legs": [(-a, 1.0, lift_b), (a, 1.0, lift_f)],
                              "bob": round(bob, 2),
                              "hands": [(48 + 4 * math.sin(ph), 93), (82 - 2 * math.sin(ph), 89)],
                              "rot": 4})
    frames["jump"] = [{"legs": [(-18, 0.8, 3), (32, 0.7, 5)], "bob": -3,
                       "hands": [(44, 86), (82, 86)], "rot": 0}]
    frames["fall"] = [{"legs": [(-24, 1.0, 0), (22, 1.0, 0)], "bob": -1,
                       "hands": [(42, 82), (84, 84)], "rot": -3}]
    frames["death"] = [{"legs": [(28, 1.0, 0), (40, 1.0, 0)], "bob": 0,
                        "hands": [(44, 100), (84, 98)], "rot": -90}]
    return frames


ANIM_FPS = {"idle": 2, "run": 12, "jump": 1, "fall": 1, "death": 1}


def legs_svg(ch, legs, p=ident):
    s = ""
    hip_y = ch["hip_y"]
    L = ch["leg_len"]
    w = ch["leg_w"]
    hips = [(56, hip_y), (72, hip_y)]
    for idx in (0, 1):
        a, lf, lift = legs[idx]
        hx, hy = hips[idx]
        fx = hx + L * lf * math.sin(math.radians(a))
        fy = hy + L * lf * math.cos(math.radians(a)) - lift
        col = p(L1) if idx == 0 else p(W_)
        s += line(hx, hy, fx, fy, stroke=OL, width=w + 5)
        s += line(hx, hy, fx, fy, stroke=col, width=w)
        s += ellipse(fx + 3, fy + 2, w * 0.75 + 3, 4.5, fill=col, stroke=OL, stroke_width=2.5)
    return shift(s)


def hand_svg(ch, p=ident, back=False):
    r = ch["hand_r"]
    c = p(L1) if back else p(W_)
    s = circle(12, 12, r, fill=c, stroke=OL, stroke_width=2.5)
    s += path("M%s,%s A%s,%s 0 0 0 %s,%s" % (fmt(12 - r * 0.6), fmt(12 + r * 0.3), fmt(r * 0.7),
                                             fmt(r * 0.7), fmt(12 + r * 0.6), fmt(12 + r * 0.3)),
              stroke=p(L3), stroke_width=1.5, stroke_linecap="round")
    return s


HAND_CANVAS = (24, 24)


# --------------------------------------------------------------------------
# eyes (tinted with the eye colour) and pupils (dark, tinted with the pupil colour)
# --------------------------------------------------------------------------
EYE_COUNT = 7       # eye choice -1..5 -> 0..6
PUPIL_COUNT = 6     # 0 = nothing, 5 = pupils of eye choice 4
PUPIL_CANVAS = (16, 16)
DARK = "#2b2630"


def eye_svg(i, p=ident):
    s = ""
    for n, (x, y) in enumerate(EYES):
        sc = 0.88 if n == 0 else 1.0
        if i == 0:      # round with pupils
            s += ellipse(x, y, 6 * sc, 7.5 * sc, fill=p(W_), stroke=OL, stroke_width=2)
            s += circle(x + 1.5, y + 0.5, 3.4 * sc, fill=DARK)
            s += circle(x + 2.5, y - 1.2, 1.2, fill="#ffffff")
        elif i == 1:    # happy arcs
            s += path("M%s,%s Q%s,%s %s,%s" % (fmt(x - 6), fmt(y + 2), fmt(x), fmt(y - 7), fmt(x + 6), fmt(y + 2)),
                      stroke=p(L3), stroke_width=6, stroke_linecap="round")
            s += path("M%s,%s Q%s,%s %s,%s" % (fmt(x - 6), fmt(y + 2), fmt(x), fmt(y - 7), fmt(x + 6), fmt(y + 2)),
                      stroke=DARK, stroke_width=2.6, stroke_linecap="round")
        elif i == 2:    # big sparkly
            s += ellipse(x, y, 7.5 * sc, 9.5 * sc, fill=p(W_), stroke=OL, stroke_width=2)
            s += ellipse(x + 1.5, y + 1, 5 * sc, 6.5 * sc, fill=DARK)
            s += circle(x + 3, y - 2.5, 2.2, fill="#ffffff")
            s += circle(x - 0.5, y + 3.5, 1.1, fill="#ffffff")
        elif i == 3:    # sleepy
            s += path("M%s,%s A%s,%s 0 0 0 %s,%s Z" % (fmt(x - 6), fmt(y), fmt(6), fmt(6), fmt(x + 6), fmt(y)),
                      fill=p(W_), stroke=OL, stroke_width=2)
            s += circle(x + 1.5, y + 2.5, 2.6, fill=DARK)
            s += line(x - 7, y, x + 7, y, stroke=OL, width=2.6)
        elif i == 4:    # angry
            s += path("M%s,%s L%s,%s A%s,%s 0 1 1 %s,%s Z" % (
                fmt(x - 6), fmt(y - 5 + (3 if n == 0 else -3) * 0), fmt(x + 6), fmt(y - 1 if n == 0 else y - 5),
                fmt(6), fmt(6.5), fmt(x - 6), fmt(y - 5 if n == 0 else y - 1)),
                fill=p(W_), stroke=OL, stroke_width=2)
            s += circle(x + 1.2, y + 1.8, 2.8, fill=DARK)
            if n == 0:
                s += line(x - 8, y - 8, x + 7, y - 3, stroke=OL, width=3)
            else:
                s += line(x - 7, y - 3, x + 8, y - 8, stroke=OL, width=3)
        elif i == 5:    # plain whites, pupils come from the pupil layer
            s += ellipse(x, y, 6.5 * sc, 7.5 * sc, fill=p(W_), stroke=OL, stroke_width=2)
        elif i == 6:    # dot eyes
            s += ellipse(x, y, 3.6 * sc, 5 * sc, fill=DARK)
            s += ellipse(x, y + 4, 4.5 * sc, 1.5, fill=p(L2))
            s += circle(x + 1, y - 2, 1.2, fill="#ffffff")
    return shift(s)


def pupil_svg(i):
    c = 8
    if i == 0:
        return ""
    if i == 1:
        return circle(c, c, 2.5, fill=DARK)
    if i == 2:
        return poly(star_points(c, c, 5, 2.2), fill=DARK)
    if i == 3:
        return path("M8,12 L3.5,7.5 A2.4,2.4 0 0 1 8,5 A2.4,2.4 0 0 1 12.5,7.5 Z", fill=DARK)
    if i == 4:
        return ellipse(c, c, 1.6, 4.5, fill=DARK)
    return circle(c + 0.5, c + 0.5, 3.8, fill=DARK) + circle(c + 1.8, c - 1, 1.3, fill="#ffffff")


# --------------------------------------------------------------------------
# mouths
# --------------------------------------------------------------------------
MOUTH_COUNT = 7
MOUTH_C = (71, 64)


def mouth_svg(i):
    x, y = MOUTH_C
    if i == 0:
        s = path("M%d,%d Q%d,%d %d,%d" % (x - 6, y - 1, x, y + 5, x + 6, y - 1), stroke=OL, stroke_width=2.6,
                 stroke_linecap="round")
    elif i == 1:
        s = path("M%d,%d Q%d,%d %d,%d Z" % (x - 8, y - 2, x, y + 12, x + 8, y - 2), fill="#7a2638", stroke=OL,
                 stroke_width=2.4, stroke_linejoin="round")
        s += path("M%d,%d Q%d,%d %d,%d Z" % (x - 4, y + 5, x, y + 2, x + 4, y + 5), fill="#ff7a8a")
        s += rect(x - 6, y - 2, 12, 3, fill="#ffffff")
    elif i == 2:
        s = line(x - 5, y + 1, x + 5, y + 1, stroke=OL, width=2.6)
    elif i == 3:
        s = ellipse(x, y + 2, 3.6, 4.4, fill="#7a2638", stroke=OL, stroke_width=2.2)
    elif i == 4:
        s = path("M%d,%d Q%d,%d %d,%d" % (x - 6, y, x, y + 4, x + 6, y), stroke=OL, stroke_width=2.6,
                 stroke_linecap="round")
        s += path("M%d,%d L%d,%d A3,3 0 0 0 %d,%d Z" % (x, y + 2, x + 6, y + 2, x, y + 2), fill="#ff6b81")
        s += path("M%d,%d Q%d,%d %d,%d A3.2,3.2 0 0 1 %d,%d Z" % (x - 1, y + 2, x + 3, y + 10, x + 7, y + 6, x + 5, y + 2),
                  fill="#ff6b81", stroke=OL, stroke_width=1.6)
    elif i == 5:
        s = path("M%d,%d Q%d,%d %d,%d Z" % (x - 8, y - 1, x, y + 8, x + 8, y - 1), fill="#7a2638", stroke=OL,
                 stroke_width=2.2, stroke_linejoin="round")
        s += poly([(x - 6, y - 1), (x - 4, y + 4), (x - 2, y)], fill="#ffffff")
        s += poly([(x + 2, y), (x + 4, y + 4), (x + 6, y - 1)], fill="#ffffff")
    else:
        s = path("M%d,%d Q%d,%d %d,%d Q%d,%d %d,%d" % (x - 6, y, x - 3, y + 4, x, y, x + 3, y + 4, x + 6, y),
                 stroke=OL, stroke_width=2.4, stroke_linecap="round", stroke_linejoin="round")
    return shift(s)


# --------------------------------------------------------------------------
# hair: front (over the head) and back (behind the head); choices 0..10
# --------------------------------------------------------------------------
HAIR_COUNT = 11
HAIR_NO_BACK = (5, 8, 9)
HAIR_COLOURS = ["#6b4226", "#26222b", "#f2c14e", "#ff5fa2", "#d7412f", "#3b3040",
                "#4a2c1d", "#9b5de5", "#f08a24", "#1fb5a8", "#d9dde8"]


def _dk(c):
    return mix(c, "#000000", 0.3)


def _lt(c):
    return mix(c, "#ffffff", 0.35)


def hair_front_svg(i):
    c = HAIR_COLOURS[i]
    st = dict(stroke=OL, stroke_width=2.5, stroke_linejoin="round")
    if i == 0:    # spiky
        s = path("M37,46 L40,30 L46,34 L50,20 L57,28 L64,16 L70,27 L78,19 L80,30 L88,26 L90,44 "
                 "Q80,30 64,32 Q48,32 37,46 Z", fill=c, **st)
    elif i == 1:  # bob fringe
        s = path("M36,52 Q34,22 64,22 Q94,22 92,50 Q88,36 80,34 Q70,42 54,36 Q44,40 36,52 Z", fill=c, **st)
    elif i == 2:  # side swept
        s = path("M37,50 Q36,22 66,21 Q92,22 92,46 Q76,28 58,40 Q48,44 37,50 Z", fill=c, **st)
        s += path("M60,26 Q74,24 84,32", stroke=_lt(c), stroke_width=2.5, stroke_linecap="round")
    elif i == 3:  # mohawk
        s = path("M50,28 Q52,6 64,2 Q78,6 80,28 Q66,22 50,28 Z", fill=c, **st)
        s += path("M56,24 Q60,10 66,8", stroke=_lt(c), stroke_width=2.5, stroke_linecap="round")
    elif i == 4:  # fringe for ponytail
        s = path("M38,44 Q40,22 64,22 Q88,22 90,42 Q82,30 70,34 Q56,28 38,44 Z", fill=c, **st)
    elif i == 5:  # buzz cut
        s = path("M38,42 Q42,22 64,22 Q86,22 90,42 Q78,32 64,32 Q50,32 38,42 Z", fill=c, **st)
        for x in (50, 58, 66, 74, 82):
            s += circle(x, 29 if x in (58, 66, 74) else 33, 1.2, fill=_lt(c))
    elif i == 6:  # afro top
        s = ""
        for (x, y, r) in ((44, 30, 12), (56, 20, 13), (72, 20, 13), (85, 30, 12), (64, 26, 14)):
            s += circle(x, y, r, fill=c, stroke=OL, stroke_width=2.5)
        for (x, y, r) in ((44, 30, 10), (56, 20, 11), (72, 20, 11), (85, 30, 10), (64, 26, 12)):
            s += circle(x, y, r, fill=c)
        s += path("M52,22 Q56,16 62,18", stroke=_lt(c), stroke_width=2.5, stroke_linecap="round")
    elif i == 7:  # fringe with parting
        s = path("M37,46 Q38,22 64,21 Q90,22 91,46 Q80,32 66,32 L64,26 L60,33 Q46,34 37,46 Z", fill=c, **st)
    elif i == 8:  # side part, big wave
        s = path("M36,50 Q30,20 62,18 Q96,16 92,46 Q86,30 74,30 Q70,38 58,34 Q50,44 36,50 Z", fill=c, **st)
        s += path("M50,26 Q62,20 76,24", stroke=_lt(c), stroke_width=2.5, stroke_linecap="round")
    elif i == 9:  # curly top
        s = ""
        for (x, y) in ((42, 38), (49, 28), (58, 23), (68, 22), (78, 26), (86, 34)):
            s += circle(x, y, 8, fill=c, stroke=OL, stroke_width=2.5)
        for (x, y) in ((42, 38), (49, 28), (58, 23), (68, 22), (78, 26), (86, 34)):
            s += circle(x, y, 6, fill=c)
            s += path("M%d,%d a3,3 0 1 1 4,3" % (x - 2, y), stroke=_dk(c), stroke_width=1.5, stroke_linecap="round")
    else:         # fringe for braids
        s = path("M38,44 Q40,21 64,21 Q88,21 90,44 Q76,34 64,36 Q52,34 38,44 Z", fill=c, **st)
    return shift(s)


def hair_back_svg(i):
    if i in HAIR_NO_BACK:
        return ""
    c = _dk(HAIR_COLOURS[i])
    c0 = HAIR_COLOURS[i]
    st = dict(stroke=OL, stroke_width=2.5, stroke_linejoin="round")
    if i == 0:
        s = path("M36,50 Q30,40 38,30 L44,58 Z", fill=c, **st)
    elif i == 1:
        s = path("M34,50 Q32,20 64,20 Q96,20 94,50 L92,72 Q80,76 76,70 L52,70 Q46,78 36,72 Z", fill=c, **st)
    elif i == 2:
        s = path("M34,48 Q30,18 64,18 Q98,18 94,48 L96,96 Q84,100 80,92 L48,92 Q42,102 32,96 Z", fill=c, **st)
    elif i == 3:
        s = path("M40,34 Q44,26 52,26 L48,46 Z", fill=c, **st)
    elif i == 4:
        s = path("M40,34 Q24,34 18,52 Q14,70 22,86 Q30,70 30,58 Q34,46 44,42 Z", fill=c0, **st)
        s += circle(40, 37, 5, fill="#ffd166", stroke=OL, stroke_width=2)
    elif i == 6:
        s = circle(64, 42, 34, fill=c, stroke=OL, stroke_width=2.5)
    elif i == 7:
        s = circle(40, 24, 10, fill=c0, stroke=OL, stroke_width=2.5)
        s += circle(88, 24, 10, fill=c0, stroke=OL, stroke_width=2.5)
        s += path("M34,22 Q40,16 46,20", stroke=_lt(c0), stroke_width=2, stroke_linecap="round")
    else:   # 10: braids
        s = path("M36,48 Q32,20 64,20 Q96,20 92,48 L86,60 L42,60 Z", fill=c, **st)
        for bx in (38, 86):
            for k in range(4):
                s += ellipse(bx + (2 if bx < 64 else -2) * 0, 62 + k * 9, 5.5, 5.5, fill=c0, stroke=OL, stroke_width=2)
            s += rect(bx - 4, 96, 8, 5, fill="#e85d75", rx=2, stroke=OL, stroke_width=1.6)
    return shift(s)


# --------------------------------------------------------------------------
# glasses, masks, free cosmetic (back item), ears (catalogue only)
# --------------------------------------------------------------------------
GLASSES_COUNT = 6
MASK_COUNT = 4
COSMETIC_COUNT = 6     # 0 = nothing (shown for choice -1), 1..5 = items 0..4
EAR_COUNT = 3


def glasses_svg(i):
    (x1, y1), (x2, y2) = EYES
    st = dict(stroke=OL, stroke_width=2.2)
    if i == 0:    # round specs
        s = circle(x1, y1, 8, fill="#bfe7ff", fill_opacity=0.35, stroke="#5b4636", stroke_width=2.6)
        s += circle(x2, y2, 9, fill="#bfe7ff", fill_opacity=0.35, stroke="#5b4636", stroke_width=2.6)
        s += line(x1 + 8, y1, x2 - 9, y2, stroke="#5b4636", width=2.4)
        s += line(x1 - 8, y1 - 1, 40, 46, stroke="#5b4636", width=2.4)
    elif i == 1:  # sunglasses
        s = path("M%d,%d L%d,%d Q%d,%d %d,%d Z" % (x1 - 9, y1 - 5, x1 + 8, y1 - 5, x1 + 6, y1 + 9, x1 - 7, y1 + 4),
                 fill="#1d1b26", **st)
        s += path("M%d,%d L%d,%d Q%d,%d %d,%d Z" % (x2 - 8, y2 - 5, x2 + 10, y2 - 5, x2 + 8, y2 + 9, x2 - 6, y2 + 5),
                  fill="#1d1b26", **st)
        s += line(x1 + 8, y1 - 4, x2 - 8, y2 - 4, stroke="#1d1b26", width=3)
        s += line(x1 - 9, y1 - 4, 39, 44, stroke="#1d1b26", width=3)
        s += line(x2 - 3, y2 - 2, x2 + 3, y2 - 2, stroke="#6a6a8a", width=2)
    elif i == 2:  # star glasses
        s = poly(star_points(x1, y1, 10, 5), fill="#ff5fa2", **st)
        s += poly(star_points(x2, y2, 11, 5.5), fill="#ff5fa2", **st)
        s += poly(star_points(x1, y1, 5, 2.5), fill="#ffd1e6")
        s += poly(star_points(x2, y2, 5.5, 2.7), fill="#ffd1e6")
        s += line(x1 + 8, y1, x2 - 9, y2, stroke="#ff5fa2", width=2.6)
    elif i == 3:  # monocle
        s = circle(x2, y2, 9, fill="#dff4ff", fill_opacity=0.3, stroke="#d4a017", stroke_width=3)
        s += path("M%d,%d Q%d,%d %d,%d" % (x2 + 3, y2 + 9, x2 + 6, y2 + 22, x2 - 2, y2 + 32), stroke="#d4a017",
                  stroke_width=1.6)
    elif i == 4:  # ski goggles
        s = rect(36, 40, 54, 16, fill="#3a86ff", rx=8, **st)
        s += rect(40, 42, 46, 11, fill="#8ecbff", rx=5.5)
        s += path("M44,44 L54,44 L48,51 Z", fill="#ffffff", fill_opacity=0.7)
    else:         # 3D glasses
        s = rect(x1 - 8, y1 - 6, 15, 12, fill="#ff3b3b", fill_opacity=0.85, **st)
        s += rect(x2 - 8, y2 - 6, 17, 12, fill="#3bb3ff", fill_opacity=0.85, **st)
        s += rect(x1 + 7, y1 - 3, x2 - x1 - 15, 3, fill="#f4f4f4", stroke=OL, stroke_width=1.2)
        s += line(x1 - 8, y1 - 4, 39, 44, stroke="#f4f4f4", width=3)
    return shift(s)


def mask_svg(i):
    st = dict(stroke=OL, stroke_width=2.4, stroke_linejoin="round")
    if i == 0:    # bandana
        s = path("M40,56 Q64,64 90,54 Q92,70 72,80 Q56,82 44,72 Q38,64 40,56 Z", fill="#d62839", **st)
        for (x, y) in ((54, 66), (66, 70), (78, 64), (60, 76), (72, 76)):
            s += circle(x, y, 1.6, fill="#ffffff")
        s += path("M40,58 L30,66 L36,70 Z", fill="#d62839", **st)
    elif i == 1:  # medical mask
        s = path("M54,56 Q72,52 88,56 L88,70 Q72,78 54,70 Z", fill="#cdeffd", **st)
        s += line(58, 62, 84, 62, stroke="#9cc9de", width=1.6)
        s += line(58, 66, 84, 66, stroke="#9cc9de", width=1.6)
        s += line(54, 58, 40, 50, stroke="#f4f4f4", width=1.8)
    elif i == 2:  # domino mask
        (x1, y1), (x2, y2) = EYES
        s = path("M38,44 Q48,36 66,42 Q84,36 92,44 Q92,56 78,56 Q68,56 66,50 Q64,56 54,56 Q38,56 38,44 Z",
                 fill="#3a0ca3", **st)
        s += ellipse(x1, y1, 4.5, 3.5, fill="#ffffff", fill_opacity=0.001)
        s += line(38, 46, 30, 52, stroke="#3a0ca3", width=3)
    else:         # moustache
        s = path("M58,60 Q64,54 71,59 Q78,54 84,60 Q90,66 94,60 Q92,70 82,66 Q76,64 71,62 Q66,64 60,66 Q50,70 48,60 "
                 "Q52,66 58,60 Z", fill="#4a2c1d", **st)
    return shift(s)


def cosmetic_svg(i):
    st = dict(stroke=OL, stroke_width=2.5, stroke_linejoin="round")
    if i == 0:
        return ""
    if i == 1:    # backpack
        s = rect(30, 74, 20, 30, fill="#e76f51", rx=6, **st)
        s += rect(33, 88, 14, 9, fill="#f4a261", rx=3, stroke=OL, stroke_width=1.8)
        s += line(48, 76, 58, 74, stroke="#8d3b28", width=3)
    elif i == 2:  # cape
        s = path("M48,74 Q30,96 26,118 Q44,114 56,120 Q62,100 72,76 Z", fill="#c1121f", **st)
        s += path("M50,80 Q38,98 34,112", stroke="#ff5c5c", stroke_width=2.5, stroke_linecap="round")
    elif i == 3:  # wings
        s = path("M50,80 Q30,60 14,68 Q22,72 18,78 Q28,80 24,86 Q36,88 34,94 Q46,92 52,88 Z", fill="#ffffff", **st)
        s += path("M48,84 Q34,74 24,76", stroke="#cfd8ea", stroke_width=2, stroke_linecap="round")
    elif i == 4:  # jetpack
        s = rect(28, 72, 12, 30, fill="#adb5bd", rx=5, **st)
        s += rect(38, 72, 12, 30, fill="#ced4da", rx=5, **st)
        s += poly([(30, 102), (38, 102), (34, 112)], fill="#ffb703", stroke=OL, stroke_width=1.6)
        s += poly([(40, 102), (48, 102), (44, 112)], fill="#ffb703", stroke=OL, stroke_width=1.6)
        s += rect(30, 78, 8, 4, fill="#e63946", rx=1.5)
    else:         # guitar
        s = g(ellipse(40, 100, 12, 10, fill="#bc6c25", **st) + ellipse(40, 88, 9, 8, fill="#bc6c25", **st)
              + circle(40, 96, 3.5, fill="#3a2210") + rect(37, 50, 6, 36, fill="#6f4518", stroke=OL, stroke_width=2)
              + rect(35, 44, 10, 8, fill="#3a2210", rx=2), transform="rotate(-25 40 90)")
    return shift(s)


def ear_svg(i, p=ident):
    st = dict(stroke=OL, stroke_width=2.5, stroke_linejoin="round")
    if i == 0:
        s = poly([(42, 36), (44, 12), (60, 26)], fill=p(W_), **st) + poly([(70, 25), (86, 12), (88, 36)], fill=p(W_), **st)
        s += poly([(46, 31), (47, 19), (55, 26)], fill="#ff9fb2") + poly([(75, 26), (84, 19), (84, 31)], fill="#ff9fb2")
    elif i == 1:
        s = ellipse(54, 10, 6, 18, fill=p(W_), **st) + ellipse(74, 10, 6, 18, fill=p(W_), **st)
        s += ellipse(54, 10, 3, 12, fill="#ff9fb2") + ellipse(74, 10, 3, 12, fill="#ff9fb2")
    else:
        s = circle(42, 28, 9, fill=p(W_), **st) + circle(86, 28, 9, fill=p(W_), **st)
        s += circle(42, 28, 4.5, fill="#ff9fb2") + circle(86, 28, 4.5, fill="#ff9fb2")
    return shift(s)


# --------------------------------------------------------------------------
# hats (tinted with the hat colour) and extra hats (own colours)
# --------------------------------------------------------------------------
HAT_COUNT = 11
EXTRA_HAT_USED = (1, 2, 3, 4, 5, 10)
HAT_ONLY_EXTRA = (3, 4, 5)


def hat_svg(i, p=ident):
    st = dict(stroke=OL, stroke_width=2.5, stroke_linejoin="round")
    if i in HAT_ONLY_EXTRA:
        return ""
    if i == 0:    # beanie
        s = path("M36,40 Q36,12 64,12 Q92,12 92,40 Z", fill=p(W_), **st)
        s += rect(34, 34, 60, 10, fill=p(L2), rx=5, **st)
        s += circle(64, 10, 6, fill=p(L1), **st)
    elif i == 1:  # cap
        s = path("M38,38 Q38,14 64,14 Q88,14 90,36 Z", fill=p(W_), **st)
        s += path("M84,34 Q104,32 110,40 Q96,42 84,40 Z", fill=p(L2), **st)
    elif i == 2:  # top hat
        s = rect(46, -2, 36, 32, fill=p(W_), rx=3, **st)
        s += ellipse(64, 31, 28, 5, fill=p(L2), **st)
    elif i == 6:  # cowboy
        s = path("M48,28 Q46,8 58,10 L64,14 L70,10 Q82,8 80,28 Z", fill=p(W_), **st)
        s += path("M26,28 Q40,36 64,34 Q88,36 102,26 Q100,36 84,38 L44,38 Q28,36 26,28 Z", fill=p(L1), **st)
        s += rect(48, 24, 32, 5, fill=p(L3))
    elif i == 7:  # headband
        s = path("M36,38 Q64,26 92,38 L92,46 Q64,34 36,46 Z", fill=p(W_), **st)
        s += path("M38,42 L26,50 L28,40 Z", fill=p(L2), **st)
        s += path("M38,42 L24,40 L30,34 Z", fill=p(L1), **st)
    elif i == 8:  # wizard
        s = path("M34,36 Q60,28 94,36 L74,-10 Q70,-14 64,-8 Z", fill=p(W_), **st)
        s += ellipse(64, 36, 34, 6, fill=p(L1), **st)
        s += poly(star_points(66, 12, 5, 2.2), fill=p(L3))
        s += poly(star_points(76, 26, 3.5, 1.6), fill=p(L3))
    elif i == 9:  # army helmet
        s = path("M34,42 Q34,12 64,12 Q94,12 94,42 Z", fill=p(W_), **st)
        s += path("M30,42 L98,42 L96,47 L32,47 Z", fill=p(L2), **st)
        for (x, y, r) in ((50, 26, 4), (70, 22, 5), (82, 34, 3.5)):
            s += circle(x, y, r, fill=p(L2))
    else:         # 10: propeller cap
        s = path("M38,38 Q38,14 64,14 Q90,14 90,38 Z", fill=p(W_), **st)
        s += path("M38,38 Q38,14 64,14 L64,38 Z", fill=p(L2))
        s += path("M38,38 Q38,14 64,14 Q90,14 90,38 Z", **st)
        s += path("M84,36 Q100,34 104,40 Q94,42 84,40 Z", fill=p(L1), **st)
    return shift(s)


def extra_hat_svg(i):
    st = dict(stroke=OL, stroke_width=2.5, stroke_linejoin="round")
    if i not in EXTRA_HAT_USED:
        return ""
    if i == 1:    # cap button and stripe
        s = circle(64, 14, 3.5, fill="#e63946", stroke=OL, stroke_width=2)
        s += path("M62,16 Q56,24 56,36", stroke="#e63946", stroke_width=3)
    elif i == 2:  # top hat band and feather
        s = rect(46, 20, 36, 7, fill="#e63946", stroke=OL, stroke_width=2)
        s += path("M80,22 Q96,4 90,-6 Q82,6 78,20 Z", fill="#ffd166", **st)
    elif i == 3:  # crown
        s = path("M40,36 L38,10 L50,22 L58,4 L64,18 L70,4 L78,22 L90,10 L88,36 Z", fill="#ffc93c", **st)
        s += rect(40, 30, 48, 7, fill="#f0a500", stroke=OL, stroke_width=2)
        for x, c in ((50, "#e63946"), (64, "#3a86ff"), (78, "#2ec4b6")):
            s += circle(x, 33.5, 2.6, fill=c)
        s += circle(58, 4, 2.5, fill="#fff3b0") + circle(70, 4, 2.5, fill="#fff3b0")
    elif i == 4:  # viking helmet
        s = path("M38,22 Q28,12 30,-2 Q22,12 30,30 Z", fill="#fff3e0", **st)
        s += path("M90,22 Q100,12 98,-2 Q106,12 98,30 Z", fill="#fff3e0", **st)
        s += path("M34,40 Q34,12 64,12 Q94,12 94,40 Z", fill="#9aa5b1", **st)
        s += rect(32, 36, 64, 8, fill="#6c7a89", rx=3, **st)
        s += rect(60, 14, 8, 24, fill="#6c7a89", stroke=OL, stroke_width=2)
        for x in (40, 52, 76, 88):
            s += circle(x, 40, 1.8, fill="#d9e2ec")
    elif i == 5:  # party cone
        s = path("M42,36 L64,-8 L86,36 Z", fill="#3a86ff", **st)
        s += path("M50,20 L78,20 L74,12 L54,12 Z", fill="#ffbe0b")
        s += path("M44,32 L84,32 L81,26 L47,26 Z", fill="#ff006e")
        s += path("M42,36 L64,-8 L86,36 Z", **st)
        s += circle(64, -9, 5, fill="#ffbe0b", stroke=OL, stroke_width=2)
    else:         # 10: propeller
        s = rect(62, 2, 4, 12, fill="#6c757d", stroke=OL, stroke_width=1.5)
        s += path("M64,3 Q52,-4 42,1 Q52,8 64,3 Z", fill="#e63946", stroke=OL, stroke_width=2)
        s += path("M64,3 Q76,-4 86,1 Q76,8 64,3 Z", fill="#3a86ff", stroke=OL, stroke_width=2)
        s += circle(64, 3, 3, fill="#ffd166", stroke=OL, stroke_width=1.5)
    return shift(s)
