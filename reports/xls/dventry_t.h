#pragma once

// A data validation over a range of cells: what may be typed there (the option flags and up to
// two formulas), the prompt shown when a cell is chosen and the message shown when a value is
// refused. Written as one DV record; the sheet's DVAL record counts them.

#include <cstdint>
#include <optional>

#include "reports/xls/BiffTypes.h"
#include "reports/xls/formula_t.h"

class CDataStorage;
class CRecord;

// Option flags of a validation: one type, one error style and one operator, or-ed with the
// switches.
enum : std::uint32_t {
    DV_TYPE_ANY = 0x0,
    DV_TYPE_WHOLE = 0x1,
    DV_TYPE_DECIMAL = 0x2,
    DV_TYPE_LIST = 0x3,
    DV_TYPE_DATE = 0x4,
    DV_TYPE_TIME = 0x5,
    DV_TYPE_TEXT_LENGTH = 0x6,

    DV_ERROR_STOP = 0x00,
    DV_ERROR_WARNING = 0x10,
    DV_ERROR_INFO = 0x20,

    DV_EXPLICIT_LIST = 0x80,  // the first formula is a list of texts (formula_t::List)
    DV_ALLOW_BLANK = 0x100,
    DV_NO_DROP_DOWN = 0x200,
    DV_SHOW_PROMPT = 0x40000,
    DV_SHOW_ERROR = 0x80000,

    DV_OPERATOR_BETWEEN = 0x000000,
    DV_OPERATOR_NOT_BETWEEN = 0x100000,
    DV_OPERATOR_EQUAL = 0x200000,
    DV_OPERATOR_NOT_EQUAL = 0x300000,
    DV_OPERATOR_GREATER = 0x400000,
    DV_OPERATOR_LESS = 0x500000,
    DV_OPERATOR_GREATER_OR_EQUAL = 0x600000,
    DV_OPERATOR_LESS_OR_EQUAL = 0x700000,
};

struct dventry_t {
    // The longest texts spreadsheet programs keep, in 16-bit characters.
    static constexpr std::size_t MAX_TITLE_LENGTH = 32;
    static constexpr std::size_t MAX_PROMPT_TEXT_LENGTH = 255;
    static constexpr std::size_t MAX_ERROR_TEXT_LENGTH = 225;

    std::uint32_t firstRow = 0;
    std::uint32_t lastRow = 0;
    std::uint32_t firstCol = 0;
    std::uint32_t lastCol = 0;
    std::uint32_t options = 0;
    str16 promptTitle;
    str16 promptText;
    str16 errorTitle;
    str16 errorText;
    std::optional<formula_t> firstFormula;
    std::optional<formula_t> secondFormula;

    CRecord* MakeRecord(CDataStorage& storage) const;
};
