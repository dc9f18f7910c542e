/*
 * Represents one variable tag of a compiled template and fixes at construction whether its value
 * is to be HTML-escaped. The rest of the tag's state goes to the base class, which is told that
 * this is a variable tag.
 */
#pragma once

#include "reports/mustache/MustacheTag.h"

// {{x}} (escapes HTML), {{{x}}} and {{&x}} (do not).
class MustacheVariableTag : public MustacheTag {
public:
    // The repository arrives as a weak pointer, so handing it over does not keep it alive.
    MustacheVariableTag(std::weak_ptr<MustacheTemplateRepository> templateRepository, MustacheExpressionPtr expression,
                        MustacheContentType contentType, bool escapesHTML)
        : MustacheTag(MustacheTagTypeVariable, std::move(templateRepository), std::move(expression), contentType),
          escapesHTML_(escapesHTML) {}

    static MustacheTagPtr variableTagWithTemplateRepository(std::weak_ptr<MustacheTemplateRepository> templateRepository,
                                                            MustacheExpressionPtr expression,
                                                            MustacheContentType contentType, bool escapesHTML) {
        return std::make_shared<MustacheVariableTag>(std::move(templateRepository), std::move(expression), contentType,
                                                     escapesHTML);
    }

    bool escapesHTML() const override { return escapesHTML_; }

private:
    bool escapesHTML_;
};
