"""Opens an .xls file as a user's spreadsheet programs would, LibreOffice (headless conversion to
flat OpenDocument) and Gnumeric (ssconvert to its own XML), and prints what each saw as JSON:

{"libreoffice": READ, "gnumeric": READ}, READ = {"sheets": [{"name": N, "cells": {"row,col": TEXT}}],
"properties": {NAME: TEXT}, "complaints": TEXT}

Properties are named as the reader names them (title, subject, creator, gsf:category, ...).
Complaints are what Gnumeric wrote on its error stream; LibreOffice's conversion is quiet.

Usage: read_office.py FILE
"""
import gzip
import json
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

from time_limit import conversion_seconds

OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"
TEXT = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"
META = "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"
GNUMERIC = "http://www.gnumeric.org/v10.dtd"


def local_name(tag):
    return tag.rsplit("}", 1)[-1]


def properties_of(root):
    properties = {}
    meta = root.find(".//{%s}meta" % OFFICE)
    if meta is None:
        return properties
    for element in meta:
        name = element.get("{%s}name" % META) or local_name(element.tag)
        properties[name] = element.text or ""
    return properties


def cell_text(cell):
    paragraphs = cell.findall("{%s}p" % TEXT)
    return "\n".join("".join(p.itertext()) for p in paragraphs)


def read_flat_document(path):
    root = ElementTree.parse(path).getroot()
    sheets = []
    for table in root.iter("{%s}table" % TABLE):
        cells = {}
        row = 0
        for row_element in table.iter("{%s}table-row" % TABLE):
            column = 0
            for cell in row_element:
                if local_name(cell.tag) not in ("table-cell", "covered-table-cell"):
                    continue
                text = cell_text(cell)
                if text:
                    cells["%d,%d" % (row, column)] = text
                column += int(cell.get("{%s}number-columns-repeated" % TABLE, "1"))
            row += int(row_element.get("{%s}number-rows-repeated" % TABLE, "1"))
        sheets.append({"name": table.get("{%s}name" % TABLE), "cells": cells})
    return {"sheets": sheets, "properties": properties_of(root), "complaints": ""}


def libreoffice(path, folder):
    out = os.path.join(folder, "libreoffice")
    # A profile of its own, so parallel runs do not share one.
    run = subprocess.run(["timeout", conversion_seconds(), "soffice", "-env:UserInstallation=file://" + folder + "/profile",
                          "--headless", "--convert-to", "fods", "--outdir", out, path],
                         capture_output=True, text=True)
    converted = os.path.join(out, os.path.splitext(os.path.basename(path))[0] + ".fods")
    if not os.path.exists(converted):
        return {"failure": "status %d: %s" % (run.returncode, run.stdout + run.stderr)}
    return read_flat_document(converted)


def gnumeric(path, folder):
    converted = os.path.join(folder, "gnumeric.gnumeric")
    run = subprocess.run(["timeout", conversion_seconds(), "ssconvert", path, converted], capture_output=True, text=True)
    if run.returncode != 0 or not os.path.exists(converted):
        return {"failure": "status %d: %s" % (run.returncode, run.stdout + run.stderr)}
    with gzip.open(converted) as data:
        root = ElementTree.parse(data).getroot()
    sheets = []
    for sheet in root.iter("{%s}Sheet" % GNUMERIC):
        cells = {}
        for cell in sheet.iter("{%s}Cell" % GNUMERIC):
            if cell.text:
                cells["%s,%s" % (cell.get("Row"), cell.get("Col"))] = cell.text
        sheets.append({"name": sheet.findtext("{%s}Name" % GNUMERIC), "cells": cells})
    return {"sheets": sheets, "properties": properties_of(root), "complaints": run.stderr.strip()}


def main(path):
    with tempfile.TemporaryDirectory() as folder:
        print(json.dumps({"libreoffice": libreoffice(path, folder), "gnumeric": gnumeric(path, folder)}))


if __name__ == "__main__":
    main(sys.argv[1])
