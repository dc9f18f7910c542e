/*
 * Builds a token in one step, taking over the caller's share of the template text so that no text
 * is copied.
 */
#include "reports/mustache/MustacheToken.h"

std::shared_ptr<MustacheToken> MustacheToken::tokenWithType(MustacheTokenType type,
                                                            std::shared_ptr<const std::string> templateString,
                                                            Value templateID, std::uint64_t line, ByteRange range) {
    auto token = std::make_shared<MustacheToken>();
    token->type_ = type;
    token->templateString_ = std::move(templateString);
    token->templateID_ = std::move(templateID);
    token->line_ = line;
    token->range_ = range;
    // The inner range is still at its default here; setTagInnerByteRange fills it in afterwards.
    return token;
}
