#pragma once

// Text cells without characters in a .xls file, turned into blank cells before the file is
// read. The reader (FreeXL 1.0) refuses a whole workbook holding one, answering success with
// no workbook, and a report the application exports writes one for every cell that has no
// value; a blank cell shows the same.
//
// The file is a compound document: its header and allocation table locate the "Workbook"
// stream, whose BIFF8 records are walked in place; a text cell record (LABEL) whose string has
// no characters becomes a blank cell record (BLANK), keeping its length. Every offset is
// checked against the file, and a chain that loops or leaves the file ends the walk: a damaged
// file is left as it is, for the reader to refuse. A workbook stream small enough for the mini
// stream (spreadsheet programs pad theirs to stay out of it) is left as it is too.

#include <cstddef>

#include "platform/foundation/Value.h"

class XLSEmptyTextCells {
public:
    XLSEmptyTextCells() = delete;

    // Rewrites them in the file's bytes; answers how many it rewrote.
    static std::size_t rewriteAsBlank(Bytes& file);
};
