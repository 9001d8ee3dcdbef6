"""Tiny helpers for writing SVG files that the game's SVG loader can read.

Only inline attributes, paths, basic shapes, solid fills, strokes,
linear/radial gradients and transforms are used (no text, filters, masks,
patterns or CSS).
"""
import math
import os

OUTLINE = "#2f2a36"


def fmt(v):
    if isinstance(v, float):
        s = "%.2f" % v
        s = s.rstrip("0").rstrip(".")
        return s if s not in ("-0", "") else "0"
    return str(v)


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        out.append('%s="%s"' % (k, fmt(v)))
    return " ".join(out)


def doc(w, h, body, defs=""):
    d = "<defs>%s</defs>" % defs if defs else ""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %d %d">%s%s</svg>\n' % (w, h, w, h, d, body))


def rect(x, y, w, h, fill="none", rx=None, **kw):
    return "<rect %s/>" % attrs(x=x, y=y, width=w, height=h, rx=rx, ry=rx, fill=fill, **kw)


def circle(cx, cy, r, fill="none", **kw):
    return "<circle %s/>" % attrs(cx=cx, cy=cy, r=r, fill=fill, **kw)


def ellipse(cx, cy, rx, ry, fill="none", **kw):
    return "<ellipse %s/>" % attrs(cx=cx, cy=cy, rx=rx, ry=ry, fill=fill, **kw)


def path(d, fill="none", **kw):
    return "<path %s/>" % attrs(d=d, fill=fill, **kw)


def line(x1, y1, x2, y2, stroke, width=2, cap="round", **kw):
    return "<line %s/>" % attrs(x1=x1, y1=y1, x2=x2, y2=y2, stroke=stroke,
                                stroke_width=width, stroke_linecap=cap, **kw)


def poly(points, fill="none", **kw):
    pts = " ".join("%s,%s" % (fmt(float(x)), fmt(float(y))) for x, y in points)
    return "<polygon %s/>" % attrs(points=pts, fill=fill, **kw)


def polyline(points, stroke, width=2, **kw):
    pts = " ".join("%s,%s" % (fmt(float(x)), fmt(float(y))) for x, y in points)
    return "<polyline %s/>" % attrs(points=pts, fill="none", stroke=stroke,
                                    stroke_width=width, stroke_linecap="round",
                                    stroke_linejoin="round", **kw)


def g(body, transform=None, **kw):
    a = attrs(transform=transform, **kw)
    return "<g%s>%s</g>" % ((" " + a) if a else "", body)


def lin_grad(gid, x1, y1, x2, y2, stops):
    s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (
        fmt(float(o)), c, (' stop-opacity="%s"' % fmt(float(a))) if a is not None else "")
        for o, c, a in [(st + (None,))[:3] for st in stops])
    return ('<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%s" y1="%s" '
            'x2="%s" y2="%s">%s</linearGradient>' % (gid, fmt(x1), fmt(y1), fmt(x2), fmt(y2), s))


def rad_grad(gid, cx, cy, r, stops):
    s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (
        fmt(float(o)), c, (' stop-opacity="%s"' % fmt(float(a))) if a is not None else "")
        for o, c, a in [(st + (None,))[:3] for st in stops])
    return ('<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx="%s" cy="%s" '
            'r="%s">%s</radialGradient>' % (gid, fmt(cx), fmt(cy), fmt(r), s))


def star_points(cx, cy, r1, r2, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = r1 if i % 2 == 0 else r2
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def hexc(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def tohex(rgb):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v)))) for v in rgb)


def mul(c, t):
    """Multiply colour c by tint t (both hex) like a sprite tint does."""
    a, b = hexc(c), hexc(t)
    return tohex([a[i] * b[i] / 255.0 for i in range(3)])


def mix(c1, c2, f):
    a, b = hexc(c1), hexc(c2)
    return tohex([a[i] + (b[i] - a[i]) * f for i in range(3)])


class Writer:
    """Writes SVG files under a root and remembers them for the manifest."""

    def __init__(self, root, rel_prefix):
        self.root = root
        self.rel_prefix = rel_prefix
        self.count = 0

    def write(self, rel, w, h, body, defs=""):
        full = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(doc(w, h, body, defs))
        self.count += 1
        return self.rel_prefix + rel
