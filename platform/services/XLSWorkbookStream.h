#pragma once

// The workbook stream of a .xls file, checked and mended before FreeXL reads the file. FreeXL
// 1.0 trusts the file's lengths: a damaged allocation table or a string longer than its
// record has it read past its buffers. So the file must be a compound document whose header,
// allocation table and directory hold together and locate a "Workbook" stream of BIFF8 records
// (the format of .xls since 1997), every record inside the stream and every string of the
// records that carry one (sheet names, fonts, number formats, text cells) inside its record;
// chains that loop or leave the file fail the check. A stream small enough for the mini stream
// fails it too (spreadsheet programs, and the application's writer, pad theirs to stay out of
// it).
//
// FreeXL also refuses a whole workbook holding a text cell without characters, answering
// success with no workbook, and a report the application exports writes one for every cell
// without a value: such a record (LABEL) becomes a blank cell (BLANK) of the same length,
// which shows the same.

#include <cstddef>
#include <string>

#include "platform/foundation/Value.h"

class XLSWorkbookStream {
public:
    XLSWorkbookStream() = delete;

    // Checks the file's bytes and mends its empty text cells in place; false, with why, when
    // the check fails. `mended` counts the cells made blank.
    static bool prepare(Bytes& file, std::string* why = nullptr, std::size_t* mended = nullptr);
};
