#pragma once

// What a screen needs of a call's reply before it builds anything on it, stated where the call
// is made. Success says only that the bridge did not refuse: a text, a list or a table has
// arrived when the reply holds it. The bridge caller checks the need as the reply arrives,
// before the screen or its handler hear of it: a reply with Success that lacks what is needed
// is told once in words, as a refusal is, and reaches them as the refusal it is (no Success,
// those words as its message), so that a screen offers nothing built on it. What was needed is
// then read through ReplyContent.h, the same reading the check made. A need asks no more than
// its screen reads: what the screen can do without (a file's keywords, a second table) may be
// missing.
//
// The words are the call's own when it gives them (a key of the strings table), else a sentence
// naming the method and what its answer lacks. Where a call needs several values, its own words
// name its first text: a reply short of the others, or holding another kind where a second
// text belongs, is told in the sentence made here, which says what really is missing.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class SingleResponse;

class ReplyNeed {
public:
    // Success alone: a change the bridge made (what it said is read with replySentence), or a
    // reply the screen shows as it is.
    static ReplyNeed nothing();
    // The first value a text; an empty text too (an empty file).
    static ReplyNeed text(std::string missing = {});
    // The first `count` values texts, each read by its place.
    static ReplyNeed texts(std::size_t count, std::string missing = {});
    // The first `count` values, those at the places `textsAt` texts (an empty one too); the
    // others may be of any kind, and are read only where they are texts (a file's keywords).
    static ReplyNeed values(std::size_t count, std::vector<std::size_t> textsAt, std::string missing = {});
    // The first value a text that shows something: a token.
    static ReplyNeed token(std::string missing);
    // A list: at least one entry, a text that shows something; values of other kinds and
    // blank texts are passed over.
    static ReplyNeed list(std::string missing = {});
    // A matrix reply's first table with named columns, these among them. Its rows may be none:
    // an empty list is a list.
    static ReplyNeed table(std::vector<std::string> columns = {}, std::string missing = {});
    // The first table when the reply has one, with named columns, these among them; a reply
    // without a table is an empty list.
    static ReplyNeed tableIfAny(std::vector<std::string> columns = {}, std::string missing = {});
    // The first `count` tables, each with named columns, these among the first one's.
    static ReplyNeed tables(std::size_t count, std::vector<std::string> columns = {}, std::string missing = {});
    // A statement's result: any number of tables, none too (a statement that changed rows), but
    // every table that holds rows with named columns to read them by.
    static ReplyNeed result(std::string missing = {});
    // A text in that column of the first table's first row (a script read from a result).
    static ReplyNeed cellText(std::string column, std::string missing = {});

    // The words telling what the reply with Success lacks, localized; std::nullopt when it holds
    // what is needed. `method` names the call in the words made here.
    std::optional<std::string> lackIn(const SingleResponse& reply, const std::string& method) const;

private:
    enum class Kind { Nothing, Values, Token, List, Tables, TableIfAny, Result, CellText };

    ReplyNeed(Kind kind, std::size_t count, std::vector<std::size_t> textsAt, std::vector<std::string> columns, std::string missing)
        : kind_(kind), count_(count), textsAt_(std::move(textsAt)), columns_(std::move(columns)), missing_(std::move(missing)) {}

    // The sentence made here for what is lacking, or the call's own words instead.
    std::string told(std::string made) const;
    std::optional<std::string> lackOfValues(const SingleResponse& reply, const std::string& method) const;
    std::optional<std::string> lackOfTables(const SingleResponse& reply, const std::string& method) const;
    std::optional<std::string> lackOfResult(const SingleResponse& reply, const std::string& method) const;

    Kind kind_;
    std::size_t count_;
    // The places of the values that must be texts, the call's own text first.
    std::vector<std::size_t> textsAt_;
    std::vector<std::string> columns_;
    std::string missing_;
};
