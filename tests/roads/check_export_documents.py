#!/usr/bin/python3
"""check_export_documents.py --rows N [--title T] DOCUMENTS: reads the export road's saved files
(T.xls, T.csv, T.pdf in the folder DOCUMENTS) with readers of their own (xlrd, the csv module,
pdftotext and pdfinfo) and compares them with the first N rows of the fixture
tests/fixtures/bridge/export-cases.json: the page the grid held. Prints what differs; fails
then."""
import argparse
import csv
import json
import math
import os
import re
import subprocess
import sys

import xlrd

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "..", "fixtures", "bridge", "export-cases.json")
faults = []


def fault(message):
    faults.append(message)
    print("check_export_documents: " + message, file=sys.stderr)


def text_of(value):
    """The text a document shows for a JSON value: a number as the shortest text that reads back
    (whole ones without a point, a negative zero as "-0"), true and false as 1 and 0."""
    if value is None:
        return ""
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, float) and value.is_integer() and abs(value) < 1e16:
        return ("-" if math.copysign(1, value) < 0 and value == 0 else "") + "%d" % value
    return repr(value) if isinstance(value, float) else str(value)


def expected_table(rows):
    with open(FIXTURE, encoding="utf-8") as source:
        browse = next(entry for entry in json.load(source) if entry["Method"] == "Browse")
    table = browse["Reply"]["Tables"][0]
    headers = [column["Header"] for column in table["Columns"]]
    orders = [column["Order"] for column in table["Columns"]]
    body = []
    for row in table["Rows"][:rows]:
        cells = {cell["Column"]: cell["Value"] for cell in row["Columns"]}
        body.append([text_of(cells.get(order)) for order in orders])
    return headers, body


def compare(kind, actual, headers, body):
    expected = [headers] + body
    if len(actual) != len(expected):
        fault("%s holds %d lines, expected %d" % (kind, len(actual), len(expected)))
    for number, (got, wanted) in enumerate(zip(actual, expected)):
        if got != wanted:
            fault("%s line %d is %r, expected %r" % (kind, number, got, wanted))
            return


def check_xls(path, title, headers, body):
    book = xlrd.open_workbook(path)
    if book.sheet_names() != [title]:
        fault("%s: sheets %r, expected [%r]" % (path, book.sheet_names(), title))
    sheet = book.sheet_by_index(0)
    compare(path, [[text_of(cell.value) for cell in sheet.row(row)] for row in range(sheet.nrows)], headers, body)


def check_csv(path, headers, body):
    with open(path, encoding="utf-8", newline="") as source:
        compare(path, list(csv.reader(source)), headers, body)


def squeezed(text):
    return re.sub(r"\s+", "", text)


def check_pdf(path, title, headers, body):
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    if pages < 1:
        fault("%s has no pages" % path)
    text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True, check=True).stdout
    # Laid out, a row reads left to right on its lines, rows top to bottom; a line break in a
    # cell shows as a space: compare without white space, in order.
    flat = squeezed(text)
    position = 0
    for cell in [title] + headers + [cell for row in body for cell in row]:
        found = flat.find(squeezed(cell), position)
        if found < 0:
            fault("%s lacks %r after position %d" % (path, cell, position))
            return
        position = found + len(squeezed(cell))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rows", type=int, required=True)
    parser.add_argument("--title", default="Browse")
    parser.add_argument("documents")
    arguments = parser.parse_args()
    headers, body = expected_table(arguments.rows)
    base = os.path.join(arguments.documents, arguments.title)
    for extension in ("xls", "csv", "pdf"):
        if not os.path.isfile(base + "." + extension):
            fault("%s.%s was not saved" % (base, extension))
    if faults:
        return 1
    check_xls(base + ".xls", arguments.title, headers, body)
    check_csv(base + ".csv", headers, body)
    check_pdf(base + ".pdf", arguments.title, headers, body)
    if not faults:
        print("check_export_documents: %d rows alike in %s.xls, .csv and .pdf" % (len(body), base))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
