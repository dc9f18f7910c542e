#pragma once

// The compiled form of one template and the entry point of the engine.
//
//     NSError error;
//     auto page = MustacheTemplate::templateFromString("Hello {{name}}!", &error);
//     std::optional<std::string> text = page->renderObject(Value::dictionary({{"name", "Ada"}}), &error);
//
// Rendering pushes the object on the template's base context (by default the standard
// library) and asks each component in turn to append to one buffer.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "reports/mustache/MustacheContentType.h"
#include "reports/mustache/MustacheRendering.h"
#include "reports/mustache/MustacheTemplateComponent.h"

class MustacheContext;
class MustacheTemplateRepository;
class NSBundle;
class NSError;

class MustacheTemplate : public Object, public MustacheRendering, public MustacheTemplateComponent {
public:
    MustacheTemplate();

    // ----- Making templates -----
    // Compiled from text; partials are resources of the main bundle. An absent text fails
    // with "Nil template string can not be parsed." (code 1).
    static std::shared_ptr<MustacheTemplate> templateFromString(const std::optional<std::string>& templateString,
                                                                NSError* error);
    // The bundle resource "<name>.mustache" (the main bundle when none is given).
    static std::shared_ptr<MustacheTemplate> templateFromResource(const std::string& name, const NSBundle* bundle,
                                                                  NSError* error);
    // A file; partials are files of the same folder with the same extension.
    static std::shared_ptr<MustacheTemplate> templateFromContentsOfFile(const std::string& path, NSError* error);
    // A file URL ("file:///t/page.mustache").
    static std::shared_ptr<MustacheTemplate> templateFromContentsOfURL(const std::string& url, NSError* error);
    static std::optional<std::string> renderObject(const Value& object, const std::optional<std::string>& templateString,
                                                   NSError* error);
    static std::optional<std::string> renderObject(const Value& object, const std::string& resourceName,
                                                   const NSBundle* bundle, NSError* error);

    // ----- Rendering -----
    std::optional<std::string> renderObject(const Value& object, NSError* error) const;
    // The objects pushed in order: the last one is searched first.
    std::optional<std::string> renderObjectsFromArray(const std::vector<Value>& objects, NSError* error) const;
    // *HTMLSafe becomes true exactly when the template is HTML.
    std::optional<std::string> renderContentWithContext(const std::shared_ptr<MustacheContext>& context, bool* HTMLSafe,
                                                        NSError* error) const;

    std::optional<std::string> renderForMustacheTag(const MustacheTag& tag, const std::shared_ptr<MustacheContext>& context,
                                                    bool* HTMLSafe, NSError* error) const override;
    // Raises NSInvalidArgumentException "Invalid context:nil" without a context.
    bool renderContentType(MustacheContentType requiredContentType, std::string& buffer,
                           const std::shared_ptr<MustacheContext>& context, NSError* error) const override;
    MustacheComponentPtr resolveTemplateComponent(const MustacheComponentPtr& component) const override;

    // ----- Properties -----
    // Empty until the repository has filled the template (while it is being compiled).
    const std::vector<MustacheComponentPtr>& components() const { return components_; }
    bool isCompiled() const { return compiled_; }
    MustacheContentType contentType() const { return contentType_; }
    const std::shared_ptr<MustacheContext>& baseContext() const { return baseContext_; }
    // Raises NSInvalidArgumentException "Invalid baseContext:nil" without a context.
    void setBaseContext(std::shared_ptr<MustacheContext> context);
    void extendBaseContextWithObject(const Value& object);
    void extendBaseContextWithProtectedObject(const Value& object);
    void extendBaseContextWithTagDelegate(const Value& tagDelegate);

private:
    friend class MustacheTemplateRepository;
    void fill(std::vector<MustacheComponentPtr> components, MustacheContentType contentType,
              std::shared_ptr<MustacheContext> baseContext);

    std::vector<MustacheComponentPtr> components_;
    bool compiled_ = false;
    MustacheContentType contentType_ = MustacheContentTypeHTML;
    std::shared_ptr<MustacheContext> baseContext_;
    // Kept for templates made from a string, whose partials live in that repository.
    std::shared_ptr<MustacheTemplateRepository> repository_;
};
