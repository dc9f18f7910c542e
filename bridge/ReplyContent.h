#pragma once

// What a single call's reply brought, read alike by every screen. A reply's Success says only
// that the bridge did not refuse: a text or a list has arrived when the reply holds it. A
// reply that says Success and carries nothing is a failure all the same, and the screens that
// wait for its content tell it as one.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/BridgeResponse.h"

// Whether the text shows anything: false when it holds only white space, control and format
// characters and the other code points that draw nothing (a no-break or ideographic space, a
// zero-width joiner, a filler).
bool hasVisibleCharacter(std::string_view text);

// The first value of a reply with Success when it is a text, an empty one too; std::nullopt
// for no reply, a refusal, no values, or a first value that is null, a number, a list or an
// object.
std::optional<std::string> replyText(const BridgeResponsePtr& response);
// The values of a reply with Success that are texts, in order; the others (null, numbers,
// lists, objects) are passed over. std::nullopt for no reply or a refusal.
std::optional<std::vector<std::string>> replyTexts(const BridgeResponsePtr& response);

// What a change the bridge made says: the reply's first value when it is a text with something
// to read, else "Operation Completed Successfully." (a list or an object reads no better).
std::string replySentence(const SingleResponse& reply);
std::string replySentence(const BridgeResponsePtr& response);

// The same for a screen that cannot go on without them: when a reply with Success carries no
// text, or no text at all among its values, `missing` is told in an error alert and there is
// none. A refusal or a failed call has been told already and is not told again.
std::optional<std::string> expectText(const BridgeResponsePtr& response, const std::string& missing);
std::optional<std::vector<std::string>> expectTexts(const BridgeResponsePtr& response, const std::string& missing);
