#!/usr/bin/python3
"""Draws the bundle's icons from icons.tsv: each a glyph of the icon font (Debian's
fonts-font-awesome, SIL OFL 1.1) in black on transparency, at scales 1 and 2. A themed name
becomes a black master "<name>Black.png" and "<name>Black@2x.png", which the application
tints with the image colour of the theme; a plain name becomes "<name>.png" and
"<name>@2x.png". A glyph written "main+badge" gets the second glyph small at the lower right,
cut free of the first.

Needs Debian's python3-gi-cairo and fonts-font-awesome, only to run this; the build uses the
committed PNGs. Deterministic: running it again gives the same files. Run from this folder:
    /usr/bin/python3 icons.py            every icon
    /usr/bin/python3 icons.py add edit   only those
"""

import os
import re
import sys

import cairo
import gi

gi.require_version("Pango", "1.0")
gi.require_version("PangoCairo", "1.0")
from gi.repository import Pango, PangoCairo  # noqa: E402

FONT_FAMILY = "FontAwesome"
# Where the font's own style sheet names every glyph.
GLYPH_NAMES = "/usr/share/fonts-font-awesome/css/font-awesome.css"
# The share of the icon's side the main glyph may fill; the rest is margin.
FILL = 0.78
# A badge's side, as a share of the icon's side.
BADGE = 0.5


def read_glyph_codes():
    text = open(GLYPH_NAMES, encoding="utf-8").read()
    codes = {}
    # Several names may share one rule: ".fa-a:before,\n.fa-b:before {\n  content: "\f0c7";\n}"
    for selectors, code in re.findall(r'((?:\.fa-[a-z0-9-]+:before,?\s*)+)\{\s*content:\s*"\\([0-9a-f]+)"', text):
        for name in re.findall(r"\.fa-([a-z0-9-]+):before", selectors):
            codes[name] = chr(int(code, 16))
    return codes


def read_icons(path):
    """[(name, [glyph, ...], lookup, points)] from the table; '#' lines are notes."""
    icons = []
    lines = [line for line in open(path, encoding="utf-8").read().splitlines() if line and not line.startswith("#")]
    header, rows = lines[0].split("\t"), lines[1:]
    if header != ["name", "glyph", "lookup", "points"]:
        sys.exit("icons.tsv: unexpected header %r" % header)
    for row in rows:
        name, glyph, lookup, points = row.split("\t")
        if lookup not in ("themed", "plain"):
            sys.exit("icons.tsv: %s: lookup must be themed or plain" % name)
        icons.append((name, glyph.split("+"), lookup, int(points)))
    return icons


def glyph_path(context, character, box_x, box_y, box_side):
    """Adds the glyph's outline to the context's path, its ink centred in the box and as large
    as fits."""
    layout = PangoCairo.create_layout(context)
    description = Pango.FontDescription.from_string(FONT_FAMILY)
    description.set_absolute_size(box_side * Pango.SCALE)
    layout.set_font_description(description)
    layout.set_text(character, -1)
    ink, _ = layout.get_pixel_extents()
    if ink.width == 0 or ink.height == 0:
        sys.exit("glyph U+%04X has no ink" % ord(character))
    scale = box_side / max(ink.width, ink.height)
    context.save()
    context.translate(box_x + (box_side - ink.width * scale) / 2, box_y + (box_side - ink.height * scale) / 2)
    context.scale(scale, scale)
    context.translate(-ink.x, -ink.y)
    PangoCairo.layout_path(context, layout)
    context.restore()


def draw_icon(glyphs, side):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, side, side)
    context = cairo.Context(surface)
    context.set_source_rgba(0, 0, 0, 1)
    main, badges = glyphs[0], glyphs[1:]
    if not badges:
        box = side * FILL
        glyph_path(context, main, (side - box) / 2, (side - box) / 2, box)
        context.fill()
        return surface
    # The main glyph moves up and left to leave the lower right corner to the badge.
    box = side * FILL
    margin = (side - box) / 2
    glyph_path(context, main, margin * 0.6, margin * 0.6, box * 0.92)
    context.fill()
    badge = side * BADGE
    x = y = side - badge - margin * 0.3
    # A ring of transparency around the badge keeps the two shapes apart.
    glyph_path(context, badges[0], x, y, badge)
    context.set_operator(cairo.OPERATOR_CLEAR)
    context.set_line_width(max(2.0, side / 16))
    context.set_line_join(cairo.LINE_JOIN_ROUND)
    context.stroke_preserve()
    context.fill()
    context.set_operator(cairo.OPERATOR_OVER)
    glyph_path(context, badges[0], x, y, badge)
    context.fill()
    return surface


def file_names(name, lookup):
    base = name + "Black" if lookup == "themed" else name
    return [(base + ".png", 1), (base + "@2x.png", 2)]


def main(only):
    codes = read_glyph_codes()
    icons = read_icons("icons.tsv")
    known = {icon[0] for icon in icons}
    for name in only:
        if name not in known:
            sys.exit("icons.tsv has no %s" % name)
    for name, glyphs, lookup, points in icons:
        if only and name not in only:
            continue
        missing = [glyph for glyph in glyphs if glyph not in codes]
        if missing:
            sys.exit("%s: the font has no glyph %s" % (name, ", ".join(missing)))
        for file_name, scale in file_names(name, lookup):
            draw_icon([codes[glyph] for glyph in glyphs], points * scale).write_to_png(file_name)
    # A themed name must not also have a plain file: the plain one would win, untinted.
    for name, _, lookup, _ in icons:
        if lookup == "themed" and (os.path.exists(name + ".png") or os.path.exists(name + "@2x.png")):
            sys.exit("%s is themed but a plain %s.png is in the folder" % (name, name))


if __name__ == "__main__":
    main(sys.argv[1:])
