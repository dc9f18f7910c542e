#pragma once

// Reading the workspace's bridge replies: the values of rows by column name, and the
// highlighting a source reply asks for. What a call needs of its reply is stated where it is
// made (bridge/ReplyNeed.h).

#include <cstddef>
#include <string>
#include <vector>

#include "Controller/VisualStudio/SyntaxHighlight.h"
#include "bridge/BridgeResponse.h"
#include "bridge/ResponseColumn.h"
#include "platform/foundation/Value.h"

// What the person is told of a file whose text did not arrive.
inline constexpr const char* kFileNotOpened = "The file was not opened: the bridge's answer holds no text for it.";

// The text of a value of a reply: "" for none, a number in its usual form.
std::string textOf(const Value& value);
// The text in the named column of a response row, read with the columns of its table; "" when
// the row or the column is missing.
std::string columnText(const Value& row, const std::string& column, const std::vector<ResponseColumnPtr>& columns);

// The highlighting a source reply asks for: its keywords separated by CR LF at that place, and
// its comment pattern right after them. Either may be a value of another kind, which colours
// nothing.
SyntaxHighlightPtr syntaxFromReply(const BridgeResponsePtr& response, std::size_t keywordsAt);
