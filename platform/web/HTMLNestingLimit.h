#pragma once

// Keeps pages within the nesting the layout can take. The layout engine recurses through the
// element tree and spends more than linear time on deep chains, so a page of thousands of
// nested elements (hostile or broken) would hang it or exhaust memory. A page deeper than
// the limit is parsed once here and written out again with the elements below the limit
// dropped and their content kept in the element at the limit: the text stays, the structure
// that no reader could see is gone. Tables cost the layout far more: each level of tables
// inside tables multiplies its work, so tables nested past their own, lower limit lose their
// table tags the same way (cells end with a blank, rows with a line break). Pages within the
// limits pass unchanged.

#include <string>

class HTMLNestingLimit {
public:
    // Elements nested deeper than this (counting html and body) lose their tags.
    static constexpr int kMaximumDepth = 256;
    // Tables inside tables deeper than this lose their table tags.
    static constexpr int kMaximumTableDepth = 8;

    HTMLNestingLimit() = delete;

    // The page itself when it stays within the limit, else its flattened form.
    static std::string limited(const std::string& html);

    struct Depth {
        int elements = 0;  // the deepest element (html is 1)
        int tables = 0;    // the most tables inside one another
    };
    static Depth depth(const std::string& html);
};
