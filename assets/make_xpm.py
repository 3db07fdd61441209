#!/usr/bin/env python3
"""Draws the game's pictures and writes them as XPM files next to this script.

The XPM files are committed; run this again only after changing the drawing:
    python3 assets/make_xpm.py
"""

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# The standard 16-colour palette, by the letters the pictures are drawn with.
PALETTE16 = {
    "k": "#000000",  # black
    "w": "#FFFFFF",  # white
    "s": "#C0C0C0",  # silver
    "g": "#808080",  # grey
    "o": "#808000",  # olive
    "r": "#FF0000",  # red
    "y": "#FFFF00",  # yellow
    "n": "#000080",  # navy
    "b": "#0000FF",  # blue
    "c": "#00FFFF",  # cyan
    " ": "None",  # transparent
}


def write_xpm(name, rows, colours):
    """rows: equal-length strings of one-character colour keys."""
    used = sorted({ch for row in rows for ch in row})
    width, height = len(rows[0]), len(rows)
    assert all(len(r) == width for r in rows), name
    lines = [
        "/* XPM */",
        "static const char *%s[] = {" % name.replace("-", "_"),
        '"%d %d %d 1",' % (width, height, len(used)),
    ]
    lines += ['"%s c %s",' % (ch, colours[ch]) for ch in used]
    lines += ['"%s",' % row for row in rows[:-1]]
    lines += ['"%s"' % rows[-1], "};", ""]
    with open(os.path.join(HERE, name + ".xpm"), "w") as f:
        f.write("\n".join(lines))


def grid(width, height, fill):
    return [[fill] * width for _ in range(height)]


def rows_of(g):
    return ["".join(r) for r in g]


# ---- The paddle: one colour per row, red at the top through violet to blue.

PADDLE_ROWS = [(233, 16), (213, 30), (190, 46), (165, 65), (139, 84), (112, 103), (86, 122),
               (62, 139), (40, 155), (22, 168), (9, 178), (22, 168), (40, 155), (62, 139),
               (86, 122)]


def paddle():
    keys = "ABCDEFGHIJKLMNO"
    colours = {}
    rows = []
    for key, (red, blue) in zip(keys, PADDLE_ROWS):
        colours[key] = "#%02X00%02X" % (red, blue)
        rows.append(key * 60)
    write_xpm("paddle", rows, colours)


# ---- The ball: a navy disc on white; white is keyed out by the window.

def ball():
    rows = ["WWNNNWW", "WNNNNNW", "NNNNNNN", "NNNNNNN", "NNNNNNN", "WNNNNNW", "WWNNNWW"]
    write_xpm("ball", rows, {"N": "#000080", "W": "#FFFFFF"})


# ---- The skull and crossbones in a black frame.

def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def skull():
    g = grid(32, 32, "s")
    # Crossed bones from corner to corner: white shafts shaded olive below,
    # with a pair of knobs at each end.
    bones = [((5.5, 5.5), (26.5, 26.5)), ((26.5, 5.5), (5.5, 26.5))]
    knobs = []
    for (ax, ay), (bx, by) in bones:
        ux, uy = (bx - ax), (by - ay)
        n = math.hypot(ux, uy)
        ux, uy = ux / n, uy / n
        for ex, ey, sgn in ((ax, ay, -1), (bx, by, 1)):
            for side in (-1, 1):
                knobs.append((ex + sgn * ux * 0.8 - uy * side * 1.6,
                              ey + sgn * uy * 0.8 + ux * side * 1.6))
    for y in range(32):
        for x in range(32):
            cx, cy = x + 0.5, y + 0.5
            shaft = min(seg_dist(cx, cy, *a, *b) for a, b in bones)
            knob = min(math.hypot(cx - kx, cy - ky) for kx, ky in knobs)
            if shaft <= 1.1 or knob <= 1.5:
                g[y][x] = "w"
            elif (shaft <= 1.9 or knob <= 2.2) and cy > 16 - (cx - 16) * 0.0 - 100:
                # the shading falls on the lower side of each bone and knob
                g[y][x] = "o"
    # The skull over the bones: a round cranium and a narrower jaw.
    for y in range(32):
        for x in range(32):
            cx, cy = x + 0.5, y + 0.5
            cranium = ((cx - 16) / 8.2) ** 2 + ((cy - 12.5) / 8.0) ** 2 <= 1 and cy <= 19
            jaw = 11 <= x <= 20 and 17 <= y <= 24 and not (y == 24 and x in (11, 20))
            if cranium or jaw:
                g[y][x] = "w"
                edge = ((cx - 16) / 8.2) ** 2 + ((cy - 12.5) / 8.0) ** 2 > 0.62 and cx > 17.5
                if edge or (jaw and x == 20) or (jaw and y == 24):
                    g[y][x] = "g"
    # Eye holes, nose and teeth.
    for y in range(32):
        for x in range(32):
            cx, cy = x + 0.5, y + 0.5
            for ex in (12.3, 19.7):
                if ((cx - ex) / 2.4) ** 2 + ((cy - 13) / 2.2) ** 2 <= 1:
                    g[y][x] = "k"
    for x, y in ((15, 16), (16, 16), (15, 17), (16, 17), (15, 18), (16, 18)):
        g[y][x] = "k"
    g[16][15] = g[16][16] = "g"
    for x in range(12, 20):
        g[20][x] = "k"
    for y in (21, 22, 23):
        for x in (12, 14, 16, 18):
            g[y][x] = "k"
    for x in range(12, 20):
        g[23][x] = "k" if x % 2 == 0 else "g"
    # A grey line inside the frame on the right and at the bottom, then the frame.
    for i in range(1, 31):
        g[i][30] = "g"
        g[30][i] = "g"
    for i in range(32):
        g[0][i] = g[31][i] = g[i][0] = g[i][31] = "k"
    write_xpm("skull", rows_of(g), PALETTE16)


# ---- The flame: red tongues with yellow cores over a dark base; the rest clear.

def flame():
    g = grid(32, 32, " ")
    base = 27.0  # the tongues run down to row 27; rows 28 and 29 are the base
    # (centre x, top row, half width at the base, lean)
    tongues = [(6.5, 13, 4.0, -0.8), (11.5, 7, 4.5, -0.4), (16.0, 4, 5.0, 0.0),
               (20.5, 8, 4.5, 0.5), (25.5, 12, 4.0, 0.9)]

    def inside(cx, cy, t, scale, drop):
        x0, top, half, lean = t
        top = top + drop
        if cy < top or cy > base + 1:
            return False
        f = (cy - top) / (base + 1 - top)
        w = half * scale * (f ** 0.6)
        centre = x0 + lean * (1 - f) * 3
        return abs(cx - centre) <= w

    for y in range(32):
        for x in range(32):
            cx, cy = x + 0.5, y + 0.5
            if any(inside(cx, cy, t, 1.0, 0) for t in tongues):
                g[y][x] = "r"
            if any(inside(cx, cy, t, 0.5, (base - t[1]) * 0.35) for t in tongues):
                g[y][x] = "y"
    # A few dark pixels along the base.
    base_row = "   nbkbnnbknbbnkbnbbnkbnnbkbn   "
    under = "     nkbn  nbkn  nkbn  nbkn     "
    for x in range(32):
        if base_row[x] != " ":
            g[28][x] = base_row[x]
        if under[x] != " ":
            g[29][x] = under[x]
    write_xpm("flame", rows_of(g), PALETTE16)


# ---- The icon: a glossy blue ball casting a grey shadow.

def icon():
    g = grid(32, 32, " ")
    r = 12.5
    bx, by = 14.5, 14.0
    hx, hy = 10.0, 9.0  # the highlight, towards the upper left
    for y in range(32):
        for x in range(32):
            cx, cy = x + 0.5, y + 0.5
            if ((cx - 19.5) / 11) ** 2 + ((cy - 26.5) / 4.2) ** 2 <= 1:
                g[y][x] = "g"
            if math.hypot(cx - bx, cy - by) <= r:
                d = math.hypot(cx - hx, cy - hy) / (2 * r)
                g[y][x] = "w" if d < 0.09 else "c" if d < 0.2 else "b" if d < 0.55 else "n"
    write_xpm("quendar", rows_of(g), PALETTE16)


if __name__ == "__main__":
    paddle()
    ball()
    skull()
    flame()
    icon()
