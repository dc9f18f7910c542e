#pragma once

// Cuts a template text into tokens in one pass and hands each token, the moment it is
// complete, to its delegate, which may stop the pass. Whitespace is never removed: every
// character outside tags belongs to a text token.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"
#include "reports/mustache/MustacheToken.h"

class MustacheConfiguration;
class MustacheParser;

class MustacheParserDelegate {
public:
    virtual ~MustacheParserDelegate() = default;
    // False stops the pass.
    virtual bool parserShouldContinueAfterParsingToken(MustacheParser& parser, const MustacheTokenPtr& token) { return true; }
    // The one error of a failed pass.
    virtual void parserDidFailWithError(MustacheParser& parser, const NSError& error) {}
};

class MustacheParser {
public:
    explicit MustacheParser(const MustacheConfiguration& configuration);

    const std::string& tagStartDelimiter() const { return tagStartDelimiter_; }
    const std::string& tagEndDelimiter() const { return tagEndDelimiter_; }
    MustacheParserDelegate* delegate() const { return delegate_; }
    void setDelegate(MustacheParserDelegate* delegate) { delegate_ = delegate; }
    std::set<std::string>& pragmas() { return pragmas_; }

    // One pass. An absent text fails with "Nil template string can not be parsed." (code 1).
    void parseTemplateString(const std::optional<std::string>& templateString, const Value& templateID);
    void parseTemplateString(std::shared_ptr<const std::string> templateString, const Value& templateID);

    bool shouldContinueAfterParsingToken(const MustacheTokenPtr& token);
    // "Parse error at line <line> of template <id>: <description>" (without "of template <id>"
    // for an absent ID), code 0, given to the delegate.
    void failWithParseErrorAtLine(std::uint64_t line, const std::string& description, const Value& templateID);

    // The name of a partial tag, trimmed; "Missing template name" (*empty set) or "Invalid
    // template name" (blank inside) otherwise.
    static std::optional<std::string> parseTemplateName(std::string_view tagContent, bool* empty, NSError* error);
    // The pragma, trimmed; std::nullopt when nothing is left.
    static std::optional<std::string> parsePragma(std::string_view tagContent);

private:
    std::string tagStartDelimiter_;
    std::string tagEndDelimiter_;
    MustacheParserDelegate* delegate_ = nullptr;
    std::set<std::string> pragmas_;
};
