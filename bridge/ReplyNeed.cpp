/*
 * Decides whether a reply holds what its call needs and, if not, which sentence tells the lack.
 * The static makers reduce every need to a kind, a count, the places that must be texts, column
 * names and optional words of the call's own. lackIn switches on the kind and hands over to the
 * check for values, tables or results; a list is checked on the spot. Each check stops at the
 * first lack it finds, so the order of its tests decides what the user reads.
 */
#include "bridge/ReplyNeed.h"

#include <cstdint>
#include <numeric>

#include "bridge/ReplyContent.h"
#include "foundation/LocalizedStrings.h"

namespace {

using Words = LocalizedStrings;

std::string answerTo(const char* format, const std::string& method) { return Words::getMessageWithFormat(format, {Value(method)}); }

// Called only with fewer than expected: one expected means none came.
std::string shortOf(const std::string& method, std::size_t holds, std::size_t expected, const char* one, const char* many) {
    // The numbers appear only when several were expected: 1 of 3 tables gives "holds 1 of the 3
    // tables expected", and none of 3 gives "holds 0 of the 3".
    if (expected == 1) return answerTo(one, method);
    return Words::getMessageWithFormat(many, {Value(method), Value(std::uint64_t(holds)), Value(std::uint64_t(expected))});
}

// Builds the places 0 to count - 1: a count of 3 gives {0, 1, 2}, and 0 gives an empty list, which
// asks for no text.
std::vector<std::size_t> firstPlaces(std::size_t count) {
    std::vector<std::size_t> places(count);
    std::iota(places.begin(), places.end(), std::size_t(0));
    return places;
}

}  // namespace

ReplyNeed ReplyNeed::nothing() { return ReplyNeed(Kind::Nothing, 0, {}, {}, {}); }

ReplyNeed ReplyNeed::text(std::string missing) { return texts(1, std::move(missing)); }

ReplyNeed ReplyNeed::texts(std::size_t count, std::string missing) { return values(count, firstPlaces(count), std::move(missing)); }

ReplyNeed ReplyNeed::values(std::size_t count, std::vector<std::size_t> textsAt, std::string missing) {
    return ReplyNeed(Kind::Values, count, std::move(textsAt), {}, std::move(missing));
}

// Place 0 must be a text as for text(), but the separate kind makes lackOfValues also refuse one
// without a visible character.
ReplyNeed ReplyNeed::token(std::string missing) { return ReplyNeed(Kind::Token, 1, {0}, {}, std::move(missing)); }

ReplyNeed ReplyNeed::list(std::string missing) { return ReplyNeed(Kind::List, 1, {}, {}, std::move(missing)); }

ReplyNeed ReplyNeed::table(std::vector<std::string> columns, std::string missing) {
    return tables(1, std::move(columns), std::move(missing));
}

// The count of 1 matters once a table is there: lackOfTables then checks the first table just as
// it does for table().
ReplyNeed ReplyNeed::tableIfAny(std::vector<std::string> columns, std::string missing) {
    return ReplyNeed(Kind::TableIfAny, 1, {}, std::move(columns), std::move(missing));
}

ReplyNeed ReplyNeed::tables(std::size_t count, std::vector<std::string> columns, std::string missing) {
    return ReplyNeed(Kind::Tables, count, {}, std::move(columns), std::move(missing));
}

ReplyNeed ReplyNeed::result(std::string missing) { return ReplyNeed(Kind::Result, 0, {}, {}, std::move(missing)); }

// The column goes into columns_, so lackOfTables first checks that it exists and can then take it
// from columns_.front().
ReplyNeed ReplyNeed::cellText(std::string column, std::string missing) {
    return ReplyNeed(Kind::CellText, 1, {}, {std::move(column)}, std::move(missing));
}

// The call's own words are kept as a key and looked up here, while `made` arrives already
// formatted and is dropped when a key was given.
std::string ReplyNeed::told(std::string made) const {
    return missing_.empty() ? std::move(made) : Words::getLocalizedString(missing_);
}

std::optional<std::string> ReplyNeed::lackIn(const SingleResponse& reply, const std::string& method) const {
    switch (kind_) {
    case Kind::Nothing: return std::nullopt;
    case Kind::Values:
    case Kind::Token: return lackOfValues(reply, method);
    case Kind::List:
        if (!listOf(reply).empty()) return std::nullopt;
        return told(answerTo("The answer to \"%@\" lists nothing.", method));
    // This test must come first: lackOfTables would count 0 of 1 tables and report a lack where
    // none is meant.
    case Kind::TableIfAny:
        if (!tableOf(reply, 0)) return std::nullopt;
        return lackOfTables(reply, method);
    case Kind::Tables:
    case Kind::CellText: return lackOfTables(reply, method);
    case Kind::Result: return lackOfResult(reply, method);
    }
    return std::nullopt;
}

std::optional<std::string> ReplyNeed::lackOfValues(const SingleResponse& reply, const std::string& method) const {
    const std::size_t held = reply.Rows.size();
    // Runs before the number of values is checked, so textAt may be asked for a place the reply
    // does not have. An empty text passes for Values and fails for Token.
    const auto isText = [&](std::size_t at) {
        const std::optional<std::string> found = textAt(reply, at);
        return found && (kind_ != Kind::Token || hasVisibleCharacter(*found));
    };
    const auto tooFew = [&] {
        return shortOf(method, held, count_, "The answer to \"%@\" holds no value; one was expected.",
                       "The answer to \"%@\" holds %@ of the %@ values expected.");
    };
    const std::string noText = answerTo("The answer to \"%@\" holds no text where one was expected.", method);
    // The call's own text first: its words name it.
    if (!textsAt_.empty() && !isText(textsAt_.front())) return told(held < count_ ? tooFew() : noText);
    // Not passed through told, because the call's own words speak of the first text, which is
    // present here. With texts(2) and a single text in the reply, the result is "holds 1 of the 2
    // values expected".
    if (held < count_) return tooFew();
    for (std::size_t at : textsAt_)
        if (!isText(at)) return noText;
    return std::nullopt;
}

std::optional<std::string> ReplyNeed::lackOfTables(const SingleResponse& reply, const std::string& method) const {
    // Counts tables from the front and stops at count_, so further tables in the reply are neither
    // counted nor checked.
    std::size_t holds = 0;
    while (holds < count_ && tableOf(reply, holds)) ++holds;
    if (holds < count_)
        return told(shortOf(method, holds, count_, "The answer to \"%@\" holds no table.",
                            "The answer to \"%@\" holds %@ of the %@ tables expected."));
    // The count above found a table at each of these places, which is why the result of tableOf is
    // dereferenced without a test.
    for (std::size_t at = 0; at < count_; ++at)
        if (!namesColumns(*tableOf(reply, at))) return told(answerTo("The answer to \"%@\" holds a table without columns.", method));
    const ResponseTablePtr first = tableOf(reply, 0);
    for (const std::string& column : columns_)
        if (!first->isColumnExists(column))
            return told(Words::getMessageWithFormat("The answer to \"%@\" holds no column \"%@\".", {Value(method), Value(column)}));
    // The column is known to exist by now, so a cell without text has two causes left: the table
    // has no row at all, or its first row holds no text there. The next test tells them apart.
    if (kind_ != Kind::CellText || cellTextOf(reply, columns_.front())) return std::nullopt;
    if (first->Rows.empty()) return told(answerTo("The answer to \"%@\" holds no row.", method));
    return told(Words::getMessageWithFormat("The answer to \"%@\" holds no text in its column \"%@\".",
                                            {Value(method), Value(columns_.front())}));
}

std::optional<std::string> ReplyNeed::lackOfResult(const SingleResponse& reply, const std::string& method) const {
    // Ends at the first place without a table, so a reply with no tables passes. A table with
    // neither rows nor columns passes too; one with two rows and no named columns does not.
    for (std::size_t at = 0; const ResponseTablePtr table = tableOf(reply, at); ++at)
        if (!table->Rows.empty() && !namesColumns(*table))
            return told(answerTo("The answer to \"%@\" holds rows without columns to read them by.", method));
    return std::nullopt;
}
