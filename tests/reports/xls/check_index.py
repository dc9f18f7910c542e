"""Checks the row-block positions of every sheet of an .xls file against its records.

For each sheet the INDEX record must point at the DEFCOLWIDTH record and at every DBCELL
record, and every DBCELL must point back at the first ROW record of its block. Prints JSON:
{"sheets": [{"blocks": N, "rows": N, "problems": [...]}]}.

Usage: check_index.py FILE
"""
import json
import struct
import sys

import olefile

BOF, EOF, INDEX, CONTINUE, DEFCOLWIDTH, DBCELL, ROW = 0x0809, 0x000A, 0x020B, 0x003C, 0x0055, 0x00D7, 0x0208


def records(stream):
    at = 0
    while at + 4 <= len(stream):
        kind, length = struct.unpack_from("<HH", stream, at)
        if kind == 0:
            return
        yield at, kind, stream[at + 4:at + 4 + length]
        at += 4 + length


def main(path):
    ole = olefile.OleFileIO(path)
    stream = ole.openstream("Workbook").read()
    ole.close()
    listed = list(records(stream))
    kinds = {at: kind for at, kind, _ in listed}
    sheets = []
    i = 0
    while i < len(listed):
        at, kind, data = listed[i]
        if kind != BOF or struct.unpack_from("<H", data, 2)[0] != 0x0010:
            i += 1
            continue
        problems = []
        index = listed[i + 1][2]
        j = i + 2
        while listed[j][1] == CONTINUE:
            index += listed[j][2]
            j += 1
        defcolwidth = struct.unpack_from("<I", index, 12)[0]
        positions = [struct.unpack_from("<I", index, 16 + 4 * k)[0] for k in range((len(index) - 16) // 4)]
        if kinds.get(defcolwidth) != DEFCOLWIDTH:
            problems.append("DEFCOLWIDTH position %d holds record %r" % (defcolwidth, kinds.get(defcolwidth)))
        end = j
        while listed[end][1] != EOF:
            end += 1
        sheet_records = listed[i:end + 1]
        dbcells = [r for r in sheet_records if r[1] == DBCELL]
        rows = [r for r in sheet_records if r[1] == ROW]
        found = [r[0] for r in dbcells]
        if found != positions:
            first = next((k for k in range(min(len(found), len(positions))) if found[k] != positions[k]), None)
            if first is None:
                problems.append("INDEX lists %d blocks, the sheet has %d" % (len(positions), len(found)))
            else:
                problems.append("block %d: INDEX says %d, its DBCELL is at %d" % (first, positions[first], found[first]))
        for dat, _, ddata in dbcells:
            back = struct.unpack_from("<I", ddata, 0)[0]
            if kinds.get(dat - back) != ROW:
                problems.append("DBCELL at %d points back to %d, not a ROW" % (dat, dat - back))
                break
        sheets.append({"blocks": len(dbcells), "rows": len(rows), "problems": problems})
        i = end + 1
    print(json.dumps({"sheets": sheets}))


if __name__ == "__main__":
    main(sys.argv[1])
