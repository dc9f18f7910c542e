#pragma once

// A tag of a compiled template: {{x}}, {{{x}}}, {{&x}} (variable tags) and {{#x}}, {{^x}},
// {{$x}} (section tags). Rendering evaluates the expression, lets the tag delegates see the
// value, hands the value its rendering and escapes the text where the template is HTML.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Object.h"
#include "reports/mustache/MustacheContentType.h"
#include "reports/mustache/MustacheExpression.h"
#include "reports/mustache/MustacheTemplateComponent.h"

class MustacheContext;
class MustacheTemplateRepository;
class NSError;

enum MustacheTagType : unsigned {
    MustacheTagTypeVariable = 2,
    MustacheTagTypeSection = 4,
    MustacheTagTypeOverridableSection = 8,
    MustacheTagTypeInvertedSection = 16,
};

class MustacheTag : public Object, public MustacheTemplateComponent {
public:
    MustacheTag(MustacheTagType type, std::weak_ptr<MustacheTemplateRepository> templateRepository,
                MustacheExpressionPtr expression, MustacheContentType contentType);

    MustacheTagType type() const { return type_; }
    const MustacheExpressionPtr& expression() const { return expression_; }
    // The repository the template came from (not owned).
    std::shared_ptr<MustacheTemplateRepository> templateRepository() const { return templateRepository_.lock(); }
    MustacheContentType contentType() const { return contentType_; }
    virtual bool escapesHTML() const { return true; }
    // The source text between a section's tags; "" for other tags.
    virtual std::string innerTemplateString() const { return std::string(); }

    // The tag's content rendered in `context` (empty for variable tags). Raises
    // NSInvalidArgumentException "Invalid context:nil" without a context.
    virtual std::optional<std::string> renderContentWithContext(const std::shared_ptr<MustacheContext>& context,
                                                                bool* HTMLSafe, NSError* error) const;

    bool renderContentType(MustacheContentType requiredContentType, std::string& buffer,
                           const std::shared_ptr<MustacheContext>& context, NSError* error) const override;
    // Appends the content to `buffer` (what renderContentWithContext answers); false on failure.
    virtual bool appendContent(std::string& buffer, const std::shared_ptr<MustacheContext>& context, NSError* error) const;
    MustacheComponentPtr resolveTemplateComponent(const MustacheComponentPtr& component) const override;
    // The tag standing for this one once `overridingTag` overrides it; nullptr for tags that
    // cannot be overridden.
    virtual std::shared_ptr<MustacheTag> tagWithOverridingTag(const std::shared_ptr<MustacheTag>& overridingTag) const {
        return nullptr;
    }

    // "<MustacheVariableTag `{{x}}` at line 3 of template T>".
    std::string description() const override;

protected:
    static void raiseIfNoContext(const std::shared_ptr<MustacheContext>& context);

private:
    MustacheTagType type_;
    std::weak_ptr<MustacheTemplateRepository> templateRepository_;
    MustacheExpressionPtr expression_;
    MustacheContentType contentType_;
};

using MustacheTagPtr = std::shared_ptr<MustacheTag>;
