"""Reads what a spreadsheet program made of an .xls file: LibreOffice's flat OpenDocument
(.fods) or Gnumeric's own XML (.gnumeric), and prints what it holds as JSON:

{"sheets": [{"name": N, "cells": {"row,col": TEXT}}], "properties": {NAME: TEXT}}

Properties are named as the program names them (title, subject, creator, gsf:category, ...).

Usage: read_office.py CONVERTED
"""
import gzip
import json
import sys
import xml.etree.ElementTree as ElementTree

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
    return {"sheets": sheets, "properties": properties_of(root)}


def read_gnumeric(converted):
    with gzip.open(converted) as data:
        root = ElementTree.parse(data).getroot()
    sheets = []
    for sheet in root.iter("{%s}Sheet" % GNUMERIC):
        cells = {}
        for cell in sheet.iter("{%s}Cell" % GNUMERIC):
            if cell.text:
                cells["%s,%s" % (cell.get("Row"), cell.get("Col"))] = cell.text
        sheets.append({"name": sheet.findtext("{%s}Name" % GNUMERIC), "cells": cells})
    return {"sheets": sheets, "properties": properties_of(root)}


def main(converted):
    read = read_gnumeric if converted.endswith(".gnumeric") else read_flat_document
    print(json.dumps(read(converted)))


if __name__ == "__main__":
    main(sys.argv[1])
