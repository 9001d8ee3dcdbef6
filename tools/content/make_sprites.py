#!/usr/bin/env python3
"""Generates every SVG sprite of the game into content/sprites/ and writes
content/sprites/manifest.json.  Python 3 standard library only.

    python3 tools/content/make_sprites.py [--out content/sprites]
"""
import argparse
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import chars as C                      # noqa: E402
from svgkit import (Writer, g, rect, circle, ellipse, path, mul)  # noqa: E402
import world                           # noqa: E402

PPU = 100


class Sprites:
    def __init__(self, out):
        self.w = Writer(out, "sprites/")
        self.sprites = {}

    def add(self, name, w, h, body, pivot=None, defs="", ppu=PPU, **extra):
        f = self.w.write(name + ".svg", w, h, body, defs)
        e = {"file": f, "size": [w, h], "pivot": list(pivot) if pivot else [w / 2, h / 2], "ppu": ppu}
        e.update(extra)
        self.sprites[name] = e
        return name


def build_characters(S, man):
    poses = C.leg_poses()
    chars_out = []
    hw, hh = C.HAND_CANVAS
    for ch in C.CHARACTERS:
        n = ch["name"]
        base = "characters/%s/" % n
        body_list = []
        for v in range(C.BODY_VARIANTS):
            body_list.append(S.add(base + "body_%d" % v, C.CW, C.CH, C.body_svg(ch, v), C.PIVOT))
        hb = S.add(base + "hand_back", hw, hh, C.hand_svg(ch, back=True), (hw / 2, hh / 2))
        hf = S.add(base + "hand_front", hw, hh, C.hand_svg(ch), (hw / 2, hh / 2))
        rig = {}
        preview = {}
        tint = lambda c, col=ch["colour"]: mul(c, col)
        etint = lambda c, col=ch["eye"]: mul(c, col)
        for state, frames in poses.items():
            rf = []
            pv = []
            for i, fr in enumerate(frames):
                legs = S.add(base + "legs_%s_%d" % (state, i), C.CW, C.CH, C.legs_svg(ch, fr["legs"]), C.PIVOT)
                if state == "death":
                    off = [36, -24]
                else:
                    off = [0, fr["bob"]]
                hands = [[round(x, 2), round(y + C.YOFF, 2)] for x, y in fr["hands"]]
                rf.append({"legs": legs, "rotation": fr["rot"], "offset": off,
                           "hand_back": hands[0], "hand_front": hands[1]})
                # composite preview frame in the character's default colours
                body = ""
                body += g(C.hand_svg(ch, tint, back=True),
                          transform="translate(%s,%s)" % (hands[0][0] - hw / 2, hands[0][1] - hh / 2))
                body += C.legs_svg(ch, fr["legs"], tint)
                body += C.body_svg(ch, 0, tint)
                body += C.eye_svg(0, etint)
                body += C.mouth_svg(0)
                body += g(C.hand_svg(ch, tint),
                          transform="translate(%s,%s)" % (hands[1][0] - hw / 2, hands[1][1] - hh / 2))
                tr = "translate(%s,%s) rotate(%s %d %d)" % (off[0], off[1], fr["rot"], C.PIVOT[0], C.PIVOT[1])
                pv.append(S.add(base + "preview/%s_%d" % (state, i), C.CW, C.CH, g(body, transform=tr), C.PIVOT))
            rig[state] = {"fps": C.ANIM_FPS[state], "loop": state in ("idle", "run"), "frames": rf}
            preview[state] = {"fps": C.ANIM_FPS[state], "loop": state in ("idle", "run"), "frames": pv}
            man["animations"]["%s_%s" % (n, state)] = preview[state]
        # icon for the character list: head and shoulders
        ib = C.body_svg(ch, 0, tint) + C.eye_svg(0, etint) + C.mouth_svg(0)
        icon = S.add(base + "icon", 96, 96, g(ib, transform="translate(-29,-33) scale(1.2)"), (48, 48))
        chars_out.append({
            "name": n, "title": ch["title"],
            "default_colours": {"body": ch["colour"], "eye": ch["eye"], "hat": ch["hat"], "pupil": "#000000"},
            "bodySprites": body_list,
            "hands": {"back": hb, "front": hf},
            "extrabody": ["legs", "hand_back", "hand_front"],
            "rig": rig, "preview": preview, "icon": icon,
        })
    man["characters"] = chars_out
    man["character_canvas"] = {
        "size": [C.CW, C.CH], "pivot": list(C.PIVOT),
        "note": ("All character layers share this canvas and pivot; draw them at the same position. "
                 "Per rig frame: rotate every layer by 'rotation' degrees (clockwise positive) about the pivot, "
                 "then move by 'offset' pixels (x right, y down). Hands are 24x24 sprites whose centre goes to "
                 "hand_back / hand_front (canvas pixels, before rotation); the held weapon's grip goes to "
                 "hand_front. Body, legs and hands are tinted with the body colour."),
    }


def icon_head(tint="#d9d9d9"):
    t = lambda c: mul(c, tint)
    return C.body_svg(C.CHARACTERS[0], 0, t)


def build_cosmetics(S, man):
    cs = {}
    pw, ph = C.PUPIL_CANVAS
    CV, P = (C.CW, C.CH), C.PIVOT

    def lay(name, body):
        return S.add("cosmetics/" + name, CV[0], CV[1], body, P)

    cs["eyeSprites"] = [lay("eyes/eye_%d" % i, C.eye_svg(i)) for i in range(C.EYE_COUNT)]
    cs["pupilSprites"] = [S.add("cosmetics/pupils/pupil_%d" % i, pw, ph, C.pupil_svg(i), (pw / 2, ph / 2))
                          for i in range(C.PUPIL_COUNT)]
    cs["mouthSprites"] = [lay("mouths/mouth_%d" % i, C.mouth_svg(i)) for i in range(C.MOUTH_COUNT)]
    cs["hairupSprites"] = [lay("hair/hair_front_%d" % i, C.hair_front_svg(i)) for i in range(C.HAIR_COUNT)]
    cs["hairbackSprites"] = [("empty" if i in C.HAIR_NO_BACK else lay("hair/hair_back_%d" % i, C.hair_back_svg(i)))
                             for i in range(C.HAIR_COUNT)]
    cs["glassesSprites"] = [lay("glasses/glasses_%d" % i, C.glasses_svg(i)) for i in range(C.GLASSES_COUNT)]
    cs["masksSprites"] = [lay("masks/mask_%d" % i, C.mask_svg(i)) for i in range(C.MASK_COUNT)]
    cs["cosmeticSprites"] = [("empty" if i == 0 else lay("back/back_%d" % i, C.cosmetic_svg(i)))
                             for i in range(C.COSMETIC_COUNT)]
    cs["hatSprites"] = [("empty" if i in C.HAT_ONLY_EXTRA else lay("hats/hat_%d" % i, C.hat_svg(i)))
                        for i in range(C.HAT_COUNT)]
    cs["extrahatsSprites"] = [(lay("hats/extrahat_%d" % i, C.extra_hat_svg(i)) if i in C.EXTRA_HAT_USED else "empty")
                              for i in range(C.HAT_COUNT)]
    cs["earSprites"] = [lay("ears/ear_%d" % i, C.ear_svg(i)) for i in range(C.EAR_COUNT)]
    cs["pupil_anchors"] = [[x + 1.5, y + C.YOFF + 0.5] for x, y in C.EYES]
    cs["layer_order"] = ["cosmetic", "hairback", "hand_back", "legs", "body", "eye", "pupil", "pupiltwo", "mouth",
                         "mask", "glasses", "hairup", "hat", "extrahat", "weapon", "hand_front"]
    cs["tinted"] = {"body": ["body", "legs", "hand_back", "hand_front"], "eye": ["eye"],
                    "pupil": ["pupil", "pupiltwo"], "hat": ["hat"]}
    cs["note"] = ("Lists are in sprite index order (the index the layer rules compute). 'empty' is a "
                  "transparent sprite: the layer shows nothing. Pupil sprites are 16x16 and centred on "
                  "pupil_anchors (canvas pixels, one per pupil renderer). Tinted layers are drawn white/grey; "
                  "pupils are drawn dark so they read even before a pupil colour is applied.")
    man["cosmetics"] = cs

    # catalogue (shop grid icons) --------------------------------------
    cat = {}
    hat_tint = lambda c: mul(c, "#5aa9e6")
    eye_tint = lambda c: mul(c, "#ffffff")

    def icon(name, body, vb=(24, 0, 80, 80)):
        # icon crops the character canvas: the body is drawn in canvas pixels
        s = 96.0 / vb[2]
        return S.add("cosmetics/icons/" + name, 96, 96,
                     rect(2, 2, 92, 92, fill="#f1f3f8", rx=14) +
                     g(body, transform="scale(%s) translate(%s,%s)" % (round(s, 4), -vb[0], -vb[1])), (48, 48))

    head = icon_head()
    face_vb = (30, 30, 70, 70)
    cat["hats"] = [icon("hat_%d" % i, head + C.hat_svg(i, hat_tint) + (C.extra_hat_svg(i) if i in C.EXTRA_HAT_USED else ""),
                        (14, -2, 100, 100)) for i in range(C.HAT_COUNT)]
    cat["bodys"] = [icon("body_%d" % i, C.body_svg(C.CHARACTERS[0], i + 1, lambda c: mul(c, "#ffb347")),
                         (14, 16, 100, 100)) for i in range(C.BODY_VARIANTS - 1)]
    cat["eyes"] = [icon("eye_%d" % i, head + C.eye_svg(i + 1, eye_tint) +
                        (g(C.pupil_svg(5), transform="translate(%s,%s)" % (cs["pupil_anchors"][0][0] - 8, cs["pupil_anchors"][0][1] - 8)) +
                         g(C.pupil_svg(5), transform="translate(%s,%s)" % (cs["pupil_anchors"][1][0] - 8, cs["pupil_anchors"][1][1] - 8))
                         if i + 1 == 5 else ""), face_vb) for i in range(C.EYE_COUNT - 1)]
    cat["mouths"] = [icon("mouth_%d" % i, head + C.mouth_svg(i + 1), (36, 46, 70, 70)) for i in range(C.MOUTH_COUNT - 1)]
    cat["ears"] = [icon("ear_%d" % i, head + C.ear_svg(i, lambda c: mul(c, "#d9d9d9")), (14, -8, 100, 100))
                   for i in range(C.EAR_COUNT)]
    cat["hairs"] = [icon("hair_%d" % i, C.hair_back_svg(i) + head + C.hair_front_svg(i), (14, 0, 100, 100))
                    for i in range(C.HAIR_COUNT)]
    cat["glasses"] = [icon("glasses_%d" % i, head + C.glasses_svg(i), face_vb) for i in range(C.GLASSES_COUNT)]
    cat["masks"] = [icon("mask_%d" % i, head + C.mask_svg(i), face_vb) for i in range(C.MASK_COUNT)]
    cat["cosmetics"] = [icon("back_%d" % i, C.cosmetic_svg(i + 1) + C.body_svg(C.CHARACTERS[0], 0, lambda c: mul(c, "#d9d9d9")),
                             (4, 20, 110, 110)) for i in range(C.COSMETIC_COUNT - 1)]
    cat["pupil"] = [icon("pupil_%d" % i, head + C.eye_svg(5) +
                         g(C.pupil_svg(i + 1), transform="translate(%s,%s)" % (cs["pupil_anchors"][0][0] - 8, cs["pupil_anchors"][0][1] - 8)) +
                         g(C.pupil_svg(i + 1), transform="translate(%s,%s)" % (cs["pupil_anchors"][1][0] - 8, cs["pupil_anchors"][1][1] - 8)),
                         face_vb) for i in range(C.PUPIL_COUNT - 1)]
    kind_of = {"hats": "Hat", "bodys": "Body", "eyes": "Eyes", "mouths": "Mouths", "ears": "Ears", "hairs": "Hairs",
               "glasses": "Glasses", "masks": "Masks", "cosmetics": "Cosmetics", "pupil": "Pupils"}
    out = {}
    for k in ["hats", "bodys", "eyes", "mouths", "ears", "hairs", "glasses", "masks", "cosmetics", "pupil"]:
        out[k] = [{"icon": ic, "itemType": kind_of[k], "price": 0 if i == 0 else 50 * ((i % 5) + 1)}
                  for i, ic in enumerate(cat[k])]
    out["note"] = ("Catalogue lists in the order hats, bodys, eyes, mouths, ears, hairs, glasses, masks, cosmetics, "
                   "pupil; an item's position is its choice number.")
    man["catalogue"] = out


def main():
    ap = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--out", default=os.path.normpath(os.path.join(here, "..", "..", "content", "sprites")))
    a = ap.parse_args()
    if os.path.isdir(a.out):
        for sub in os.listdir(a.out):
            p = os.path.join(a.out, sub)
            if os.path.isdir(p):
                shutil.rmtree(p)
            elif sub.endswith(".svg"):
                os.remove(p)
    S = Sprites(a.out)
    man = {"format": 1, "root": "content", "pixels_per_unit": PPU,
           "note": ("Sprite names are paths under sprites/ without extension; 'file' is relative to the content "
                    "folder. size is in pixels, pivot in pixels from the top-left corner, ppu = pixels per world "
                    "unit. Animations list sprite names with a frame rate."),
           "sprites": {}, "animations": {}}
    S.add("empty", 4, 4, rect(0, 0, 4, 4, fill="#000000", fill_opacity=0))
    build_characters(S, man)
    build_cosmetics(S, man)
    world.build(S, man)
    man["sprites"] = S.sprites
    with open(os.path.join(a.out, "manifest.json"), "w") as f:
        json.dump(man, f, indent=1, sort_keys=False)
        f.write("\n")
    print("wrote %d sprites to %s" % (S.w.count, a.out))


if __name__ == "__main__":
    main()
