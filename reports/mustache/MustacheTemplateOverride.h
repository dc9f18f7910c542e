/*
 * Pairs a partial with the components written inside its override block, adding itself to the
 * context when rendering and answering replacements when a template resolves its components.
 */
#pragma once

#include <memory>
#include <vector>

#include "reports/mustache/MustacheTemplateComponent.h"

class MustacheTemplate;

// {{<partial}}...{{/partial}}: the partial rendered with the sections written inside the
// block overriding its overridable sections.
class MustacheTemplateOverride : public MustacheTemplateComponent,
                                 public std::enable_shared_from_this<MustacheTemplateOverride> {
public:
    // `partial` is the partial template, or a MustacheTemplateReference to it.
    MustacheTemplateOverride(MustacheComponentPtr partial, std::vector<MustacheComponentPtr> components)
        : template_(std::move(partial)), components_(std::move(components)) {}
    // Makes the override owned by a shared pointer from the start, which renderContentType relies
    // on.
    static std::shared_ptr<MustacheTemplateOverride> templateOverrideWithTemplate(MustacheComponentPtr partial,
                                                                                  std::vector<MustacheComponentPtr> components) {
        return std::make_shared<MustacheTemplateOverride>(std::move(partial), std::move(components));
    }

    // Follows a MustacheTemplateReference to its target; nullptr once that target is gone.
    std::shared_ptr<MustacheTemplate> partialTemplate() const;
    const std::vector<MustacheComponentPtr>& components() const { return components_; }

    bool renderContentType(MustacheContentType requiredContentType, std::string& buffer,
                           const std::shared_ptr<MustacheContext>& context, NSError* error) const override;
    MustacheComponentPtr resolveTemplateComponent(const MustacheComponentPtr& component) const override;

private:
    // Rendering goes through this component, so a reference and a template work alike.
    MustacheComponentPtr template_;
    // Used for resolving replacements only; they are not rendered in place.
    std::vector<MustacheComponentPtr> components_;
};
