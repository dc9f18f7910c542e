/*
 * Builds a template's component tree as the parser hands over its tokens one by one. Finished
 * components go to the innermost open section, or to the top level when none is open. An opening
 * tag pushes an entry on the section stack; its closing tag builds the component, pops the entry
 * and appends the result one level out. An error drops everything gathered and refuses the tokens
 * that follow. The repository must be set before a partial is looked up, and ASTReturningError is
 * called last because it moves the tree out.
 */
#include "reports/mustache/MustacheCompiler.h"

#include "platform/foundation/NSException.h"
#include "reports/mustache/MustacheConfiguration.h"
#include "reports/mustache/MustacheError.h"
#include "reports/mustache/MustacheExpressionParser.h"
#include "reports/mustache/MustacheSectionTag.h"
#include "reports/mustache/MustacheTemplate.h"
#include "reports/mustache/MustacheTemplateOverride.h"
#include "reports/mustache/MustacheTemplateReference.h"
#include "reports/mustache/MustacheTemplateRepository.h"
#include "reports/mustache/MustacheTextComponent.h"
#include "reports/mustache/MustacheVariableTag.h"

MustacheCompiler::MustacheCompiler(const MustacheConfiguration& configuration)
    : contentType_(configuration.contentType()) {
    topComponents_.reserve(20);
    openSections_.reserve(20);
}

NSError MustacheCompiler::parseErrorAtToken(const MustacheToken& token, const std::string& description) {
    std::string message = "Parse error at line " + std::to_string(token.line());
    if (!token.templateID().isNil()) message += " of template " + token.templateID().description();
    return mustacheError(MustacheErrorCodeParseError, message + ": " + description);
}

// Returns false in every case, so that a caller can record an error and stop the parser in one
// return statement.
bool MustacheCompiler::fail(const MustacheToken& token, const std::string& description) {
    // The message is built before the open sections are cleared, since the token may belong to one
    // of them.
    failWithFatalError(parseErrorAtToken(token, description));
    return false;
}

void MustacheCompiler::failWithFatalError(const NSError& error) {
    if (fatalError_) return;
    fatalError_ = error;
    topComponents_.clear();
    openSections_.clear();
}

void MustacheCompiler::parserDidFailWithError(MustacheParser&, const NSError& error) { failWithFatalError(error); }

bool MustacheCompiler::parserShouldContinueAfterParsingToken(MustacheParser&, const MustacheTokenPtr& token) {
    if (fatalError_) return false;
    return compileToken(token);
}

// The reference must not be kept while a section is opened or closed, as the stack may reallocate
// or drop the entry it points into.
std::vector<MustacheComponentPtr>& MustacheCompiler::currentComponents() {
    return openSections_.empty() ? topComponents_ : openSections_.back().components;
}

bool MustacheCompiler::compileToken(const MustacheTokenPtr& token) {
    switch (token->type()) {
    case MustacheTokenTypeText:
        currentComponents().push_back(MustacheTextComponent::textComponentWithString(std::string(token->templateSubstring())));
        return true;
    case MustacheTokenTypeEscapedVariable:
    case MustacheTokenTypeUnescapedVariable: {
        NSError error;
        MustacheExpressionPtr expression = MustacheExpressionParser().parseExpression(token->tagInnerContent(), nullptr, &error);
        if (!expression) return fail(*token, error.localizedDescription());
        expression->setToken(token);
        currentComponents().push_back(MustacheVariableTag::variableTagWithTemplateRepository(
            templateRepository_, expression, contentType_, token->type() == MustacheTokenTypeEscapedVariable));
        contentTypeLocked_ = true;
        return true;
    }
    case MustacheTokenTypeSectionOpening:
    case MustacheTokenTypeInvertedSectionOpening: return compileSectionOpening(token);
    case MustacheTokenTypeOverridableSectionOpening: {
        NSError error;
        MustacheExpressionPtr expression = MustacheExpressionParser().parseExpression(token->tagInnerContent(), nullptr, &error);
        if (!expression) return fail(*token, error.localizedDescription());
        expression->setToken(token);
        return openSection(token, expression, std::string());
    }
    case MustacheTokenTypeClosing: return compileClosing(token);
    case MustacheTokenTypePartial: return compilePartial(token);
    case MustacheTokenTypeOverridablePartial: {
        NSError error;
        auto name = MustacheParser::parseTemplateName(token->tagInnerContent(), nullptr, &error);
        if (!name) return fail(*token, error.localizedDescription() + " in partial tag");
        return openSection(token, nullptr, *name);
    }
    case MustacheTokenTypePragma: return compilePragma(token);
    case MustacheTokenTypeComment:
    case MustacheTokenTypeSetDelimiter: return true;
    }
    return true;
}

// An overridable partial comes with a null expression and its name, other sections with an
// expression and an empty name. compileClosing chooses by the opening token's type which of the
// two to read.
bool MustacheCompiler::openSection(const MustacheTokenPtr& token, MustacheExpressionPtr expression, std::string partialName) {
    // Tested before the push: with 127 sections open one more is accepted, with 128 it is refused.
    if (openSections_.size() >= maximumSectionDepth)
        return fail(*token, "Sections nested more than " + std::to_string(maximumSectionDepth) + " levels deep");
    OpenSection section{token, std::move(expression), std::move(partialName), {}};
    section.components.reserve(20);
    openSections_.push_back(std::move(section));
    // Locked at the opening although the section tag is built at the closing, so that the section
    // and the tags inside it get the same content type.
    contentTypeLocked_ = true;
    return true;
}

bool MustacheCompiler::compileSectionOpening(const MustacheTokenPtr& token) {
    bool empty = false;
    NSError error;
    MustacheExpressionPtr expression = MustacheExpressionParser().parseExpression(token->tagInnerContent(), &empty, &error);

    // {{#a}}...{{^a}}...{{/a}} and {{^a}}...{{#a}}...{{/a}}: one section, two halves.
    if (!openSections_.empty()) {
        OpenSection& open = openSections_.back();
        const MustacheTokenType openType = open.openingToken->type();
        const bool opposite = (token->type() == MustacheTokenTypeInvertedSectionOpening && openType == MustacheTokenTypeSectionOpening) ||
                              (token->type() == MustacheTokenTypeSectionOpening && openType == MustacheTokenTypeInvertedSectionOpening);
        // An empty tag continues the open section as its other half; a non-empty one must carry an
        // equal expression. The open entry is a plain or inverted section here, so its expression
        // is not null.
        if (opposite && ((!expression && empty) || (expression && expression->isEqual(*open.expression)))) {
            const ByteRange opening = open.openingToken->byteRange();
            const std::size_t innerStart = opening.offset + opening.length;
            // In "{{#a}}x{{^a}}y{{/a}}" the opening tag has offset 0 and length 6 and this one
            // starts at 7, so the first half's text is at offset 6 with length 1.
            const ByteRange innerRange{innerStart, token->byteRange().offset - innerStart};
            MustacheTagPtr firstHalf = MustacheSectionTag::sectionTagWithType(
                openType == MustacheTokenTypeInvertedSectionOpening ? MustacheTagTypeInvertedSection : MustacheTagTypeSection,
                templateRepository_, open.expression, contentType_, token->templateString(), innerRange,
                std::move(open.components));
            open.components = {};
            // The entry stays on the stack and now stands for the second half, keeping the first
            // one's expression; the depth doesn't grow. The finished half goes to the list one
            // level out, because currentComponents() would still give this entry's own list.
            open.openingToken = token;
            (openSections_.size() >= 2 ? openSections_[openSections_.size() - 2].components : topComponents_)
                .push_back(std::move(firstHalf));
            return true;
        }
    }
    // Parse errors wait until here because an empty tag is valid when it switches halves.
    if (!expression) return fail(*token, error.localizedDescription());
    expression->setToken(token);
    return openSection(token, expression, std::string());
}

bool MustacheCompiler::compileClosing(const MustacheTokenPtr& token) {
    if (openSections_.empty()) return fail(*token, "Unexpected " + std::string(token->templateSubstring()) + " closing tag");
    OpenSection& open = openSections_.back();
    const MustacheTokenType openType = open.openingToken->type();
    MustacheComponentPtr component;

    if (openType == MustacheTokenTypeOverridablePartial) {
        bool empty = false;
        NSError error;
        auto name = MustacheParser::parseTemplateName(token->tagInnerContent(), &empty, &error);
        // An empty closing tag ends the block whatever its name; otherwise the name must equal the
        // opening one.
        if (!name && !empty) return fail(*token, error.localizedDescription() + " in partial closing tag");
        if (name && *name != open.partialName)
            return fail(*token, "Unexpected " + std::string(token->templateSubstring()) + " closing tag");
        NSError lookupError;
        MustacheComponentPtr partial = partialComponent(open.partialName, &lookupError);
        if (!partial) {
            // A lookup error is passed on as it is, without this tag's line.
            failWithFatalError(lookupError);
            return false;
        }
        // Content types are compared only when the partial has finished compiling; one still in
        // progress is let through.
        if (auto complete = std::dynamic_pointer_cast<MustacheTemplate>(partial);
            complete && complete->isCompiled() && complete->contentType() != contentType_)
            return fail(*open.openingToken, "HTML safety mismatch");
        component = MustacheTemplateOverride::templateOverrideWithTemplate(std::move(partial), std::move(open.components));
    } else {
        bool empty = false;
        NSError error;
        MustacheExpressionPtr expression = MustacheExpressionParser().parseExpression(token->tagInnerContent(), &empty, &error);
        if (!expression && !empty) return fail(*token, error.localizedDescription());
        if (expression && !expression->isEqual(*open.expression))
            return fail(*token, "Unexpected " + std::string(token->templateSubstring()) + " closing tag");
        // The two byte ranges can be subtracted only if they index the same string.
        if (open.openingToken->templateString() != token->templateString())
            NSException::raise(NSInternalInconsistencyException,
                               "Support for tokens coming from different strings is not implemented.");
        const MustacheTagType type = openType == MustacheTokenTypeInvertedSectionOpening      ? MustacheTagTypeInvertedSection
                                     : openType == MustacheTokenTypeOverridableSectionOpening ? MustacheTagTypeOverridableSection
                                                                                              : MustacheTagTypeSection;
        const ByteRange opening = open.openingToken->byteRange();
        const std::size_t innerStart = opening.offset + opening.length;
        // For the second half of "{{#a}}x{{^a}}y{{/a}}" the opening token is the tag at 7, so the
        // text starts at 7 + 6 = 13 and, with the closing tag at 14, has length 1.
        const ByteRange innerRange{innerStart, token->byteRange().offset - innerStart};
        component = MustacheSectionTag::sectionTagWithType(type, templateRepository_, open.expression, contentType_,
                                                           token->templateString(), innerRange, std::move(open.components));
    }
    // The pop comes first so that currentComponents() gives the surrounding list; open must not be
    // used after it.
    openSections_.pop_back();
    currentComponents().push_back(std::move(component));
    return true;
}

MustacheComponentPtr MustacheCompiler::partialComponent(const std::string& name, NSError* error) {
    // Callers must pass an error slot, as it is written without a null test.
    if (!templateRepository_) {
        *error = mustacheError(MustacheErrorCodeTemplateNotFound, "No such template: `" + name + "`");
        return nullptr;
    }
    std::shared_ptr<MustacheTemplate> partial = templateRepository_->templateNamed(name, baseTemplateID_, error);
    if (!partial) return nullptr;
    // A template still being compiled includes itself: hold it weakly.
    if (!partial->isCompiled()) return std::make_shared<MustacheTemplateReference>(partial);
    return partial;
}

bool MustacheCompiler::compilePartial(const MustacheTokenPtr& token) {
    NSError error;
    auto name = MustacheParser::parseTemplateName(token->tagInnerContent(), nullptr, &error);
    if (!name) return fail(*token, error.localizedDescription() + " in partial tag");
    NSError lookupError;
    MustacheComponentPtr partial = partialComponent(*name, &lookupError);
    if (!partial) {
        failWithFatalError(lookupError);
        return false;
    }
    currentComponents().push_back(std::move(partial));
    contentTypeLocked_ = true;
    return true;
}

bool MustacheCompiler::compilePragma(const MustacheTokenPtr& token) {
    auto pragma = MustacheParser::parsePragma(token->tagInnerContent());
    if (!pragma) return true;
    if (*pragma == "CONTENT_TYPE:TEXT") {
        if (contentTypeLocked_)
            return fail(*token, "CONTENT_TYPE:TEXT pragma tag must prepend any Mustache variable, section, or partial tag.");
        contentType_ = MustacheContentTypeText;
    } else if (*pragma == "CONTENT_TYPE:HTML") {
        if (contentTypeLocked_)
            return fail(*token, "CONTENT_TYPE:HTML pragma tag must prepend any Mustache variable, section, or partial tag.");
        contentType_ = MustacheContentTypeHTML;
    }
    return true;
}

std::optional<MustacheAST> MustacheCompiler::ASTReturningError(NSError* error) {
    if (!fatalError_ && openSections_.empty()) return MustacheAST(std::move(topComponents_), contentType_);
    // Without a fatal error at least one section is open here, so back() is valid. It is the
    // innermost one: "{{#a}}{{#b}}" is reported as an unclosed {{#b}}.
    const NSError result = fatalError_ ? *fatalError_
                                       : parseErrorAtToken(*openSections_.back().openingToken,
                                                           "Unclosed " + std::string(openSections_.back().openingToken->templateSubstring()) +
                                                               " section");
    reportMustacheError(result, error);
    return std::nullopt;
}
