#!/usr/bin/python3
"""Lays out the user guide: StelvaneUserGuide.txt (this folder) becomes
../StelvaneUserGuide.pdf, A4 pages in the DejaVu fonts, with the pictures of pictures/ that
exist. scripts/guide takes the pictures and runs this; by hand, from this folder:
    /usr/bin/python3 guide.py

The text's lines: "# Title" (once, first), "## Heading", "- list item", "[picture NAME.png:
caption]", "% note" (not printed); other lines are paragraphs, ended by a blank line.
Needs Debian's python3-gi-cairo and fonts-dejavu-core. With SOURCE_DATE_EPOCH set, the PDF
carries that date, so the same text gives the same file.
"""

import datetime
import os
import sys

import cairo
import gi

gi.require_version("Pango", "1.0")
gi.require_version("PangoCairo", "1.0")
from gi.repository import Pango, PangoCairo  # noqa: E402

PAGE_WIDTH, PAGE_HEIGHT = 595.276, 841.89  # A4, in points
MARGIN = 62
TEXT_WIDTH = PAGE_WIDTH - 2 * MARGIN
FOOTER = 28                                # room kept for the page number
BODY_FONT = "DejaVu Sans 10.5"
CAPTION_FONT = "DejaVu Sans Oblique 9"
HEADING_FONT = "DejaVu Sans Bold 15"
TITLE_FONT = "DejaVu Sans Bold 24"
FOOTER_FONT = "DejaVu Sans 8"
ACCENT = (0.0, 0.565, 0.875)               # the Blue theme's colour
TEXT = (0.13, 0.13, 0.13)
PICTURE_HEIGHT = 200                       # the tallest a picture is drawn, in points
BULLET_INDENT = 16


def read_blocks(path):
    """[(kind, text)] in order: title, heading, paragraph, item, picture."""
    blocks, paragraph = [], []

    def end_paragraph():
        if paragraph:
            blocks.append(("paragraph", " ".join(paragraph)))
            paragraph.clear()

    for raw in open(path, encoding="utf-8"):
        line = raw.strip()
        if line.startswith("%"):
            continue
        if not line:
            end_paragraph()
        elif line.startswith("## "):
            end_paragraph()
            blocks.append(("heading", line[3:]))
        elif line.startswith("# "):
            end_paragraph()
            blocks.append(("title", line[2:]))
        elif line.startswith("- "):
            end_paragraph()
            blocks.append(("item", line[2:]))
        elif line.startswith("[picture ") and line.endswith("]"):
            end_paragraph()
            name, _, caption = line[len("[picture "):-1].partition(":")
            blocks.append(("picture", (name.strip(), caption.strip())))
        else:
            paragraph.append(line)
    end_paragraph()
    return blocks


class Guide:
    def __init__(self, output, title):
        self.surface = cairo.PDFSurface(output, PAGE_WIDTH, PAGE_HEIGHT)
        self.surface.set_metadata(cairo.PDFMetadata.TITLE, title)
        self.surface.set_metadata(cairo.PDFMetadata.AUTHOR, "Stelvane")
        self.surface.set_metadata(cairo.PDFMetadata.CREATOR, "Stelvane guide.py")
        epoch = os.environ.get("SOURCE_DATE_EPOCH")
        if epoch:
            date = datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
            self.surface.set_metadata(cairo.PDFMetadata.CREATE_DATE, date)
            self.surface.set_metadata(cairo.PDFMetadata.MOD_DATE, date)
        self.context = cairo.Context(self.surface)
        self.title = title
        self.page = 1
        self.y = MARGIN

    def layout(self, text, font, width=TEXT_WIDTH, spacing=1.25):
        layout = PangoCairo.create_layout(self.context)
        layout.set_font_description(Pango.FontDescription.from_string(font))
        layout.set_width(int(width * Pango.SCALE))
        layout.set_wrap(Pango.WrapMode.WORD)
        layout.set_line_spacing(spacing)
        layout.set_text(text, -1)
        return layout

    @staticmethod
    def height(layout):
        return layout.get_pixel_extents()[1].height

    def room(self):
        return PAGE_HEIGHT - MARGIN - FOOTER - self.y

    def new_page(self):
        self.footer()
        self.context.show_page()
        self.page += 1
        self.y = MARGIN

    def ensure(self, needed):
        if needed > self.room() and self.y > MARGIN:
            self.new_page()

    def draw(self, layout, x, colour):
        self.context.set_source_rgb(*colour)
        self.context.move_to(x, self.y)
        PangoCairo.show_layout(self.context, layout)

    def draw_flowing(self, layout, x, colour):
        """Draws the layout line by line, going on on a new page where the page ends."""
        lines = layout.get_iter()
        top = self.y        # where the layout's part on this page starts
        offset = 0          # the layout's own y at that start
        bottom = 0
        while True:
            first, last = (value / Pango.SCALE for value in lines.get_line_yrange())
            if top + last - offset > PAGE_HEIGHT - MARGIN - FOOTER and first > offset:
                self.new_page()
                top, offset = self.y, first
            self.context.set_source_rgb(*colour)
            self.context.move_to(x, top + lines.get_baseline() / Pango.SCALE - offset)
            PangoCairo.show_layout_line(self.context, lines.get_line_readonly())
            bottom = top + last - offset
            if not lines.next_line():
                break
        self.y = bottom

    def footer(self):
        layout = self.layout("%s \u2014 %d" % (self.title, self.page), FOOTER_FONT)
        layout.set_alignment(Pango.Alignment.CENTER)
        self.context.set_source_rgb(0.45, 0.45, 0.45)
        self.context.move_to(MARGIN, PAGE_HEIGHT - MARGIN)
        PangoCairo.show_layout(self.context, layout)

    def add_title(self, text):
        layout = self.layout(text, TITLE_FONT)
        self.draw(layout, MARGIN, ACCENT)
        self.y += self.height(layout) + 8
        self.context.set_source_rgb(*ACCENT)
        self.context.rectangle(MARGIN, self.y, TEXT_WIDTH, 2)
        self.context.fill()
        self.y += 18

    def add_heading(self, text, following):
        layout = self.layout(text, HEADING_FONT)
        # A heading stays with what follows it, or at least its first lines.
        self.ensure(self.height(layout) + 16 + min(following, 80))
        self.y += 8
        self.draw(layout, MARGIN, ACCENT)
        self.y += self.height(layout) + 8

    def add_paragraph(self, text):
        # At least two lines together at the foot of a page.
        layout = self.layout(text, BODY_FONT)
        self.ensure(min(self.height(layout), 30))
        self.draw_flowing(layout, MARGIN, TEXT)
        self.y += 9

    def add_item(self, text):
        layout = self.layout(text, BODY_FONT, TEXT_WIDTH - BULLET_INDENT)
        self.ensure(min(self.height(layout), 30))
        self.draw(self.layout("\u2022", BODY_FONT), MARGIN + 4, ACCENT)
        self.draw_flowing(layout, MARGIN + BULLET_INDENT, TEXT)
        self.y += 5

    def add_picture(self, path, caption):
        picture = cairo.ImageSurface.create_from_png(path)
        scale = min(TEXT_WIDTH / picture.get_width(), PICTURE_HEIGHT / picture.get_height())
        width, height = picture.get_width() * scale, picture.get_height() * scale
        caption_layout = self.layout(caption, CAPTION_FONT)
        self.ensure(height + 8 + self.height(caption_layout))
        x = MARGIN + (TEXT_WIDTH - width) / 2
        self.context.save()
        self.context.translate(x, self.y + 4)
        self.context.scale(scale, scale)
        self.context.set_source_surface(picture, 0, 0)
        self.context.get_source().set_filter(cairo.FILTER_BEST)
        self.context.paint()
        self.context.restore()
        self.context.set_source_rgb(0.7, 0.7, 0.7)
        self.context.set_line_width(0.5)
        self.context.rectangle(x, self.y + 4, width, height)
        self.context.stroke()
        self.y += height + 10
        self.draw(caption_layout, MARGIN, (0.35, 0.35, 0.35))
        self.y += self.height(caption_layout) + 12

    def finish(self):
        self.footer()
        self.surface.finish()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    blocks = read_blocks(os.path.join(here, "StelvaneUserGuide.txt"))
    if not blocks or blocks[0][0] != "title":
        sys.exit("StelvaneUserGuide.txt must start with its \"# Title\"")
    guide = Guide(os.path.join(here, "..", "StelvaneUserGuide.pdf"), blocks[0][1])
    left_out = []
    for index, (kind, text) in enumerate(blocks):
        if kind == "title":
            guide.add_title(text)
        elif kind == "heading":
            following = blocks[index + 1] if index + 1 < len(blocks) else ("paragraph", "")
            guide.add_heading(text, guide.height(guide.layout(str(following[1]), BODY_FONT)))
        elif kind == "paragraph":
            guide.add_paragraph(text)
        elif kind == "item":
            guide.add_item(text)
        elif kind == "picture":
            name, caption = text
            path = os.path.join(here, "pictures", name)
            if os.path.exists(path):
                guide.add_picture(path, caption)
            else:
                left_out.append(name)
    guide.finish()
    for name in left_out:
        print("guide.py: no picture %s yet: left out" % name)
    print("guide.py: %d pages" % guide.page)


if __name__ == "__main__":
    main()
