#include "bridge/ReplyNeed.h"

#include <cstdint>

#include "bridge/ReplyContent.h"
#include "foundation/LocalizedStrings.h"

namespace {

using Words = LocalizedStrings;

std::string answerTo(const char* format, const std::string& method) { return Words::getMessageWithFormat(format, {Value(method)}); }

// Called only with fewer than expected: one expected means none came.
std::string shortOf(const std::string& method, std::size_t holds, std::size_t expected, const char* one, const char* many) {
    if (expected == 1) return answerTo(one, method);
    return Words::getMessageWithFormat(many, {Value(method), Value(std::uint64_t(holds)), Value(std::uint64_t(expected))});
}

bool hasNamedColumn(const ResponseTable& table) {
    for (const ResponseColumnPtr& column : table.Columns)
        if (column && column->Name) return true;
    return false;
}

}  // namespace

ReplyNeed ReplyNeed::nothing() { return ReplyNeed(Kind::Nothing, 0, {}, {}); }

ReplyNeed ReplyNeed::text(std::string missing) { return texts(1, std::move(missing)); }

ReplyNeed ReplyNeed::texts(std::size_t count, std::string missing) { return ReplyNeed(Kind::Texts, count, {}, std::move(missing)); }

ReplyNeed ReplyNeed::token(std::string missing) { return ReplyNeed(Kind::Token, 1, {}, std::move(missing)); }

ReplyNeed ReplyNeed::list(std::string missing) { return ReplyNeed(Kind::List, 1, {}, std::move(missing)); }

ReplyNeed ReplyNeed::table(std::vector<std::string> columns, std::string missing) {
    return tables(1, std::move(columns), std::move(missing));
}

ReplyNeed ReplyNeed::tables(std::size_t count, std::vector<std::string> columns, std::string missing) {
    return ReplyNeed(Kind::Tables, count, std::move(columns), std::move(missing));
}

ReplyNeed ReplyNeed::cellText(std::string column, std::string missing) {
    return ReplyNeed(Kind::CellText, 1, {std::move(column)}, std::move(missing));
}

std::string ReplyNeed::told(std::string made) const {
    return missing_.empty() ? std::move(made) : Words::getLocalizedString(missing_);
}

std::optional<std::string> ReplyNeed::lackIn(const SingleResponse& reply, const std::string& method) const {
    switch (kind_) {
    case Kind::Nothing: return std::nullopt;
    case Kind::Texts:
    case Kind::Token: return lackOfTexts(reply, method);
    case Kind::List:
        if (!textsOf(reply).empty()) return std::nullopt;
        return told(answerTo("The answer to \"%@\" lists nothing.", method));
    case Kind::Tables:
    case Kind::CellText: return lackOfTables(reply, method);
    }
    return std::nullopt;
}

std::optional<std::string> ReplyNeed::lackOfTexts(const SingleResponse& reply, const std::string& method) const {
    if (reply.Rows.size() < count_)
        return told(shortOf(method, reply.Rows.size(), count_, "The answer to \"%@\" holds no value; one was expected.",
                            "The answer to \"%@\" holds %@ of the %@ values expected."));
    for (std::size_t at = 0; at < count_; ++at)
        if (!reply.Rows[at].isString() || (kind_ == Kind::Token && reply.Rows[at].asString().empty()))
            return told(answerTo("The answer to \"%@\" holds no text where one was expected.", method));
    return std::nullopt;
}

std::optional<std::string> ReplyNeed::lackOfTables(const SingleResponse& reply, const std::string& method) const {
    std::size_t holds = 0;
    while (holds < count_ && tableOf(reply, holds)) ++holds;
    if (holds < count_)
        return told(shortOf(method, holds, count_, "The answer to \"%@\" holds no table.",
                            "The answer to \"%@\" holds %@ of the %@ tables expected."));
    for (std::size_t at = 0; at < count_; ++at)
        if (!hasNamedColumn(*tableOf(reply, at)))
            return told(answerTo("The answer to \"%@\" holds a table without columns.", method));
    const ResponseTablePtr first = tableOf(reply, 0);
    for (const std::string& column : columns_)
        if (!first->isColumnExists(column))
            return told(Words::getMessageWithFormat("The answer to \"%@\" holds no column \"%@\".", {Value(method), Value(column)}));
    if (kind_ != Kind::CellText || cellTextOf(reply, columns_.front())) return std::nullopt;
    if (first->Rows.empty()) return told(answerTo("The answer to \"%@\" holds no row.", method));
    return told(Words::getMessageWithFormat("The answer to \"%@\" holds no text in its column \"%@\".",
                                            {Value(method), Value(columns_.front())}));
}
