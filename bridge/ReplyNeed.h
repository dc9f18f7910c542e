#pragma once

// What a screen needs of a call's reply before it builds anything on it, stated where the call
// is made. Success says only that the bridge did not refuse: a text, a list or a table has
// arrived when the reply holds it. The bridge caller checks the need as the reply arrives,
// before the screen or its handler hear of it: a reply with Success that lacks what is needed
// is told once in words, as a refusal is, and reaches them as the refusal it is (no Success,
// those words as its message), so that a screen offers nothing built on it. What was needed is
// then read through ReplyContent.h, the same reading the check made.
//
// The words are the call's own when it gives them (a key of the strings table), else a sentence
// naming the method and what its answer lacks.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class SingleResponse;

class ReplyNeed {
public:
    // Success alone: a change the bridge made (what it said is read with replySentence), or a
    // reply the screen shows as it is (a statement's result).
    static ReplyNeed nothing();
    // The first value a text; an empty text too (an empty file).
    static ReplyNeed text(std::string missing = {});
    // The first `count` values texts, each read by its place.
    static ReplyNeed texts(std::size_t count, std::string missing = {});
    // The first value a text with something in it: a token.
    static ReplyNeed token(std::string missing);
    // A list: at least one value that is a text; values of other kinds are passed over.
    static ReplyNeed list(std::string missing = {});
    // A matrix reply's first table with named columns, these among them. Its rows may be none:
    // an empty list is a list.
    static ReplyNeed table(std::vector<std::string> columns = {}, std::string missing = {});
    // The first `count` tables, each with named columns, these among the first one's.
    static ReplyNeed tables(std::size_t count, std::vector<std::string> columns = {}, std::string missing = {});
    // A text in that column of the first table's first row (a script read from a result).
    static ReplyNeed cellText(std::string column, std::string missing = {});

    // The words telling what the reply with Success lacks, localized; std::nullopt when it holds
    // what is needed. `method` names the call in the words made here.
    std::optional<std::string> lackIn(const SingleResponse& reply, const std::string& method) const;

private:
    enum class Kind { Nothing, Texts, Token, List, Tables, CellText };

    ReplyNeed(Kind kind, std::size_t count, std::vector<std::string> columns, std::string missing)
        : kind_(kind), count_(count), columns_(std::move(columns)), missing_(std::move(missing)) {}

    // The sentence made here for what is lacking, or the call's own words instead.
    std::string told(std::string made) const;
    std::optional<std::string> lackOfTexts(const SingleResponse& reply, const std::string& method) const;
    std::optional<std::string> lackOfTables(const SingleResponse& reply, const std::string& method) const;

    Kind kind_;
    std::size_t count_;
    std::vector<std::string> columns_;
    std::string missing_;
};
