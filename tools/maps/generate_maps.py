#!/usr/bin/env python3
"""Writes the arena maps as Tiled JSON files into content/maps/.

Each map is described here in world units (x to the right, y up, origin at the
bottom-left corner of the map) and written in Tiled's orthogonal format, where
y grows downward in pixels. Before writing, a rough reachability check makes
sure a walking, jumping character can get from every platform to every other
one (walking, jumping up to MAX_STEP, across gaps up to MAX_GAP, dropping down,
jump pads of the given launch speed and portals), and that every spawn point stands over a platform.

Usage: tools/maps/generate_maps.py [output-folder]   (default: content/maps)
"""
import json
import math
import os
import sys

PPU = 32  # pixels per world unit, also the tile size
MAX_STEP = 3.0  # highest step a jump clears
MAX_GAP = 4.5  # widest gap a running jump clears
GRAVITY = 9.81 * 3  # the physics world's default pull


def pad_reach(force):
    """Height a jump pad launch of that vertical speed reaches."""
    return force * force / (2 * GRAVITY)

SHOP_WEAPONS = ["pistol", "revolver", "m16", "rocket_launcher", "shotgun", "smg", "sniper_rifle", "ak47"]
POWER_UPS = ["health_pack", "shield_pack", "grenade_pack", "ammo_pack", "mixture_pack"]


class Map:
    def __init__(self, file, name, width, height):
        self.file, self.name, self.width, self.height = file, name, width, height
        self.solids = []  # (kind, data, flags)
        self.surfaces = []  # (x0, x1, top, walkable)
        self.players, self.weapons, self.powerups = [], [], []
        self.portals, self.pads = [], []
        self.bounds = None
        self.deadzone = None

    # --- geometry -------------------------------------------------------------
    def box(self, x0, y0, x1, y1, name="", wall=False):
        self.solids.append(("box", (x0, y0, x1, y1), name))
        self.surfaces.append((x0, x1, y1, not wall))

    def floor(self, x0, x1, top, thickness=0.5, name=""):
        self.box(x0, top - thickness, x1, top, name)

    def polygon(self, points, name=""):
        self.solids.append(("polygon", points, name))
        top = max(p[1] for p in points)
        xs = [p[0] for p in points if abs(p[1] - top) < 1e-6]
        self.surfaces.append((min(xs), max(xs), top, True))

    def chain(self, points, name=""):
        self.solids.append(("polyline", points, name))
        for a, b in zip(points, points[1:]):
            if abs(a[1] - b[1]) < 1e-6:
                self.surfaces.append((min(a[0], b[0]), max(a[0], b[0]), a[1], True))

    # --- points and fixtures ----------------------------------------------------
    def player(self, x, y):
        self.players.append((x, y))

    def weapon(self, x, y, fixed=None):
        self.weapons.append((x, y, fixed))

    def powerup(self, x, y, fixed=None):
        self.powerups.append((x, y, fixed))

    def portal(self, name, x, y, exits, exit_x):
        self.portals.append((name, x, y, exits, exit_x))

    def pad(self, x, top, force):
        self.pads.append((x, top, force))

    # --- checks ----------------------------------------------------------------
    def surface_below(self, x, y):
        best = None
        for i, (x0, x1, top, walk) in enumerate(self.surfaces):
            if x0 - 0.01 <= x <= x1 + 0.01 and top <= y + 0.01 and (best is None or top > self.surfaces[best][2]):
                best = i
        return best

    def check(self):
        errors = []
        walk = [i for i, s in enumerate(self.surfaces) if s[3]]
        edges = {i: set() for i in walk}

        def gap(a0, a1, b0, b1):
            return max(0.0, max(a0, b0) - min(a1, b1))

        for i in walk:
            ax0, ax1, atop, _ = self.surfaces[i]
            for j in walk:
                if i == j:
                    continue
                bx0, bx1, btop, _ = self.surfaces[j]
                g = gap(ax0, ax1, bx0, bx1)
                rise = btop - atop
                if g <= MAX_GAP and rise <= MAX_STEP:  # walk, jump up, or drop down
                    edges[i].add(j)
        for x, top, force in self.pads:
            i = self.surface_below(x, top + 0.1)
            if i is None:
                errors.append(f"jump pad at {x} stands on nothing")
                continue
            for bx0, bx1, btop, _ in self.surfaces:
                if top + 0.5 < btop < top + pad_reach(force) and gap(x - 0.8, x + 0.8, bx0, bx1) == 0:
                    errors.append(f"jump pad at {x} launches into the platform at {btop}")
            for j in walk:
                bx0, bx1, btop, _ = self.surfaces[j]
                if btop - top <= pad_reach(force) and gap(x, x, bx0, bx1) <= MAX_GAP:
                    edges[i].add(j)
        names = {p[0]: p for p in self.portals}
        for name, x, y, exits, exit_x in self.portals:
            i = self.surface_below(x, y)
            for e in exits:
                if e not in names:
                    errors.append(f"portal {name} leads to unknown {e}")
                    continue
                _, dx, dy, _, dex = names[e]
                j = self.surface_below(dx + dex, dy)
                if i is None or j is None:
                    errors.append(f"portal {name} or {e} floats over nothing")
                else:
                    edges[i].add(j)

        def reach(start, graph):
            seen, todo = {start}, [start]
            while todo:
                for n in graph[todo.pop()]:
                    if n not in seen:
                        seen.add(n)
                        todo.append(n)
            return seen

        reverse = {i: set() for i in walk}
        for i, outs in edges.items():
            for j in outs:
                reverse[j].add(i)
        start = walk[0]
        cut = set(walk) - (reach(start, edges) & reach(start, reverse))
        for i in sorted(cut):
            errors.append(f"platform {self.surfaces[i]} cannot be reached from the others or cannot be left")
        for kind, pts in (("player", self.players), ("weapon", self.weapons), ("power-up", self.powerups)):
            for p in pts:
                i = self.surface_below(p[0], p[1])
                if i is None or not self.surfaces[i][3] or p[1] - self.surfaces[i][2] > 2.5:
                    errors.append(f"{kind} spawn point {p[:2]} does not stand over a platform")
                for solid_kind, data, name in self.solids:
                    if solid_kind == "box" and data[0] < p[0] < data[2] and data[1] < p[1] < data[3]:
                        errors.append(f"{kind} spawn point {p[:2]} lies inside {name}")
        return errors

    # --- Tiled output ------------------------------------------------------------
    def px(self, x):
        return round(x * PPU, 3)

    def py(self, y):
        return round((self.height - y) * PPU, 3)

    def to_tiled(self):
        next_id = [1]

        def obj(name, type_, x, y, w=0.0, h=0.0, props=None, **extra):
            o = {"id": next_id[0], "name": name, "type": type_, "x": x, "y": y, "width": w, "height": h,
                 "rotation": 0, "visible": True}
            o.update(extra)
            if props:
                o["properties"] = props
            next_id[0] += 1
            return o

        def rect(name, type_, x0, y0, x1, y1, props=None):
            return obj(name, type_, self.px(x0), self.py(y1), self.px(x1) - self.px(x0), self.py(y0) - self.py(y1),
                       props)

        def point(name, type_, x, y, props=None):
            return obj(name, type_, self.px(x), self.py(y), props=props, point=True)

        def prop(name, type_, value):
            return {"name": name, "type": type_, "value": value}

        def shape(kind, pts, name):
            ox, oy = self.px(pts[0][0]), self.py(pts[0][1])
            rel = [{"x": round(self.px(x) - ox, 3), "y": round(self.py(y) - oy, 3)} for x, y in pts]
            return obj(name, "Solid", ox, oy, **{kind: rel})

        ground = []
        for kind, data, name in self.solids:
            if kind == "box":
                ground.append(rect(name, "", *data))
            else:
                ground.append(shape(kind, data, name))

        spawns = [point(f"Player{i + 1}", "PlayerSpawn", x, y) for i, (x, y) in enumerate(self.players)]
        items = []
        for i, (x, y, fixed) in enumerate(self.weapons):
            props = [prop("weapon", "string", fixed)] if fixed else None
            items.append(point(f"Weapon{i + 1}", "WeaponSpawn", x, y, props))
        for i, (x, y, fixed) in enumerate(self.powerups):
            props = [prop("powerUp", "string", fixed)] if fixed else None
            items.append(point(f"PowerUp{i + 1}", "PowerUpSpawn", x, y, props))

        fixtures = []
        for name, x, y, exits, exit_x in self.portals:
            fixtures.append(rect(name, "Portal", x - 0.6, y - 1.1, x + 0.6, y + 1.1,
                                 [prop("exit", "string", ",".join(exits)), prop("exitX", "float", exit_x),
                                  prop("exitY", "float", 0.0)]))
        for i, (x, top, force) in enumerate(self.pads):
            fixtures.append(rect(f"JumpPad{i + 1}", "JumpPad", x - 0.75, top, x + 0.75, top + 0.4,
                                 [prop("force", "float", force)]))

        bx0, by0, bx1, by1 = self.bounds
        dx0, dy0, dx1, dy1 = self.deadzone
        limits = [rect("Bounds", "Bounds", bx0, by0, bx1, by1), rect("DeadZone", "DeadZone", dx0, dy0, dx1, dy1)]

        layers = []
        for lid, (lname, objs) in enumerate(
                [("ground", ground), ("spawns", spawns), ("items", items), ("fixtures", fixtures),
                 ("limits", limits)], start=1):
            layers.append({"id": lid, "name": lname, "type": "objectgroup", "draworder": "topdown", "opacity": 1,
                           "visible": True, "x": 0, "y": 0, "objects": objs})
        return {
            "compressionlevel": -1, "type": "map", "version": "1.10", "tiledversion": "1.10.2",
            "orientation": "orthogonal", "renderorder": "right-down", "infinite": False,
            "width": self.width, "height": self.height, "tilewidth": PPU, "tileheight": PPU,
            "nextlayerid": len(layers) + 1, "nextobjectid": next_id[0],
            "properties": [
                prop("displayName", "string", self.name),
                prop("pixelsPerUnit", "float", float(PPU)),
                prop("spawnableWeapons", "string", ",".join(SHOP_WEAPONS)),
                prop("spawnablePowerUps", "string", ",".join(POWER_UPS)),
                prop("deadZoneVFX", "string", "DeadZoneSplash"),
            ],
            "layers": layers, "tilesets": [],
        }


def foundry():
    """Three floors over two pits, stepped platforms up to a central bridge,
    a high deck reached by portals from both ends, jump pads at the walls."""
    m = Map("foundry.tmj", "Foundry", 64, 40)
    m.box(0, 3, 2, 34, "WestWall", wall=True)
    m.box(62, 3, 64, 34, "EastWall", wall=True)
    m.box(2, 3, 24, 6, "FloorWest")
    m.box(28, 3, 36, 6, "FloorMiddle")
    m.box(40, 3, 62, 6, "FloorEast")
    m.box(18, 6, 19.5, 8.5, "Crate")  # a block to climb over
    m.polygon([(44, 6), (50, 6), (50, 8)], "Ramp")
    m.box(50, 6, 54, 8, "Loading Dock")
    m.floor(6, 14, 9, name="LedgeWest")
    m.floor(50, 58, 10.5, name="LedgeEast")
    m.floor(16, 24, 12, name="CatwalkWest")
    m.floor(40, 48, 13, name="CatwalkEast")
    m.floor(27, 37, 15, name="Bridge")
    m.floor(20, 44, 24, name="Deck")
    m.floor(5.5, 11, 19, name="PerchWest")
    m.floor(53, 58.5, 19, name="PerchEast")
    m.pad(4, 6, 29.0)
    m.pad(60, 6, 29.0)
    m.portal("PortalWest", 11, 7.1, ["PortalDeck"], 1.5)
    m.portal("PortalDeck", 32, 25.1, ["PortalWest", "PortalEast"], 1.5)
    m.portal("PortalEast", 46, 14.1, ["PortalDeck"], -1.5)
    for x, y in [(6, 7), (15, 7), (32, 7), (45, 7), (58, 7), (10, 10), (20, 13), (44, 14), (30, 16), (56, 11.5)]:
        m.player(x, y)
    m.weapon(32, 16.5, "sniper_rifle")
    m.weapon(24, 25, "rocket_launcher")
    m.weapon(8, 7)
    m.weapon(52, 9)
    m.weapon(22, 13)
    m.powerup(6, 20, "shield_pack")
    m.powerup(58, 20, "health_pack")
    m.powerup(32, 7)
    m.powerup(42, 14)
    m.bounds = (0, 2, 64, 40)
    m.deadzone = (0, 0, 64, 2)
    return m


def skyline():
    """Rooftops of different heights over a deep drop, bridged by gaps a
    running jump clears; a sloped roof, an antenna mast and portal pairs."""
    m = Map("skyline.tmj", "Skyline", 80, 44)
    m.box(0, 4, 12, 10, "RoofA")
    m.box(16, 4, 26, 12, "RoofB")
    m.polygon([(26, 4), (34, 4), (34, 12), (30, 14), (26, 12)], "GableRoof")
    m.box(38, 4, 46, 9, "RoofC")
    m.box(50, 4, 60, 11, "RoofD")
    m.box(64, 4, 80, 8, "RoofE")
    m.box(42, 9, 43, 11.5, "AirVent")
    m.floor(4, 10, 13, name="BillboardA")
    m.floor(18, 24, 15, name="WaterTower")
    m.floor(52, 58, 14, name="Antenna")
    m.floor(66, 74, 11, name="SignE")
    m.floor(70, 78, 14, name="SignTop")
    m.floor(40.5, 50, 19, name="Skybridge")
    m.floor(8, 16, 22, name="CraneArm")
    m.pad(39, 9, 26.0)
    m.portal("PortalAlpha", 2, 11.1, ["PortalBeta"], 1.5)
    m.portal("PortalBeta", 78, 9.1, ["PortalAlpha"], -1.5)
    m.portal("PortalCrane", 9, 23.1, ["PortalSign"], 1.5)
    m.portal("PortalSign", 76, 15.1, ["PortalCrane"], -1.5)
    for x, y in [(6, 11), (20, 13), (30, 15), (40, 10), (55, 12), (70, 9), (7, 14), (21, 16), (55, 15), (48, 20)]:
        m.player(x, y)
    m.weapon(12, 23, "sniper_rifle")
    m.weapon(45, 20, "shotgun")
    m.weapon(60, 12)
    m.weapon(18, 13)
    m.weapon(74, 15)
    m.powerup(30, 15, "health_pack")
    m.powerup(70, 12, "grenade_pack")
    m.powerup(44, 10)
    m.bounds = (0, 2, 80, 44)
    m.deadzone = (0, 0, 80, 2)
    return m


def caverns():
    """A closed cave: an uneven rock floor drawn as a polyline, stone shelves
    on both sides, a lava pit in the middle and a jump pad up to the top."""
    m = Map("caverns.tmj", "Caverns", 70, 40)
    m.box(0, 3, 2, 38, "WestRock", wall=True)
    m.box(68, 3, 70, 38, "EastRock", wall=True)
    m.box(2, 36, 68, 38, "Ceiling", wall=True)
    m.chain([(2, 6), (10, 6), (14, 7.5), (22, 7.5), (26, 6), (30, 6)], "WestFloor")
    m.box(2, 3, 30, 6, "WestBedrock")
    m.chain([(34, 6), (40, 6), (44, 8), (52, 8), (56, 6), (68, 6)], "EastFloor")
    m.box(34, 3, 68, 6, "EastBedrock")
    m.floor(4, 12, 10, name="ShelfW1")
    m.floor(14, 22, 13, name="ShelfW2")
    m.floor(4, 10, 16, name="ShelfW3")
    m.floor(48, 56, 11, name="ShelfE1")
    m.floor(58, 66, 14, name="ShelfE2")
    m.floor(60, 66, 17, name="ShelfE3")
    m.floor(26, 38, 16, name="StoneArch")
    m.floor(26, 44, 21, name="Gallery")
    m.floor(14, 22, 18.5, name="Overhang")
    m.floor(50, 58, 19, name="Stalactite")
    m.pad(46.5, 8, 29.0)
    m.portal("PortalDeep", 6, 17.1, ["PortalHigh"], 1.5)
    m.portal("PortalHigh", 64, 18.1, ["PortalDeep"], -1.5)
    for x, y in [(6, 7), (18, 8.5), (28, 7), (38, 7), (48, 9), (62, 7), (8, 11), (18, 14), (52, 12), (62, 15)]:
        m.player(x, y)
    m.weapon(35, 22, "rocket_launcher")
    m.weapon(32, 17, "smg")
    m.weapon(8, 17)
    m.weapon(62, 18)
    m.weapon(16, 19.5)
    m.powerup(54, 20, "shield_pack")
    m.powerup(20, 8.5, "ammo_pack")
    m.powerup(60, 7)
    m.bounds = (0, 2, 70, 38)
    m.deadzone = (0, 0, 70, 2)
    return m


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content",
                                                             "maps")
    os.makedirs(out, exist_ok=True)
    maps = [foundry(), skyline(), caverns()]
    failed = False
    for m in maps:
        for e in m.check():
            print(f"{m.file}: {e}", file=sys.stderr)
            failed = True
    if failed:
        return 1
    for m in maps:
        with open(os.path.join(out, m.file), "w") as f:
            json.dump(m.to_tiled(), f, indent=1)
            f.write("\n")
    catalog = {"maps": [{"file": m.file, "name": m.name} for m in maps]}
    with open(os.path.join(out, "maps.json"), "w") as f:
        json.dump(catalog, f, indent=2)
        f.write("\n")
    print(f"wrote {len(maps)} maps to {os.path.normpath(out)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
