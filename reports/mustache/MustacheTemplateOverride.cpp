/*
 * Renders a partial in a context that carries this override, so that templates below can ask it to
 * replace their sections.
 */
#include "reports/mustache/MustacheTemplateOverride.h"

#include "reports/mustache/MustacheContext.h"
#include "reports/mustache/MustacheTemplate.h"
#include "reports/mustache/MustacheTemplateReference.h"

std::shared_ptr<MustacheTemplate> MustacheTemplateOverride::partialTemplate() const {
    // A reference is unwrapped first, because the cast below would not find the template behind
    // it.
    if (auto reference = std::dynamic_pointer_cast<MustacheTemplateReference>(template_)) return reference->target();
    return std::dynamic_pointer_cast<MustacheTemplate>(template_);
}

bool MustacheTemplateOverride::renderContentType(MustacheContentType requiredContentType, std::string& buffer,
                                                 const std::shared_ptr<MustacheContext>& context, NSError* error) const {
    // The context takes a shared pointer, so this object must already be owned by one.
    auto self = std::const_pointer_cast<MustacheTemplateOverride>(shared_from_this());
    return template_->renderContentType(requiredContentType, buffer, context->contextByAddingTemplateOverride(self), error);
}

MustacheComponentPtr MustacheTemplateOverride::resolveTemplateComponent(const MustacheComponentPtr& component) const {
    MustacheComponentPtr result = component;
    // Chained, so a later component can replace what an earlier one chose.
    for (const MustacheComponentPtr& own : components_) result = own->resolveTemplateComponent(result);
    return result;
}
