#!/usr/bin/python3
"""check_export_documents.py --rows N [--title T] DOCUMENTS: reads the export road's saved files
(T.xls, T.csv, T.pdf in the folder DOCUMENTS) with readers of their own (xlrd, the csv module,
pdftotext and pdfinfo) and compares them with the first N rows of the fixture
tests/fixtures/bridge/export-cases.json: the page the grid held, whose notes hold 28 kinds of
awkward text and whose middle column "Awkward" more: runs of spaces and tabs wider than the
column, leading and trailing; right-to-left sentences among Latin words and digits; characters
no font on the machine has; a cell taller than a page. Every cell of every column is compared:
exactly in the CSV; in the XLS with a NUL shown as U+FFFD; in the PDF column by column (words
placed under each header, found on every page, read top to bottom and left to right) as the
cell shows its text: line ends as breaks, tabs as spaces, NUL and control characters as U+FFFD,
leading spaces kept, right-to-left words in the order they stand on the line, the characters
themselves where they are drawn as boxes, and every line once. Prints what differs; fails then."""
import argparse
import csv
import html
import json
import math
import os
import re
import subprocess
import sys
import unicodedata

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


def in_sheet(text):
    """A spreadsheet cell cannot hold a NUL: the writer puts U+FFFD in its place."""
    return text.replace("\0", "\ufffd")


def check_xls(path, title, headers, body):
    book = xlrd.open_workbook(path)
    if book.sheet_names() != [title]:
        fault("%s: sheets %r, expected [%r]" % (path, book.sheet_names(), title))
    sheet = book.sheet_by_index(0)
    compare(path, [[text_of(cell.value) for cell in sheet.row(row)] for row in range(sheet.nrows)], headers,
            [[in_sheet(cell) for cell in row] for row in body])


def check_csv(path, headers, body):
    with open(path, encoding="utf-8", newline="") as source:
        compare(path, list(csv.reader(source)), headers, body)


def squeezed(text):
    return re.sub(r"\s+", "", text)


def shown(text):
    """A cell's text as the PDF shows it: CR LF and CR as LF, a tab as the spaces to the next stop
    of four characters, NUL and other control characters as U+FFFD."""
    out, column = [], 0
    text = text.replace("\r\n", "\n").replace("\r", "\n")
    for char in text:
        if char == "\n":
            out.append(char)
            column = 0
        elif char == "\t":
            spaces = 4 - column % 4
            out.append(" " * spaces)
            column += spaces
        else:
            out.append("\ufffd" if ord(char) < 0x20 or 0x7F <= ord(char) < 0xA0 else char)
            column += 1
    return "".join(out)


def direction(token):
    """R for a word holding right-to-left letters, L for one holding left-to-right ones, None
    for digits, marks and the like."""
    kinds = [unicodedata.bidirectional(char) for char in token]
    if any(kind in ("R", "AL") for kind in kinds):
        return "R"
    return "L" if "L" in kinds else None


def visual(line):
    """A line of a left-to-right cell in the order its characters stand on the page: each run of
    right-to-left words, with the numbers between them, in reverse, the letters of its words
    read from the right and its numbers kept as they are."""
    tokens = re.findall(r"\S+|\s+", line)
    out, index = [], 0
    while index < len(tokens):
        if direction(tokens[index]) != "R":
            out.append(tokens[index])
            index += 1
            continue
        end = index
        for later in range(index, len(tokens)):
            kind = direction(tokens[later])
            if kind == "L":
                break
            if kind == "R":
                end = later
        run = tokens[index:end + 1]
        out.extend(token[::-1] if direction(token) == "R" else token for token in reversed(run))
        index = end + 1
    return "".join(out)


def on_page(text):
    """The cell's text as the page shows it, in the order of its characters on the lines."""
    return "\n".join(visual(line) for line in shown(text).split("\n"))


def pdf_words(path):
    """Each page's width and its words as pdftotext places them: (x, y, height, text)."""
    xml = subprocess.run(["pdftotext", "-bbox", path, "-"], capture_output=True, text=True, check=True).stdout
    pages = []
    for width, page in re.findall(r'<page width="([0-9.]+)"[^>]*>(.*?)</page>', xml, re.S):
        words = re.findall(r'<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">([^<]*)</word>', page)
        pages.append((float(width), [(float(x), float(y), float(bottom) - float(y), html.unescape(word))
                                     for x, y, bottom, word in words]))
    return pages


def check_pdf(path, title, headers, body):
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    if pages < 1:
        fault("%s has no pages" % path)
    if title not in subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True, check=True).stdout:
        fault("%s lacks its title %r" % (path, title))
    # Column by column: the words under each header, on every page, below the header row and
    # above the page's footer, read top to bottom; each word with its place in its column and
    # the column's width on its page.
    columns = [[] for _ in headers]
    first_lefts = None
    space = 2  # the width of a space in the cells, from the height of their words
    for number, (width, words) in enumerate(pdf_words(path), 1):
        lefts = []
        for header in headers:
            placed = [word for word in words if word[3] == header and word[0] > (lefts[-1][0] if lefts else -1)]
            if not placed:
                fault("%s page %d lacks the column %r" % (path, number, header))
                break
            lefts.append(placed[0])
        if len(lefts) < len(headers):
            continue
        # The grid gives each column its width: white space in a cell moves no column.
        header_lefts = [x for x, _, _, _ in lefts]
        first_lefts = first_lefts or header_lefts
        if any(abs(a - b) > 1 for a, b in zip(header_lefts, first_lefts)):
            fault("%s page %d: the columns start at %s, on the first page at %s" % (
                path, number, " ".join("%.0f" % x for x in header_lefts), " ".join("%.0f" % x for x in first_lefts)))
        # The last column ends where the table ends: as far from the page's right edge as the
        # first starts from its left.
        edges = header_lefts + [width - header_lefts[0]]
        top = max(y for _, y, _, _ in lefts) + 1
        footer = max((y for _, y, _, word in words if word == "Page"), default=1e9) - 1
        for x, y, height, word in sorted(words, key=lambda w: (w[1], w[0])):
            if top < y < footer:
                column = max(i for i, left in enumerate(header_lefts) if i == 0 or x >= left - 2)
                columns[column].append((number, x - edges[column], edges[column + 1] - edges[column], word))
                # A line that goes on over a page is not cut by the footer's rule.
                if y + height > footer - 1:
                    fault("%s page %d: %r is cut by the footer" % (path, number, word))
                # DejaVu Sans: a line of words is 1.164 of the size high, a space 0.318 wide.
                space = height / 1.164 * 0.318
    for index, header in enumerate(headers):
        got = squeezed("".join(word for *_, word in columns[index]))
        wanted = "".join(squeezed(on_page(row[index])) for row in body)
        if got != wanted:
            at = next((i for i, (a, b) in enumerate(zip(got, wanted)) if a != b), min(len(got), len(wanted)))
            fault("%s column %r differs at character %d: %r, expected %r" % (path, header, at, got[at:at + 40], wanted[at:at + 40]))
            continue
        # Cell by cell: the words each takes; a cell's first word starts at the column's left
        # edge (the header's), or right of it by the cell's leading spaces.
        words = iter(columns[index])
        for row in body:
            text = on_page(row[index])
            need, first = len(squeezed(text)), None
            while need > 0:
                word = next(words)
                first = first or word
                need -= len(squeezed(word[3]))
            if need < 0:
                fault("%s column %r: a word of %r runs into the next cell" % (path, header, text))
                break
            if first is None:
                continue
            spaces = len(text.split("\n")[0]) - len(text.split("\n")[0].lstrip(" "))
            _, indent, width, _ = first
            # Leading spaces wider than the column wrap inside it, before the first word.
            wraps = space * spaces > width - 10
            if (spaces == 0 and abs(indent) > 1.5) or (0 < spaces and not wraps and indent < 0.9 * space * spaces):
                fault("%s column %r: %r starts %.1f points in, with %d leading spaces" % (path, header, text[:40], indent, spaces))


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
