#!/usr/bin/python3
# Writes the roads' pictures into main/pictures/: one of each format the application reads,
# 120x80, each its own colour with its format's name and an arrow pointing up, so that a snap
# shows which picture is drawn and whether it is upright. photo.jpg is stored turned a quarter
# anticlockwise with EXIF orientation 6, as a phone held upright stores its photos.
# Needs Pillow (python3-pil) and the DejaVu fonts. Run it again after changing it:
#     /usr/bin/python3 tests/roads/site/make-pictures.py
import os
from PIL import Image, ImageDraw, ImageFont

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "main", "pictures")
font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 22)


def picture(label, colour):
    image = Image.new("RGB", (120, 80), colour)
    draw = ImageDraw.Draw(image)
    draw.polygon([(60, 6), (48, 22), (72, 22)], fill="white")
    draw.text((60, 50), label, font=font, fill="white", anchor="mm")
    return image


def save(name, image, **options):
    image.save(os.path.join(here, name), **options)


save("pic.png", picture("PNG", (40, 130, 60)), format="PNG")
save("pic.gif", picture("GIF", (200, 120, 20)).convert("P", palette=Image.ADAPTIVE, colors=16), format="GIF")
save("pic.bmp", picture("BMP", (120, 50, 160)).convert("P", palette=Image.ADAPTIVE, colors=16), format="BMP")
save("pic.tiff", picture("TIFF", (30, 120, 150)), format="TIFF", compression="tiff_lzw")
exif = Image.Exif()
exif[0x0112] = 6
save("photo.jpg", picture("JPEG", (190, 40, 40)).transpose(Image.Transpose.ROTATE_90), format="JPEG", quality=85, exif=exif)
