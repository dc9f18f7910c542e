#pragma once

// Shared vocabulary of the spreadsheet writer: its string type, result codes, limits, record
// types and the small plain entries the global records keep.

#include <cstdint>
#include <string>

// Text of cells, sheet names and formats: 16-bit code units (UTF-16).
using str16 = std::u16string;

// Results of the writer's operations.
enum : std::int32_t {
    NO_ERRORS = 0,
    ERR_FILE = -1,          // the file could not be opened or a write of stream data failed
    ERR_NO_BUFFER = -2,     // a positioned write found no buffer
    ERR_BAD_POSITION = -3,  // a positioned write beyond the data size
    ERR_NO_MEMORY = -4,     // allocating or growing a buffer failed
    ERR_GENERAL = -100,     // any other failure; a workbook without sheets
    ERR_INCONSISTENT = -101,  // a consistency check of the writer failed; nothing was written
    ERR_OUT_OF_RANGE = -102,  // a cell or entry lay outside the rows and columns a sheet holds
    ERR_REFUSED = -103,       // a hyperlink or validation held more than the format keeps
};

// A record holds at most this many data bytes; longer ones go on in CONTINUE records.
inline constexpr std::uint32_t MAX_RECORD_DATA_SIZE = 8224;
inline constexpr std::uint32_t RECORD_HEADER_SIZE = 4;
// Bytes a store keeps inline before it moves to a heap buffer.
inline constexpr std::uint32_t FIXEDWIDTH_STORAGEUNIT_SIZE = 18;
inline constexpr std::int32_t INVALID_STORE_INDEX = INT32_MIN;

// A sheet holds rows 0 to 65535 and columns 0 to 255.
inline constexpr std::uint32_t SHEET_ROW_COUNT = 65536;
inline constexpr std::uint32_t SHEET_COLUMN_COUNT = 256;
// The longest text a cell keeps, in 16-bit characters.
inline constexpr std::size_t MAX_CELL_TEXT_LENGTH = 32767;
// Texts of this many characters or more go into the shared-string table.
inline constexpr std::size_t SHARED_LABEL_LENGTH = 256;

// Backpatching levels: which flushes may delete a handed-over unit.
inline constexpr std::uint16_t LEVEL_DBCELL = 1;
inline constexpr std::uint16_t LEVEL_INDEX = 2;
inline constexpr std::uint16_t LEVEL_BOUNDSHEET = 3;

enum RecordType : std::uint16_t {
    RECTYPE_EOF = 0x000A,
    RECTYPE_EXTERNSHEET = 0x0017,
    RECTYPE_DATEMODE = 0x0022,
    RECTYPE_FONT = 0x0031,
    RECTYPE_CONTINUE = 0x003C,
    RECTYPE_WINDOW1 = 0x003D,
    RECTYPE_CODEPAGE = 0x0042,
    RECTYPE_DEFCOLWIDTH = 0x0055,
    RECTYPE_COLINFO = 0x007D,
    RECTYPE_BOUNDSHEET = 0x0085,
    RECTYPE_PALETTE = 0x0092,
    RECTYPE_DBCELL = 0x00D7,
    RECTYPE_XF = 0x00E0,
    RECTYPE_MERGEDCELLS = 0x00E5,
    RECTYPE_SST = 0x00FC,
    RECTYPE_LABELSST = 0x00FD,
    RECTYPE_SUPBOOK = 0x01AE,
    RECTYPE_DVAL = 0x01B2,
    RECTYPE_HLINK = 0x01B8,
    RECTYPE_DV = 0x01BE,
    RECTYPE_DIMENSIONS = 0x0200,
    RECTYPE_BLANK = 0x0201,
    RECTYPE_NUMBER = 0x0203,
    RECTYPE_LABEL = 0x0204,
    RECTYPE_ROW = 0x0208,
    RECTYPE_INDEX = 0x020B,
    RECTYPE_DEFAULTROWHEIGHT = 0x0225,
    RECTYPE_WINDOW2 = 0x023E,
    RECTYPE_STYLE = 0x0293,
    RECTYPE_BOF = 0x0809,
    RECTYPE_FORMAT = 0x041E,
};

class CRecord;

// The workbook window (WINDOW1).
struct windowsettings_t {
    std::uint16_t xPosition = 0;
    std::uint16_t yPosition = 0;
    std::uint16_t width = 715;
    std::uint16_t height = 484;
    std::uint16_t activeSheet = 0;
    std::uint16_t firstVisibleTab = 0;
    std::uint16_t tabBarWidth = 500;
};

// A built-in style (STYLE).
struct styleentry_t {
    std::uint16_t xfIndex = 0;
    std::uint8_t builtinStyle = 0;
    std::uint8_t level = 0xFF;
};

// One sheet as the globals list it (BOUNDSHEET).
struct sheetentry_t {
    str16 name;
    std::uint32_t streamPosition = 0;
    std::uint16_t attributes = 0;
    CRecord* boundSheet = nullptr;  // the record of the current dump, patched when the sheet is done
};
