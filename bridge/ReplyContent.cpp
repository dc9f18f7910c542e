#include "bridge/ReplyContent.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"

namespace {

bool drawsNothing(UChar32 c) {
    switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return true;
    default:
        break;
    }
    return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
           u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT);
}

const SingleResponse* succeeded(const BridgeResponsePtr& response) {
    const SingleResponse* reply = response ? response->singleResponse.get() : nullptr;
    return reply && reply->Success ? reply : nullptr;
}

void tell(const std::string& missing) { MessageHelper::ShowMessage(LocalizedStrings::getLocalizedString(missing), true); }

}  // namespace

bool hasVisibleCharacter(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = std::int32_t(text.size());
    for (std::int32_t at = 0; at < length;) {
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        // A byte that is not UTF-8 shows as the replacement character.
        if (c < 0 || !drawsNothing(c)) return true;
    }
    return false;
}

std::optional<std::string> replyText(const BridgeResponsePtr& response) {
    const SingleResponse* reply = succeeded(response);
    if (!reply || reply->Rows.empty() || !reply->Rows.front().isString()) return std::nullopt;
    return reply->Rows.front().asString();
}

std::string replySentence(const SingleResponse& reply) {
    if (!reply.Rows.empty() && reply.Rows.front().isString() && hasVisibleCharacter(reply.Rows.front().asString()))
        return reply.Rows.front().asString();
    return LocalizedStrings::OperationSuccessful();
}

std::string replySentence(const BridgeResponsePtr& response) {
    const SingleResponse* reply = succeeded(response);
    return reply ? replySentence(*reply) : LocalizedStrings::OperationSuccessful();
}

std::optional<std::vector<std::string>> replyTexts(const BridgeResponsePtr& response) {
    const SingleResponse* reply = succeeded(response);
    if (!reply) return std::nullopt;
    std::vector<std::string> texts;
    for (const Value& value : reply->Rows)
        if (value.isString()) texts.push_back(value.asString());
    return texts;
}

std::optional<std::string> expectText(const BridgeResponsePtr& response, const std::string& missing) {
    std::optional<std::string> text = replyText(response);
    if (!text && succeeded(response)) tell(missing);
    return text;
}

std::optional<std::vector<std::string>> expectTexts(const BridgeResponsePtr& response, const std::string& missing) {
    std::optional<std::vector<std::string>> texts = replyTexts(response);
    if (texts && !texts->empty()) return texts;
    if (texts) tell(missing);
    return std::nullopt;
}
