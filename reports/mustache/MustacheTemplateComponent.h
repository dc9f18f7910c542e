#pragma once

// One piece of a compiled template: text, a tag, a partial template or a partial override.

#include <memory>
#include <string>

#include "reports/mustache/MustacheContentType.h"

class MustacheContext;
class NSError;

class MustacheTemplateComponent {
public:
    virtual ~MustacheTemplateComponent() = default;

    // Appends the component's rendering to `buffer`; false with the error in `error` on failure.
    virtual bool renderContentType(MustacheContentType requiredContentType, std::string& buffer,
                                   const std::shared_ptr<MustacheContext>& context, NSError* error) const = 0;
    // The component that stands for `component` once this one's overrides apply; by default
    // `component` itself.
    virtual std::shared_ptr<MustacheTemplateComponent> resolveTemplateComponent(
        const std::shared_ptr<MustacheTemplateComponent>& component) const {
        return component;
    }
};

using MustacheComponentPtr = std::shared_ptr<MustacheTemplateComponent>;
