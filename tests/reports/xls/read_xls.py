"""Reads an .xls file with xlrd and olefile and prints what they saw as JSON.

Usage: read_xls.py FILE
"""
import io
import json
import sys

import olefile
import xlrd


def main(path):
    log = io.StringIO()
    book = xlrd.open_workbook(path, formatting_info=True, logfile=log, verbosity=0)
    sheets = []
    for sheet in book.sheets():
        rows = [[sheet.cell_value(r, c) for c in range(sheet.row_len(r))] for r in range(sheet.nrows)]
        fonts = []
        for c in range(sheet.row_len(0) if sheet.nrows else 0):
            font = book.font_list[book.xf_list[sheet.cell_xf_index(0, c)].font_index]
            fonts.append({"name": font.name, "weight": font.weight})
        sheets.append({
            "name": sheet.name,
            "rows": rows,
            "headerFonts": fonts,
            "columnWidths": {str(c): info.width for c, info in sheet.colinfo_map.items()},
            "rowHeights": {str(r): info.height for r, info in sheet.rowinfo_map.items()},
            "merged": [list(area) for area in sheet.merged_cells],
        })
    ole = olefile.OleFileIO(path)
    streams = {"/".join(entry): ole.get_size("/".join(entry)) for entry in ole.listdir()}
    meta = ole.get_metadata()
    created = meta.create_time
    application = meta.creating_application
    ole.close()
    print(json.dumps({
        "log": log.getvalue(),
        "sheets": sheets,
        "streams": streams,
        "creatingApplication": application.decode("latin-1") if application else None,
        "codepage": meta.codepage,
        "docCodepage": meta.codepage_doc,
        "created": created.strftime("%Y-%m-%dT%H:%M:%S") if created else None,
    }))


if __name__ == "__main__":
    main(sys.argv[1])
