#pragma once

// Substring tests of predicates ("contains", with [c] and [d]). SQLite's own LIKE folds ASCII
// only; these fold the whole of Unicode through ICU: canonical decomposition, then diacritics
// (non-spacing marks) removed for [d], then case folding for [c].

#include <string>
#include <string_view>

struct TextComparison {
    bool caseInsensitive = false;
    bool diacriticInsensitive = false;
};

// [cd]: how lists search and sort what a person types or reads.
inline constexpr TextComparison caseAndDiacriticInsensitive{.caseInsensitive = true, .diacriticInsensitive = true};

// The text as the comparison sees it, in UTF-16.
std::u16string foldForComparison(std::string_view text, TextComparison comparison);

// True when `needle`, already folded with the same comparison, occurs in `text`. An empty
// needle is found nowhere, as the platform's string search answers.
bool containsFolded(std::string_view text, const std::u16string& foldedNeedle, TextComparison comparison);
bool containsText(std::string_view text, std::string_view needle, TextComparison comparison);
