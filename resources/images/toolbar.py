#!/usr/bin/env python3
"""Draws the toolbar's button icons: one black master per button image name, on
transparency, at twice the point size ("<name>@2x.png"); the application tints them with the
look's button colour. Each icon is a few strokes and fills on a 24-unit grid. Deterministic:
running it again gives the same files. Run from this folder."""

import math

from generate import write_png

POINTS = 26          # icon size in points
PIXELS = POINTS * 2  # drawn at scale 2
SAMPLES = 4          # per pixel and axis, for smooth edges
UNIT = PIXELS / 24.0


def segment_distance(x, y, x1, y1, x2, y2):
    dx, dy = x2 - x1, y2 - y1
    length = dx * dx + dy * dy
    t = 0 if length == 0 else max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / length))
    return math.hypot(x - (x1 + t * dx), y - (y1 + t * dy))


def in_angles(x, y, cx, cy, start, end):
    """Whether the direction from the centre lies between the angles (degrees, clockwise from
    the right, as the screen's y grows downwards); the range may wrap past 360."""
    if start is None:
        return True
    angle = math.degrees(math.atan2(y - cy, x - cx)) % 360
    start, end = start % 360, end % 360
    return start <= angle <= end if start <= end else angle >= start or angle <= end


def line(x1, y1, x2, y2, width):
    return lambda x, y: segment_distance(x, y, x1, y1, x2, y2) <= width / 2


def polyline(points, width, closed=False):
    pairs = list(zip(points, points[1:])) + ([(points[-1], points[0])] if closed else [])
    return lambda x, y: any(segment_distance(x, y, *a, *b) <= width / 2 for a, b in pairs)


def polygon(points):
    def inside(x, y):
        result = False
        for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                result = not result
        return result
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def frame(x0, y0, x1, y1, width):
    return polyline([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], width, closed=True)


def disk(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def ring(cx, cy, r, width, start=None, end=None):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= width / 2 and in_angles(x, y, cx, cy, start, end)


def ellipse_ring(cx, cy, rx, ry, width, start=None, end=None):
    def on(x, y):
        dx, dy = x - cx, y - cy
        f = math.sqrt((dx / rx) ** 2 + (dy / ry) ** 2)
        if f == 0:
            return False
        gradient = math.hypot(dx / rx ** 2, dy / ry ** 2) / f
        return abs(f - 1) / gradient <= width / 2 and in_angles(x, y, cx, cy, start, end)
    return on


def arrow_head(tip, base_centre, half_width):
    (tx, ty), (bx, by) = tip, base_centre
    length = math.hypot(tx - bx, ty - by)
    nx, ny = -(ty - by) / length * half_width, (tx - bx) / length * half_width
    return polygon([(tx, ty), (bx + nx, by + ny), (bx - nx, by - ny)])


def circular_arrow(cx, cy, r, width, start, end):
    """An arc from `start` clockwise to `end`, with a head at `end` pointing on."""
    a = math.radians(end)
    ex, ey = cx + r * math.cos(a), cy + r * math.sin(a)
    tangent = (-math.sin(a), math.cos(a))
    tip = (ex + tangent[0] * 3.2, ey + tangent[1] * 3.2)
    base = (ex - tangent[0] * 1.2, ey - tangent[1] * 1.2)
    return [("+", ring(cx, cy, r, width, start, end)), ("+", arrow_head(tip, base, 3.6))]


def gear():
    shapes = [("+", disk(12, 12, 6.8))]
    for k in range(8):
        a = math.radians(45 * k + 22.5)
        shapes.append(("+", line(12 + 6 * math.cos(a), 12 + 6 * math.sin(a),
                                 12 + 9.2 * math.cos(a), 12 + 9.2 * math.sin(a), 3.4)))
    return shapes + [("-", disk(12, 12, 3))]


TRAY = ("+", polyline([(4, 14), (4, 20), (20, 20), (20, 14)], 2))

ICONS = {
    "add": [("+", line(12, 4, 12, 20, 2.6)), ("+", line(4, 12, 20, 12, 2.6))],
    "edit": [("+", polygon([(16, 3.5), (20.5, 8), (9, 19.5), (4.5, 15)])),
             ("+", polygon([(4.5, 15), (9, 19.5), (3, 21)])),
             ("-", line(5.56, 13.94, 10.06, 18.44, 0.9)), ("-", line(14.4, 5.1, 18.9, 9.6, 0.9))],
    "delete": [("+", line(4, 6.5, 20, 6.5, 2)), ("+", polyline([(9.5, 6.5), (9.5, 3.8), (14.5, 3.8), (14.5, 6.5)], 1.8)),
               ("+", polyline([(6, 8.5), (7, 21), (17, 21), (18, 8.5)], 2)),
               ("+", line(10, 10.5, 10.3, 18.5, 1.6)), ("+", line(14, 10.5, 13.7, 18.5, 1.6))],
    "refresh": circular_arrow(12, 12, 7.5, 2.4, 350, 300 + 360),
    "query": [("+", frame(5, 3, 17, 21, 1.8)), ("+", line(8, 8, 14, 8, 1.6)), ("+", line(8, 11.5, 14, 11.5, 1.6)),
              ("+", line(8, 15, 11, 15, 1.6)), ("-", polygon([(12.5, 12.5), (22.5, 18), (12.5, 23.5)])),
              ("+", polygon([(14, 14), (21, 18), (14, 22)]))],
    "next": [("+", polyline([(8, 4), (16, 12), (8, 20)], 2.8))],
    "search": [("+", ring(10, 10, 6, 2.4)), ("+", line(14.5, 14.5, 20, 20, 3))],
    "script": [("+", frame(3.5, 3.5, 20.5, 20.5, 1.8)), ("+", polyline([(10, 9), (7, 12.5), (10, 16)], 1.8)),
               ("+", polyline([(14, 9), (17, 12.5), (14, 16)], 1.8)), ("+", line(12.8, 8.5, 11.2, 16.5, 1.6))],
    "mail": [("+", frame(3, 6, 21, 18, 1.8)), ("+", polyline([(3.5, 6.5), (12, 13), (20.5, 6.5)], 1.8))],
    "dependency": [("+", line(6, 6, 12, 18.5, 1.6)), ("+", line(18, 6, 12, 18.5, 1.6)), ("+", disk(6, 6, 2.8)),
                   ("+", disk(18, 6, 2.8)), ("+", disk(12, 18.5, 2.8))],
    "reference": [("+", ring(9, 15, 4.5, 2)), ("+", ring(15, 9, 4.5, 2))],
    "home": [("+", polygon([(12, 3.5), (21.5, 12), (18.5, 12), (18.5, 20.5), (5.5, 20.5), (5.5, 12), (2.5, 12)])),
             ("-", rect(10, 14, 14, 21))],
    "size": [("+", line(6, 18, 18, 6, 2)), ("+", polygon([(20, 4), (20, 11), (13, 4)])),
             ("+", polygon([(4, 20), (4, 13), (11, 20)]))],
    "start": [("+", polygon([(7, 4), (20, 12), (7, 20)]))],
    "stop": [("+", rect(5.5, 5.5, 18.5, 18.5))],
    "note": [("+", polyline([(4, 4), (20, 4), (20, 14), (14, 20), (4, 20)], 1.8, closed=True)),
             ("+", polyline([(20, 14), (14, 14), (14, 20)], 1.6)),
             ("+", line(7.5, 9, 16.5, 9, 1.5)), ("+", line(7.5, 12.5, 11.5, 12.5, 1.5))],
    "history": [("+", ring(12, 12, 8.5, 2)), ("+", line(12, 12, 12, 6.5, 2)), ("+", line(12, 12, 16, 14.5, 2))],
    "unlock": [("+", rect(5, 11, 19, 21)), ("+", ring(10, 7.5, 4.5, 2, 180, 360)), ("+", line(5.5, 7.5, 5.5, 11, 2)),
               ("-", disk(12, 15, 1.6)), ("-", line(12, 15, 12, 18.2, 1.3))],
    "undo": [("+", ring(12.5, 14, 7, 2.2, 180, 360)), ("+", line(19.5, 14, 19.5, 19, 2.2)),
             ("+", polygon([(1.8, 13), (9.2, 13), (5.5, 19)]))],
    "checkin": [TRAY, ("+", line(12, 3, 12, 12, 2.2)), ("+", polygon([(7.5, 10), (16.5, 10), (12, 15.5)]))],
    "checkout": [TRAY, ("+", line(12, 16, 12, 7, 2.2)), ("+", polygon([(7.5, 8.5), (16.5, 8.5), (12, 3)]))],
    "pause": [("+", rect(6, 5, 10, 19)), ("+", rect(14, 5, 18, 19))],
    "restart": [("+", ring(12, 13, 7.5, 2.2, 300, 240 + 360)), ("+", line(12, 3, 12, 11, 2.2))],
    "suspend": [("+", ring(12, 12, 8.5, 2)), ("+", rect(9, 8, 10.8, 16)), ("+", rect(13.2, 8, 15, 16))],
    "help": [("+", ring(12, 12, 9.5, 2)), ("+", ring(12, 9.5, 3.2, 2.2, 180, 90 + 360)),
             ("+", line(12, 12.7, 12, 14.3, 2.2)), ("+", disk(12, 17.3, 1.4))],
    "calendar": [("+", frame(4, 5, 20, 20, 1.8)), ("+", rect(4, 5, 20, 9)), ("+", line(8, 2.8, 8, 6.5, 1.8)),
                 ("+", line(16, 2.8, 16, 6.5, 1.8))] + [("+", disk(x, y, 1.2)) for x, y in
                                                        [(8, 12.5), (12, 12.5), (16, 12.5), (8, 16.5), (12, 16.5)]],
    "detail": [("+", ring(12, 12, 9.5, 2)), ("+", disk(12, 7.3, 1.5)), ("+", line(12, 10.5, 12, 17, 2.4))],
    "settings": gear(),
    "addeditdelete": [("+", line(3, 6, 12, 6, 2)), ("+", line(3, 12, 12, 12, 2)), ("+", line(3, 18, 12, 18, 2)),
                      ("+", line(18, 3, 18, 9, 2)), ("+", line(15, 6, 21, 6, 2)), ("+", line(15, 18, 21, 18, 2)),
                      ("+", disk(18, 12, 1.3))],
    "save": [("+", polyline([(4, 4), (17, 4), (20, 7), (20, 20), (4, 20)], 1.8, closed=True)),
             ("+", rect(7.5, 4, 15.5, 9)), ("-", rect(12.5, 5.2, 14.3, 7.8)), ("+", frame(7.5, 13, 16.5, 20, 1.6))],
    "open": [("+", polygon([(3, 5.5), (9, 5.5), (11, 7.5), (21, 7.5), (21, 19), (3, 19)])),
             ("-", line(3, 10.5, 21, 10.5, 1.2))],
    "video": [("+", rect(3, 7, 15, 17)), ("+", polygon([(16, 12), (21, 8), (21, 16)]))],
    "quickstart": [("+", polygon([(13, 2.5), (5, 13.5), (11, 13.5), (9.5, 21.5), (19, 9.5), (13, 9.5), (15, 2.5)]))],
    "expandcollapse": [("+", polyline([(6, 10), (12, 4), (18, 10)], 2.4)),
                       ("+", polyline([(6, 14), (12, 20), (18, 14)], 2.4))],
    "sort": [("+", line(8, 7, 8, 20, 2)), ("+", polygon([(4, 9), (12, 9), (8, 3.5)])),
             ("+", line(16, 4, 16, 17, 2)), ("+", polygon([(12, 15), (20, 15), (16, 20.5)]))],
    "columnselect": [("+", frame(3, 4, 21, 20, 1.8)), ("+", rect(3, 4, 21, 8)), ("+", line(9, 4, 9, 20, 1.8)),
                     ("+", line(15, 4, 15, 20, 1.8))],
    "order": [("+", rect(3, 4.5, 6.5, 8)), ("+", rect(3, 10.5, 6.5, 14)), ("+", rect(3, 16.5, 6.5, 20)),
              ("+", line(9, 6.25, 21, 6.25, 2)), ("+", line(9, 12.25, 21, 12.25, 2)), ("+", line(9, 18.25, 21, 18.25, 2))],
    "chart": [("+", rect(4, 13, 8, 20)), ("+", rect(10, 6, 14, 20)), ("+", rect(16, 10, 20, 20)),
              ("+", line(2.5, 21, 21.5, 21, 1.5))],
    "share": [("+", polyline([(8.5, 9), (5, 9), (5, 21), (19, 21), (19, 9), (15.5, 9)], 1.8)),
              ("+", line(12, 15, 12, 6, 2)), ("+", polygon([(7.5, 7.5), (16.5, 7.5), (12, 2.5)]))],
    "filter": [("+", polygon([(3, 4), (21, 4), (14, 12.5), (14, 20), (10, 18), (10, 12.5)]))],
    "tick": [("+", polyline([(4, 12.5), (9.5, 18), (20, 6.5)], 2.8))],
    "sendicloud": [("+", disk(7.5, 14, 4.3)), ("+", disk(13, 10.5, 5.8)), ("+", disk(17.8, 14.4, 3.9)),
                   ("+", rect(7.5, 14, 17.8, 18.3)), ("-", line(12.8, 17.5, 12.8, 12, 1.8)),
                   ("-", polygon([(9.8, 13.2), (15.8, 13.2), (12.8, 9.6)]))],
    "databaset": [("+", ellipse_ring(12, 6, 7.5, 2.8, 1.8)), ("+", line(4.5, 6, 4.5, 18, 1.8)),
                  ("+", line(19.5, 6, 19.5, 18, 1.8)), ("+", ellipse_ring(12, 18, 7.5, 2.8, 1.8, 0, 180)),
                  ("+", ellipse_ring(12, 12, 7.5, 2.8, 1.5, 0, 180))],
    # The tab strip's buttons: a plus on a tab at the strip's end, a cross in a tab's corner.
    "addtab": [("+", polyline([(3, 20), (3, 6), (6, 4), (18, 4), (21, 6), (21, 20)], 1.8)),
               ("+", line(12, 8, 12, 17, 2.4)), ("+", line(7.5, 12.5, 16.5, 12.5, 2.4))],
    "closetab": [("+", disk(12, 12, 10.5)), ("-", line(7.5, 7.5, 16.5, 16.5, 3.2)), ("-", line(16.5, 7.5, 7.5, 16.5, 3.2))],
}

# Icons of another size than POINTS: the close button of a tab is 15 points square.
SIZES = {"addtab": 26, "closetab": 13}


def coverage(shapes, unit=UNIT):
    def pixel(px, py):
        covered = 0
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                x = (px + (sx + 0.5) / SAMPLES) / unit
                y = (py + (sy + 0.5) / SAMPLES) / unit
                inside = False
                for mode, shape in shapes:
                    if (mode == "+") != inside and shape(x, y):
                        inside = mode == "+"
                covered += inside
        return (0, 0, 0, 255 * covered / SAMPLES ** 2)
    return pixel


def main():
    for name, shapes in ICONS.items():
        pixels = SIZES.get(name, POINTS) * 2
        write_png(name + "@2x", pixels, pixels, coverage(shapes, pixels / 24.0))


if __name__ == "__main__":
    main()
