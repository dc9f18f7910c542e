#include "reports/mustache/MustacheTemplateReference.h"

#include "reports/mustache/MustacheError.h"
#include "reports/mustache/MustacheTemplate.h"

bool MustacheTemplateReference::renderContentType(MustacheContentType requiredContentType, std::string& buffer,
                                                  const std::shared_ptr<MustacheContext>& context, NSError* error) const {
    auto target = target_.lock();
    if (!target) {
        reportMustacheError(mustacheError(MustacheErrorCodeRenderingError,
                                          "A partial that includes itself outlived its template repository"),
                            error);
        return false;
    }
    return target->renderContentType(requiredContentType, buffer, context, error);
}

// The overrides of a template that includes itself are those it already applied: following
// the loop would never end.
MustacheComponentPtr MustacheTemplateReference::resolveTemplateComponent(const MustacheComponentPtr& component) const {
    return component;
}
