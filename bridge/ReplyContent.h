#pragma once

// What a reply brought, read alike by every screen and by the check of its call's need
// (ReplyNeed.h): a screen reads here what its call needed, which the bridge caller made sure the
// reply holds before the screen heard of it. A refusal, a failed call or a reply that could not
// be read holds nothing.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/BridgeResponse.h"

// Whether the text shows anything: false when it holds only white space, control and format
// characters and the other code points that draw nothing (a no-break or ideographic space, a
// zero-width joiner, a filler).
bool hasVisibleCharacter(std::string_view text);

// ----- A reply as read -----

// The value at that place when it is a text, an empty one too; std::nullopt for none, or a
// value of another kind.
std::optional<std::string> textAt(const SingleResponse& reply, std::size_t index);
// The entries of a list, in order: the values that are texts showing something. The others
// (null, numbers, lists, objects, empty or blank texts) are passed over, so that no blank
// choice is offered.
std::vector<std::string> listOf(const SingleResponse& reply);
// Whether the table names a column: without one none of its cells can be read.
bool namesColumns(const ResponseTable& table);
// The table at that place of a matrix reply; nullptr for none (or a single reply).
ResponseTablePtr tableOf(const SingleResponse& reply, std::size_t index);
// The text in that column of the first table's first row; std::nullopt for none, or a value of
// another kind.
std::optional<std::string> cellTextOf(const SingleResponse& reply, const std::string& column);

// ----- The outcome of a call, Success only -----

// Whether the call's reply came and says Success: then it holds what its call needed.
bool replySucceeded(const BridgeResponsePtr& response);
// The value at that place when it is a text (textAt).
std::optional<std::string> replyText(const BridgeResponsePtr& response, std::size_t index = 0);
// The entries of a list (listOf).
std::optional<std::vector<std::string>> replyList(const BridgeResponsePtr& response);
// The table at that place of a matrix reply.
ResponseTablePtr replyTable(const BridgeResponsePtr& response, std::size_t index = 0);
// The text in that column of the first table's first row.
std::optional<std::string> replyCellText(const BridgeResponsePtr& response, const std::string& column);

// What a change the bridge made says: the reply's first value when it is a text with something
// to read, else "Operation Completed Successfully." (a list or an object reads no better).
std::string replySentence(const SingleResponse& reply);
std::string replySentence(const BridgeResponsePtr& response);
