#pragma once

#include <memory>

#include "reports/mustache/MustacheTemplateComponent.h"

class MustacheTemplate;

// A partial that was still being compiled when it was named: a template including itself,
// directly or through other partials. It is held weakly, so that such templates do not keep
// each other alive; their repository keeps them.
class MustacheTemplateReference : public MustacheTemplateComponent {
public:
    explicit MustacheTemplateReference(const std::shared_ptr<MustacheTemplate>& target) : target_(target) {}

    std::shared_ptr<MustacheTemplate> target() const { return target_.lock(); }

    bool renderContentType(MustacheContentType requiredContentType, std::string& buffer,
                           const std::shared_ptr<MustacheContext>& context, NSError* error) const override;
    MustacheComponentPtr resolveTemplateComponent(const MustacheComponentPtr& component) const override;

private:
    std::weak_ptr<MustacheTemplate> target_;
};
