#pragma once

// Reading the workspace's bridge replies. Single calls answer their values by position and
// list screens their rows by column name; a reply with fewer values than a step reads, or a
// row without a column, must not be taken for a complete one.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Controller/VisualStudio/SyntaxHighlight.h"
#include "bridge/BridgeResponse.h"
#include "bridge/ResponseColumn.h"
#include "platform/foundation/Value.h"

// The values of a single call's reply when there are at least `expected` of them. Otherwise
// the user is told "The answer to "<method>" holds <n> values; <expected> were expected." and
// there are none to read. A reply that failed (already told) has none either.
std::optional<Array> expectRows(const BridgeResponsePtr& response, const std::string& method, std::size_t expected);
// The same test for the tables of a matrix reply.
bool expectTables(const MatrixResponsePtr& reply, const std::string& method, std::size_t expected);

// The text of a value of a reply: "" for none, a number in its usual form.
std::string textOf(const Value& value);
// The text in the named column of a response row, read with the columns of its table; "" when
// the row or the column is missing.
std::string columnText(const Value& row, const std::string& column, const std::vector<ResponseColumnPtr>& columns);

// The highlighting a source reply asks for: its keywords separated by CR LF, and its comment
// pattern.
SyntaxHighlightPtr syntaxFromReply(const std::string& keywords, const std::string& comments);
