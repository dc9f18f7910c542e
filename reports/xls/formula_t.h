#pragma once

// The parsed tokens of a formula, as a data validation keeps its conditions: a constant
// number or a text, or the list of texts a cell may take. The record holding it writes the
// size of the tokens, then the tokens.

#include <cstdint>
#include <optional>
#include <vector>

#include "reports/xls/BiffTypes.h"

class CUnit;

class formula_t {
public:
    // The most characters a text constant holds.
    static constexpr std::size_t MAX_TEXT_LENGTH = 255;

    // An integer constant.
    static formula_t Integer(std::uint16_t value);
    // A floating-point constant.
    static formula_t Number(double value);
    // A text constant; none when it is longer than MAX_TEXT_LENGTH characters.
    static std::optional<formula_t> Text(const str16& text);
    // The texts a list validation offers, in order; none when there are none, when one holds a
    // U+0000 (which separates them) or when together they pass MAX_TEXT_LENGTH characters.
    static std::optional<formula_t> List(const std::vector<str16>& items);

    // Bytes of the tokens.
    std::uint16_t GetSize() const { return static_cast<std::uint16_t>(tokens_.size()); }
    const std::vector<std::uint8_t>& Tokens() const { return tokens_; }
    int DumpTokens(CUnit& unit) const;

private:
    explicit formula_t(std::vector<std::uint8_t> tokens) : tokens_(std::move(tokens)) {}

    std::vector<std::uint8_t> tokens_;
};
