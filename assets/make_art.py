#!/usr/bin/env python3
"""Draw Tavik's artwork: a radio-telescope dish under a starry night sky.

Writes, next to this script:
  dish.png                 240x180 main-window picture (16 colours, 4-bit)
  tavik-<N>.png            application icon at 32, 48, 64, 128, 256 pixels
  tavik.svg                the same icon as a scalable drawing

Every shape is computed here (standard library only) and stars come from a
fixed pseudo-random sequence, so each run writes byte-identical files.
Usage: python3 make_art.py [output-dir]
"""
import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------- palette
PALETTE = [
    (0x06, 0x0a, 0x1c),  # 0  sky, zenith
    (0x0b, 0x13, 0x31),  # 1  sky
    (0x12, 0x1e, 0x47),  # 2  sky
    (0x1b, 0x2b, 0x5e),  # 3  sky
    (0x2a, 0x3c, 0x74),  # 4  sky, horizon glow
    (0x05, 0x08, 0x0e),  # 5  near ground
    (0x10, 0x17, 0x26),  # 6  far hills
    (0x4a, 0x55, 0x68),  # 7  metal, shadow
    (0x80, 0x8d, 0xa2),  # 8  metal
    (0xbd, 0xc7, 0xd6),  # 9  metal, lit
    (0xf0, 0xf4, 0xfa),  # 10 metal, highlight
    (0x55, 0x64, 0x96),  # 11 faint star
    (0x9d, 0xab, 0xda),  # 12 star
    (0xff, 0xff, 0xff),  # 13 bright star
    (0xff, 0xd0, 0x70),  # 14 warm light
    (0xe8, 0x40, 0x3c),  # 15 beacon
]
CLEAR = 15  # the icon has no beacon, so this slot becomes transparent there
ICON_ALPHA = bytes([255] * 15 + [0])

BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


# ---------------------------------------------------------------- PNG output
def png_bytes(pixels, palette, alpha=None):
    """4-bit indexed-colour PNG (colour type 3) from rows of palette indices."""
    height, width = len(pixels), len(pixels[0])
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # filter: none
        padded = row + [0] * (width % 2)
        raw.extend((padded[i] << 4) | padded[i + 1] for i in range(0, width, 2))

    def chunk(kind, data):
        body = kind + data
        return (struct.pack(">I", len(data)) + body
                + struct.pack(">I", zlib.crc32(body) & 0xffffffff))

    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 4, 3, 0, 0, 0))
    out += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if alpha is not None:
        out += chunk(b"tRNS", alpha)
    out += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    out += chunk(b"IEND", b"")
    return out


# ---------------------------------------------------------------- canvas
class Canvas:
    """Pixel grid addressed in design units; `scale` pixels per unit."""

    def __init__(self, width, height, scale=1.0, fill=0):
        self.w, self.h, self.s = width, height, scale
        self.px = [[fill] * width for _ in range(height)]

    def paint(self, inside, colour, box=None):
        """Set every pixel whose centre satisfies inside(x, y).

        colour is an index or a function (x, y, col, row) -> index.
        box = (x0, y0, x1, y1) in design units limits the search.
        """
        s = self.s
        c0, r0, c1, r1 = 0, 0, self.w, self.h
        if box:
            c0 = max(0, int(box[0] * s) - 1)
            r0 = max(0, int(box[1] * s) - 1)
            c1 = min(self.w, int(box[2] * s) + 2)
            r1 = min(self.h, int(box[3] * s) + 2)
        for row in range(r0, r1):
            y = (row + 0.5) / s
            line = self.px[row]
            for col in range(c0, c1):
                x = (col + 0.5) / s
                if inside(x, y):
                    line[col] = colour if isinstance(colour, int) else colour(x, y, col, row)

    def dot(self, col, row, colour):
        if 0 <= col < self.w and 0 <= row < self.h:
            self.px[row][col] = colour


def bounds(points, pad=0.0):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return (min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad)


def polygon(cv, pts, colour):
    def inside(x, y):
        hit, j = False, len(pts) - 1
        for i in range(len(pts)):
            (xi, yi), (xj, yj) = pts[i], pts[j]
            if (yi > y) != (yj > y) and x < xi + (y - yi) * (xj - xi) / (yj - yi):
                hit = not hit
            j = i
        return hit
    cv.paint(inside, colour, bounds(pts))


def disc(cv, cx, cy, r, colour):
    cv.paint(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour,
             (cx - r, cy - r, cx + r, cy + r))


def line(cv, a, b, width, colour):
    """A bar with rounded ends from a to b."""
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy or 1e-9
    half = width / 2.0

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= half * half
    cv.paint(inside, colour, bounds([a, b], half))


def star(cv, col, row, size):
    """Stars in pixels: 0 faint dot, 1 dot, 2 small cross, 3 sparkle."""
    if size == 0:
        cv.dot(col, row, 11)
    elif size == 1:
        cv.dot(col, row, 12)
    else:
        arm = 1 if size == 2 else 3
        for k in range(1, arm + 1):
            shade = 12 if k == 1 else 11
            for dc, dr in ((k, 0), (-k, 0), (0, k), (0, -k)):
                cv.dot(col + dc, row + dr, shade)
        cv.dot(col, row, 13)


# ---------------------------------------------------------------- the dish
class Dish:
    """A parabolic dish whose axis leans `tilt` degrees right of vertical.

    Local frame: x across the rim, y down the axis (toward the mount), so
    the rim is the ellipse x^2/R^2 + y^2/(kR)^2 = 1 and the back of the
    bowl is the parabola y = D(1 - x^2/R^2).  This is the same frame the
    SVG uses with translate(cx cy) rotate(tilt).
    """

    def __init__(self, cx, cy, radius, tilt, squash=0.34, depth=0.62, focus=0.62,
                 front_legs=False):
        self.cx, self.cy, self.R = cx, cy, radius
        self.k, self.D, self.f = squash, depth * radius, focus * radius
        self.front_legs = front_legs
        a = math.radians(tilt)
        self.cos, self.sin = math.cos(a), math.sin(a)

    def world(self, u, v):
        return (self.cx + u * self.cos - v * self.sin,
                self.cy + u * self.sin + v * self.cos)

    def local(self, x, y):
        dx, dy = x - self.cx, y - self.cy
        return dx * self.cos + dy * self.sin, -dx * self.sin + dy * self.cos

    def area(self, test):
        """Adapt a local-frame test to Canvas.paint; returns (inside, box)."""
        reach = self.R * 1.5
        return ((lambda x, y: test(*self.local(x, y))),
                (self.cx - reach, self.cy - reach, self.cx + reach, self.cy + reach))

    def mount_point(self):
        """Where the hub at the back of the bowl meets the mount."""
        return self.world(0, self.D + 0.2 * self.R)

    def rim(self, u, v):
        return (u / self.R) ** 2 + (v / (self.k * self.R)) ** 2

    def draw(self, cv, detail=True, beacon=False):
        R, D, k = self.R, self.D, self.k
        # Hub behind the bowl.
        hub = [self.world(u, v) for u, v in
               ((-0.16 * R, 0.5 * D), (0.16 * R, 0.5 * D),
                (0.11 * R, D + 0.2 * R), (-0.11 * R, D + 0.2 * R))]
        polygon(cv, hub, 7)
        # Back of the bowl: darker, with a lit band along its upper edge.
        def back(u, v):
            return abs(u) <= R and 0 <= v <= D * (1 - (u / R) ** 2)

        def back_shade(x, y, col, row):
            u, v = self.local(x, y)
            lit = detail and v < D * (1 - (u / R) ** 2) * 0.45 and u < 0.55 * R
            return 8 if lit else 7
        inside, box = self.area(back)
        cv.paint(inside, back_shade, box)
        # Inside of the bowl seen through the rim: shadowed far wall, lit
        # near wall, a highlight, and a bright rim all round.
        ring = (1 - 0.14) ** 2
        step = 1.0 / cv.s

        def on_rim(x, y, u, v):
            """Outer band of the rim, at least one pixel wide all round."""
            return self.rim(u, v) > ring or any(
                self.rim(*self.local(x + dx, y + dy)) > 1.0
                for dx, dy in ((step, 0), (-step, 0), (0, step), (0, -step)))

        def face(x, y, col, row):
            u, v = self.local(x, y)
            if on_rim(x, y, u, v):
                return 10 if v < 0 or u < -0.3 * R else 9
            lit = ((u + 0.18 * R) / R) ** 2 + ((v - 0.45 * k * R) / (k * R)) ** 2
            if lit < 0.09 and detail:
                return 10
            return 9 if lit < 0.55 else 8
        inside, box = self.area(lambda u, v: self.rim(u, v) <= 1.0)
        cv.paint(inside, face, box)
        # Feed at the focus, held by struts from the rim.
        focus = -self.f
        width = max(R * 0.05, 1.05 / cv.s)
        tip = self.world(0, focus)
        if self.front_legs:  # two legs from the near rim: clearer when small
            struts = [(-0.7 * R, 0.71 * k * R), (0.7 * R, 0.71 * k * R)]
        else:
            struts = [(-0.93 * R, 0.0), (0.93 * R, 0.0), (0.08 * R, 0.97 * k * R)]
        for u, v in struts:
            line(cv, self.world(u, v), tip, width, 7 if v > 0 else 8)
        box = [self.world(u, v) for u, v in
               ((-0.08 * R, focus + 0.05 * R), (0.08 * R, focus + 0.05 * R),
                (0.08 * R, focus - 0.13 * R), (-0.08 * R, focus - 0.13 * R))]
        polygon(cv, box, 9)
        if beacon:
            disc(cv, *self.world(0, focus - 0.17 * R), 0.045 * R, 15)


def pedestal(cv, top, ground, half_top, half_base, foot):
    """Tapering tower from the hub down to a slab on the ground."""
    tx, ty = top
    polygon(cv, [(tx - half_top, ty), (tx + half_top, ty),
                 (tx + half_base, ground), (tx - half_base, ground)], 7)
    # Lit left face.
    polygon(cv, [(tx - half_top, ty), (tx - half_top * 0.2, ty),
                 (tx - half_base * 0.25, ground), (tx - half_base, ground)], 8)
    polygon(cv, [(tx - foot, ground - foot * 0.18), (tx + foot, ground - foot * 0.18),
                 (tx + foot * 1.08, ground + foot * 0.12),
                 (tx - foot * 1.08, ground + foot * 0.12)], 7)


def bearing(cv, centre, radius):
    """Elevation bearing where the mount holds the hub."""
    disc(cv, centre[0], centre[1], radius, 8)
    disc(cv, centre[0], centre[1], radius * 0.45, 7)


# ---------------------------------------------------------------- picture
def rng(seed):
    """Small linear congruential generator: a fixed sequence in [0, 1)."""
    state = seed
    while True:
        state = (state * 1103515245 + 12345) & 0x7fffffff
        yield state / 0x80000000


def draw_scene():
    W, H, HORIZON = 240, 180, 150
    cv = Canvas(W, H)

    # Sky: five bands, dithered only where two bands meet.
    for row in range(H):
        level = 4.6 * (row / HORIZON) ** 1.15
        band, frac = int(level), level - int(level)
        edge = min(1.0, max(0.0, (frac - 0.5) * 3 + 0.5))
        for col in range(W):
            cv.px[row][col] = min(4, band + (edge > (BAYER[row % 4][col % 4] + 0.5) / 16))

    # Stars: fainter and fewer toward the horizon glow.
    rand = rng(20240611)
    for _ in range(150):
        col, row = int(next(rand) * W), int(next(rand) * (HORIZON - 12))
        pick = next(rand)
        if next(rand) < row / HORIZON:
            continue
        star(cv, col, row, 0 if pick < 0.6 else 1 if pick < 0.88 else 2)
    for col, row in ((24, 22), (205, 14), (222, 88)):
        star(cv, col, row, 3)
    cv.dot(58, 60, 14)  # one warm star

    # Far hills, then the near ground.
    def far(x, y):
        return y > HORIZON - 7 + 5 * math.sin(x / 23.0 + 0.8) + 3 * math.sin(x / 9.0)
    cv.paint(far, 6, (0, HORIZON - 20, W, H))

    def near(x, y):
        return y > HORIZON + 3 + 3 * math.sin(x / 41.0 + 2.0)
    cv.paint(near, 5, (0, HORIZON - 5, W, H))

    # Control hut with a lit window.
    polygon(cv, [(176, 150), (204, 150), (204, 162), (176, 162)], 6)
    polygon(cv, [(173, 151), (190, 143), (207, 151)], 7)
    polygon(cv, [(181, 153), (187, 153), (187, 158), (181, 158)], 14)

    dish = Dish(104, 66, 66, 32)
    # Mount first so the bowl sits in front of its top.
    top = dish.mount_point()
    pedestal(cv, top, HORIZON + 7, 8, 17, 26)
    dish.draw(cv, beacon=True)
    bearing(cv, top, 8)
    return cv.px


# ---------------------------------------------------------------- icon
ICON_DISH = dict(cx=14.5, cy=14.5, radius=11.5, tilt=20, squash=0.42, focus=0.8,
                 front_legs=True)


def draw_icon(size):
    s = size / 32.0
    cv = Canvas(size, size, s, fill=CLEAR)

    def tile(x, y):  # rounded square, corner radius 4
        qx, qy = max(5 - x, x - 27, 0), max(5 - y, y - 27, 0)
        return 1 <= x <= 31 and 1 <= y <= 31 and qx * qx + qy * qy <= 16

    def sky(x, y, col, row):
        return 1 if y < 9 else 2 if y < 17 else 3
    cv.paint(tile, sky)
    cv.paint(lambda x, y: tile(x, y) and y > 26.5 + 0.8 * math.sin(x / 5.0), 5)

    # A sparkle star and a small one.
    line(cv, (25.5, 3.5), (25.5, 9.5), 1.0, 12)
    line(cv, (22.5, 6.5), (28.5, 6.5), 1.0, 12)
    disc(cv, 25.5, 6.5, 0.9, 13)
    disc(cv, 5.5, 6.5, 0.75, 12)
    if size >= 64:
        for x, y in ((10.5, 3.5), (20.5, 4.0), (29.0, 16.0), (4.0, 15.0)):
            disc(cv, x, y, 0.4, 11)

    dish = Dish(**ICON_DISH)
    top = dish.mount_point()
    pedestal(cv, top, 28.0, 1.6, 3.2, 5.0)
    dish.draw(cv, detail=size >= 48)
    bearing(cv, top, 1.8)
    return cv.px


# The scalable icon, kept by hand in step with draw_icon() and ICON_DISH.
SVG = """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <title>Tavik</title>
  <defs>
    <clipPath id="tile">
      <rect x="1" y="1" width="30" height="30" rx="4"/>
    </clipPath>
    <linearGradient id="sky" gradientUnits="userSpaceOnUse" x1="0" y1="1" x2="0" y2="31">
      <stop offset="0" stop-color="#0b1331"/>
      <stop offset="0.267" stop-color="#0b1331"/>
      <stop offset="0.267" stop-color="#121e47"/>
      <stop offset="0.533" stop-color="#121e47"/>
      <stop offset="0.533" stop-color="#1b2b5e"/>
      <stop offset="1" stop-color="#1b2b5e"/>
    </linearGradient>
    <clipPath id="rim">
      <ellipse cx="0" cy="0" rx="11.5" ry="4.83"/>
    </clipPath>
  </defs>
  <!-- night sky tile, ground and stars -->
  <g clip-path="url(#tile)">
    <rect x="1" y="1" width="30" height="30" fill="url(#sky)"/>
    <path d="M0 26.5 Q8 28.1 16 26.45 T32 26.6 V32 H0 Z" fill="#05080e"/>
  </g>
  <path d="M25.5 3.5 V9.5 M22.5 6.5 H28.5" stroke="#9dabda" stroke-width="1"/>
  <circle cx="25.5" cy="6.5" r="0.9" fill="#ffffff"/>
  <circle cx="5.5" cy="6.5" r="0.75" fill="#9dabda"/>
  <g fill="#556496">
    <circle cx="10.5" cy="3.5" r="0.4"/>
    <circle cx="20.5" cy="4" r="0.4"/>
    <circle cx="29" cy="16" r="0.4"/>
    <circle cx="4" cy="15" r="0.4"/>
  </g>
  <!-- pedestal on a slab -->
  <path d="M9.68 23.36 H12.88 L14.48 28 H8.08 Z" fill="#4a5568"/>
  <path d="M9.68 23.36 H10.96 L10.48 28 H8.08 Z" fill="#808da2"/>
  <path d="M6.28 27.1 H16.28 L16.68 28.6 H5.88 Z" fill="#4a5568"/>
  <!-- dish, axis leaning 20 degrees: rim ellipse over a parabolic back -->
  <g transform="translate(14.5 14.5) rotate(20)">
    <path d="M-1.84 3.57 H1.84 L1.27 9.43 H-1.27 Z" fill="#4a5568"/>
    <path d="M-11.5 0 Q0 14.26 11.5 0 Z" fill="#4a5568"/>
    <ellipse cx="0" cy="0" rx="11.5" ry="4.83" fill="#808da2"/>
    <g clip-path="url(#rim)">
      <ellipse cx="-2.07" cy="2.17" rx="8.53" ry="3.58" fill="#bdc7d6"/>
    </g>
    <ellipse cx="-2.07" cy="2.17" rx="3.45" ry="1.45" fill="#f0f4fa"/>
    <ellipse cx="0" cy="0" rx="11" ry="4.33" fill="none" stroke="#f0f4fa" stroke-width="1"/>
    <path d="M-3.45 4.11 A11 4.33 0 0 0 11 0" fill="none" stroke="#bdc7d6" stroke-width="1"/>
    <path d="M-8.05 3.43 L0 -9.2 L8.05 3.43" fill="none" stroke="#4a5568"
          stroke-width="0.7" stroke-linecap="round" stroke-linejoin="round"/>
    <rect x="-0.92" y="-10.7" width="1.84" height="2.07" fill="#bdc7d6"/>
  </g>
  <!-- elevation bearing -->
  <circle cx="11.28" cy="23.36" r="1.8" fill="#808da2"/>
  <circle cx="11.28" cy="23.36" r="0.81" fill="#4a5568"/>
</svg>
"""


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(out, "dish.png"), "wb") as f:
        f.write(png_bytes(draw_scene(), PALETTE))
    for size in (32, 48, 64, 128, 256):
        with open(os.path.join(out, "tavik-%d.png" % size), "wb") as f:
            f.write(png_bytes(draw_icon(size), PALETTE, ICON_ALPHA))
    with open(os.path.join(out, "tavik.svg"), "w", encoding="utf-8", newline="\n") as f:
        f.write(SVG)


if __name__ == "__main__":
    main()
