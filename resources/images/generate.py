#!/usr/bin/env python3
"""Draws the bundle's theme images: the eight background patterns, the navigation-bar
backgrounds (plain and one per bar theme), the bar-button background and the "unknown" master
icon; the colour picker's hue/saturation map and its two markers; the web browser's back and
forward arrows. Deterministic: running it again gives the same files. Run from this folder."""

import colorsys
import math
import os
import random
import struct
import zlib

THEMES = {
    "DarkGrey": (96, 93, 92), "LightGrey": (140, 139, 138), "Blue": (0, 144, 223), "Red": (220, 39, 22),
    "RubyRed": (144, 85, 67), "Green": (0, 147, 59), "NeonPurple": (184, 77, 144), "MossGreen": (94, 104, 110),
    "Purple": (107, 33, 120), "Magenta": (221, 19, 122), "Teal": (3, 166, 165), "Lime": (133, 188, 45),
    "Brown": (170, 81, 39), "Pink": (215, 104, 156), "Orange": (231, 140, 44), "White": (239, 238, 238),
}


def write_png(name, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a)"""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(max(0, min(255, int(round(c)))) for c in pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(name + ".png", "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
                  + chunk(b"IEND", b""))


def grey(level, alpha=255):
    return (level, level, level, alpha)


def tiny_grid(x, y):
    return grey(226) if x % 10 == 0 or y % 10 == 0 else grey(240)


def white_carbon_fiber(x, y):
    cell = ((x // 4) + (y // 4)) % 2
    shade = (x % 4 if cell else y % 4) * 3
    return grey(236 - shade)


def diamond_upholstery(x, y):
    u, v = (x + y) % 24, (x - y) % 24
    seam = min(u, 24 - u) < 1.2 or min(v, 24 - v) < 1.2
    dx, dy = abs((x % 24) - 12), abs((y % 24) - 12)
    button = dx * dx + dy * dy < 3
    if button:
        return grey(205)
    return grey(218) if seam else grey(238 - int(4 * math.cos((x % 24) / 24 * 2 * math.pi)))


def fabric_plaid(x, y):
    r, g, b = 236, 234, 230
    if x % 32 in (6, 7, 8, 9):
        r, g, b = r - 18, g - 10, b - 4
    if y % 32 in (6, 7, 8, 9):
        r, g, b = r - 18, g - 10, b - 4
    if x % 32 == 20 or y % 32 == 20:
        r, g, b = r - 6, g - 14, b - 14
    if (x + y) % 2 == 0:
        r, g, b = r - 2, g - 2, b - 2
    return (r, g, b, 255)


def noisy_tile(seed, base, spread):
    rng = random.Random(seed)
    values = [[base[0] + rng.uniform(-spread, spread) for _ in range(64)] for _ in range(64)]

    def pixel(x, y):
        d = values[y][x] - base[0]
        return (base[0] + d, base[1] + d, base[2] + d, 255)
    return pixel


def paper_tile():
    rng = random.Random(7)
    raw = [[rng.uniform(-1, 1) for _ in range(64)] for _ in range(64)]
    smooth = [[sum(raw[(y + j) % 64][(x + i) % 64] for i in (-1, 0, 1) for j in (-1, 0, 1)) / 9 for x in range(64)]
              for y in range(64)]

    def pixel(x, y):
        d = smooth[y][x] * 10
        return (244 + d, 240 + d, 230 + d, 255)
    return pixel


def subtle_stripes(x, y):
    return grey(232) if (x + y) % 6 < 2 else grey(241)


def white_brick_wall(x, y):
    row = y // 12
    offset = 12 if row % 2 else 0
    mortar = y % 12 == 11 or (x + offset) % 24 == 23
    if mortar:
        return grey(212)
    shade = ((x + offset) // 24 + row) % 3
    return grey(246 - 3 * shade)


def navbar(colour):
    def pixel(x, y):
        t = y / 43.0
        light = 0.18 * (1 - t)
        return tuple(c + (255 - c) * light for c in colour) + (255,)
    return pixel


def rounded_box_coverage(x, y, width, height, radius, border):
    """Antialiased coverage of a rounded-rectangle outline, sampled 4x4 per pixel."""
    covered = 0
    for sy in range(4):
        for sx in range(4):
            px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
            qx = max(abs(px - width / 2) - (width / 2 - radius), 0)
            qy = max(abs(py - height / 2) - (height / 2 - radius), 0)
            inside = math.hypot(qx, qy) <= radius
            inner_r = radius - border
            qx2 = max(abs(px - width / 2) - (width / 2 - radius), 0)
            qy2 = max(abs(py - height / 2) - (height / 2 - radius), 0)
            inner = (math.hypot(qx2, qy2) <= inner_r and abs(px - width / 2) <= width / 2 - border
                     and abs(py - height / 2) <= height / 2 - border)
            covered += inside and not inner
    return covered / 16


QUESTION = ["01110", "10001", "00001", "00010", "00100", "00000", "00100"]


def unknown_black(x, y):
    # A black ring with a question mark in it, on transparency.
    cx, cy = 14.5, 14.5
    d = math.hypot(x - cx, y - cy)
    ring = 1 if 12 <= d <= 14.5 else 0
    gx, gy = (x - 8) // 3, (y - 4) // 3
    glyph = 0 <= gx < 5 and 0 <= gy < 7 and QUESTION[gy][gx] == "1"
    return (0, 0, 0, 255) if ring or glyph else (0, 0, 0, 0)


def hue_saturation(width, height):
    # Hue from 0 at the left edge to 1 at the right, saturation from 0 at the bottom edge to
    # 1 at the top, at full brightness: the colour picker's touch arithmetic reads it so.
    def pixel(x, y):
        hue = x / (width - 1)
        saturation = 1 - y / (height - 1)
        return tuple(255 * c for c in colorsys.hsv_to_rgb(hue, saturation, 1)) + (255,)
    return pixel


def ring_coverage(x, y, cx, cy, inner, outer):
    covered = 0
    for sy in range(4):
        for sx in range(4):
            d = math.hypot(x + (sx + 0.5) / 4 - cx, y + (sy + 0.5) / 4 - cy)
            covered += inner <= d <= outer
    return covered / 16


def crosshair(x, y):
    # A white ring inside a dark one, open in the middle so the colour under it shows.
    dark = ring_coverage(x, y, 11, 11, 6.5, 10.5)
    light = ring_coverage(x, y, 11, 11, 7.5, 9.5)
    level = 255 * light / dark if dark else 0
    return (level, level, level, 255 * dark)


def horizontal_selector(x, y):
    # An upright frame a little taller than the 37-point brightness bar: dark outside, white
    # inside, clear in the middle.
    width, height = 10, 43
    edge = min(x, y, width - 1 - x, height - 1 - y)
    if edge == 0:
        return (40, 40, 40, 255)
    if edge <= 2:
        return (255, 255, 255, 255)
    if edge == 3:
        return (40, 40, 40, 200)
    return (0, 0, 0, 0)


def arrow(pointing_left):
    # A chevron on transparency, 22 points square, drawn at scale 2.
    size = 44

    def pixel(x, y):
        covered = 0
        for sy in range(4):
            for sx in range(4):
                px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
                if not pointing_left:
                    px = size - px
                tip, top, bottom = (14, 22), (28, 8), (28, 36)
                d = min(segment_distance(px, py, *tip, *top), segment_distance(px, py, *tip, *bottom))
                covered += d <= 2.5
        return (0, 0, 0, 255 * covered / 16)
    return pixel


def segment_distance(x, y, x1, y1, x2, y2):
    dx, dy = x2 - x1, y2 - y1
    length = dx * dx + dy * dy
    t = 0 if length == 0 else max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / length))
    return math.hypot(x - (x1 + t * dx), y - (y1 + t * dy))


def main():
    write_png("TinyGrid", 20, 20, tiny_grid)
    write_png("WhiteCarbonFiber", 8, 8, white_carbon_fiber)
    write_png("DiamondUpholstery", 24, 24, diamond_upholstery)
    write_png("FabricPlaid", 32, 32, fabric_plaid)
    write_png("Noisy", 64, 64, noisy_tile(3, (234, 234, 234), 5))
    write_png("SubtleStripes", 6, 6, subtle_stripes)
    write_png("TexturedPaper", 64, 64, paper_tile())
    write_png("WhiteBrickWall", 48, 24, white_brick_wall)
    write_png("bg_navbar", 8, 44, navbar((120, 120, 120)))
    for name, colour in THEMES.items():
        write_png("bg_navbar" + name, 8, 44, navbar(colour))
    write_png("bg_navbar_button", 30, 30, lambda x, y: (0, 0, 0, 255 * rounded_box_coverage(x, y, 30, 30, 6, 1.5)))
    write_png("unknownBlack", 30, 30, unknown_black)
    write_png("HueSaturationGradient", 256, 128, hue_saturation(256, 128))
    write_png("CrosshairSelector", 22, 22, crosshair)
    write_png("HorizontalSelector", 10, 43, horizontal_selector)
    os.makedirs("WebBrowserController.bundle/iPhone", exist_ok=True)
    write_png("WebBrowserController.bundle/iPhone/back@2x", 44, 44, arrow(True))
    write_png("WebBrowserController.bundle/iPhone/forward@2x", 44, 44, arrow(False))


if __name__ == "__main__":
    main()
