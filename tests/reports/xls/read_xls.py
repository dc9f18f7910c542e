"""Reads an .xls file with xlrd and olefile and prints what they saw as JSON.

Usage: read_xls.py FILE
"""
import io
import json
import sys

import olefile
import xlrd


CODECS = {1200: "utf-16-le", 65001: "utf-8"}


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
            "hyperlinks": [{"rows": [link.frowx, link.lrowx], "cols": [link.fcolx, link.lcolx], "type": link.type,
                            "url": link.url_or_path, "location": link.textmark} for link in sheet.hyperlink_list],
        })
    ole = olefile.OleFileIO(path)
    streams = {"/".join(entry): ole.get_size("/".join(entry)) for entry in ole.listdir()}
    meta = ole.get_metadata()
    created = meta.create_time
    # The code page property is an unsigned 16-bit number olefile reads as signed.
    codepage = meta.codepage & 0xFFFF if meta.codepage is not None else None
    doc_codepage = meta.codepage_doc & 0xFFFF if meta.codepage_doc is not None else None
    properties = {}
    for name, page in [(name, codepage) for name in olefile.OleMetadata.SUMMARY_ATTRIBS] + \
                      [(name, doc_codepage) for name in olefile.OleMetadata.DOCSUM_ATTRIBS]:
        value = getattr(meta, name)
        if isinstance(value, bytes):
            # 8-bit strings are in the set's declared code page, as every reader takes them.
            properties[name] = value.decode(CODECS.get(page, "cp%s" % page), errors="replace")
        elif isinstance(value, str):
            properties[name] = value
    ole.close()
    print(json.dumps({
        "log": log.getvalue(),
        "sheets": sheets,
        "streams": streams,
        "properties": properties,
        "codepage": codepage,
        "docCodepage": doc_codepage,
        "created": created.strftime("%Y-%m-%dT%H:%M:%S") if created else None,
    }))


if __name__ == "__main__":
    main(sys.argv[1])
