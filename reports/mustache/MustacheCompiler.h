#pragma once

// Turns the tokens of one parse into the component tree of a template, checking each token
// against the sections still open. The first error stops the parse and is the result.

#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"
#include "reports/mustache/MustacheAST.h"
#include "reports/mustache/MustacheExpression.h"
#include "reports/mustache/MustacheParser.h"

class MustacheConfiguration;
class MustacheTemplateRepository;

class MustacheCompiler : public MustacheParserDelegate {
public:
    // Deeper nesting of sections and partial blocks is refused, so that hostile text cannot
    // exhaust the stack.
    static constexpr std::size_t maximumSectionDepth = 128;

    explicit MustacheCompiler(const MustacheConfiguration& configuration);

    const std::shared_ptr<MustacheTemplateRepository>& templateRepository() const { return templateRepository_; }
    void setTemplateRepository(std::shared_ptr<MustacheTemplateRepository> repository) {
        templateRepository_ = std::move(repository);
    }
    const Value& baseTemplateID() const { return baseTemplateID_; }
    void setBaseTemplateID(Value templateID) { baseTemplateID_ = std::move(templateID); }

    bool parserShouldContinueAfterParsingToken(MustacheParser& parser, const MustacheTokenPtr& token) override;
    void parserDidFailWithError(MustacheParser& parser, const NSError& error) override;

    // The AST, or std::nullopt with the error in the slot (logged without a slot).
    std::optional<MustacheAST> ASTReturningError(NSError* error);

    static NSError parseErrorAtToken(const MustacheToken& token, const std::string& description);

private:
    // An open section: its opening token, what it tests (an expression, or the name of an
    // overridable partial) and the components gathered so far.
    struct OpenSection {
        MustacheTokenPtr openingToken;
        MustacheExpressionPtr expression;
        std::string partialName;
        std::vector<MustacheComponentPtr> components;
    };

    bool fail(const MustacheToken& token, const std::string& description);
    void failWithFatalError(const NSError& error);
    bool compileToken(const MustacheTokenPtr& token);
    bool compileSectionOpening(const MustacheTokenPtr& token);
    bool compileClosing(const MustacheTokenPtr& token);
    bool compilePartial(const MustacheTokenPtr& token);
    bool compilePragma(const MustacheTokenPtr& token);
    bool openSection(const MustacheTokenPtr& token, MustacheExpressionPtr expression, std::string partialName);
    std::vector<MustacheComponentPtr>& currentComponents();
    MustacheComponentPtr partialComponent(const std::string& name, NSError* error);

    std::vector<MustacheComponentPtr> topComponents_;
    std::vector<OpenSection> openSections_;
    MustacheContentType contentType_;
    bool contentTypeLocked_ = false;
    std::optional<NSError> fatalError_;
    std::shared_ptr<MustacheTemplateRepository> templateRepository_;
    Value baseTemplateID_;
};
