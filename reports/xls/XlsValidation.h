#pragma once

// What a data validation checks and says, for XlsWorkSheet::validation. The options are the
// DV_ flags of dventry_t.h: one type (a list, whole numbers between two bounds, ...), one
// error style and one operator, with the switches that show the prompt and the error message.
// Texts are UTF-8; titles hold 32 characters, the prompt 255 and the error message 225.

#include <cstdint>
#include <optional>
#include <string>

#include "reports/xls/dventry_t.h"
#include "reports/xls/formula_t.h"

struct XlsValidation {
    std::uint32_t options = 0;
    std::string promptTitle;
    std::string promptText;
    std::string errorTitle;
    std::string errorText;
    // The bounds, or the list (with DV_EXPLICIT_LIST); an absent formula is the constant 0.
    std::optional<formula_t> firstFormula;
    std::optional<formula_t> secondFormula;
};
