/*
 * Keeps a compiled template's components together with its content type, which is fixed at
 * construction.
 */
#pragma once

#include <vector>

#include "reports/mustache/MustacheContentType.h"
#include "reports/mustache/MustacheTemplateComponent.h"

// What a compilation yields: the top-level components and the template's content type.
class MustacheAST {
public:
    MustacheAST(std::vector<MustacheComponentPtr> templateComponents, MustacheContentType contentType)
        : templateComponents_(std::move(templateComponents)), contentType_(contentType) {}

    const std::vector<MustacheComponentPtr>& templateComponents() const { return templateComponents_; }
    // Gives access to the owned list itself, so changes made through it alter this AST, and the
    // reference must not outlive it.
    std::vector<MustacheComponentPtr>& templateComponents() { return templateComponents_; }
    MustacheContentType contentType() const { return contentType_; }

private:
    std::vector<MustacheComponentPtr> templateComponents_;
    MustacheContentType contentType_;
};
