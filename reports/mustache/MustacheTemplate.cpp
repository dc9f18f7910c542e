/*
 * Creates templates through a repository and renders their components in order into one buffer.
 * The static makers choose the kind of repository and leave reading and compiling to it; the
 * repository then hands over the result through fill. The rendering methods build a context on
 * baseContext_ and all end in renderContentType, which applies partial overrides and escapes a
 * text template placed inside HTML. Extending the base context changes what later renderings of
 * the same template start from.
 */
#include "reports/mustache/MustacheTemplate.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSException.h"
#include "reports/mustache/Mustache.h"
#include "reports/mustache/MustacheConfiguration.h"
#include "reports/mustache/MustacheContext.h"
#include "reports/mustache/MustacheError.h"
#include "reports/mustache/MustacheRenderingDepth.h"
#include "reports/mustache/MustacheTemplateRepository.h"

namespace {

// "/t/page.mustache" gives "/t", "page" and "mustache"; "page" alone gives ".".
struct PathParts {
    std::string folder, name, extension;
};

// Splits at the last slash and then at the last dot of the file name, so "/t/a.b.mustache" gives
// "a.b" and "mustache". A leading dot starts no extension: ".page" is all name, with an empty
// extension. A file directly under the root has the folder "/", not an empty one.
PathParts splitPath(const std::string& path) {
    PathParts parts;
    const auto slash = path.rfind('/');
    parts.folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = file.rfind('.');
    if (dot != std::string::npos && dot != 0) {
        parts.extension = file.substr(dot + 1);
        file.resize(dot);
    }
    parts.name = std::move(file);
    return parts;
}

}  // namespace

// Starts with the default configuration's base context, so baseContext_ is set even before fill
// replaces it with the repository's own.
MustacheTemplate::MustacheTemplate() : baseContext_(MustacheConfiguration::defaultConfiguration()->baseContext()) {}

// Called on an object that may already be referenced by partials compiled meanwhile; filling it in
// place lets them see the finished components.
void MustacheTemplate::fill(std::vector<MustacheComponentPtr> components, MustacheContentType contentType,
                            std::shared_ptr<MustacheContext> baseContext) {
    components_ = std::move(components);
    contentType_ = contentType;
    baseContext_ = std::move(baseContext);
    compiled_ = true;
}

// ----- Making templates -----

std::shared_ptr<MustacheTemplate> MustacheTemplate::templateFromString(const std::optional<std::string>& templateString,
                                                                       NSError* error) {
    auto repository = MustacheTemplateRepository::templateRepositoryWithBundle(nullptr);
    auto result = repository->templateFromString(templateString, error);
    // This makes no ownership cycle, since the repository does not cache templates made from a
    // string.
    if (result) result->repository_ = repository;
    return result;
}

std::shared_ptr<MustacheTemplate> MustacheTemplate::templateFromResource(const std::string& name, const NSBundle* bundle,
                                                                         NSError* error) {
    return MustacheTemplateRepository::templateRepositoryWithBundle(bundle)->templateNamed(name, error);
}

// The folder and extension configure the repository and only the bare name is looked up:
// "/t/page.mustache" asks for "page" in "/t" with the extension "mustache".
std::shared_ptr<MustacheTemplate> MustacheTemplate::templateFromContentsOfFile(const std::string& path, NSError* error) {
    const PathParts parts = splitPath(path);
    return MustacheTemplateRepository::templateRepositoryWithDirectory(parts.folder, parts.extension)
        ->templateNamed(parts.name, error);
}

std::shared_ptr<MustacheTemplate> MustacheTemplate::templateFromContentsOfURL(const std::string& url, NSError* error) {
    const auto slash = url.rfind('/');
    const std::string base = slash == std::string::npos ? url : url.substr(0, slash);
    const PathParts parts = splitPath(slash == std::string::npos ? url : url.substr(slash));
    return MustacheTemplateRepository::templateRepositoryWithBaseURL(base, parts.extension)->templateNamed(parts.name, error);
}

// Each call makes a new repository and parses the text again. To render the same text many times,
// keep the result of templateFromString and call its renderObject.
std::optional<std::string> MustacheTemplate::renderObject(const Value& object, const std::optional<std::string>& templateString,
                                                          NSError* error) {
    auto compiled = templateFromString(templateString, error);
    if (!compiled) return std::nullopt;
    return compiled->renderObject(object, error);
}

std::optional<std::string> MustacheTemplate::renderObject(const Value& object, const std::string& resourceName,
                                                          const NSBundle* bundle, NSError* error) {
    auto compiled = templateFromResource(resourceName, bundle, error);
    if (!compiled) return std::nullopt;
    return compiled->renderObject(object, error);
}

// ----- Rendering -----

std::optional<std::string> MustacheTemplate::renderObject(const Value& object, NSError* error) const {
    return renderContentWithContext(baseContext_->contextByAddingObject(object), nullptr, error);
}

std::optional<std::string> MustacheTemplate::renderObjectsFromArray(const std::vector<Value>& objects, NSError* error) const {
    std::shared_ptr<MustacheContext> context = baseContext_;
    // Each object goes on top of the previous ones, and an empty array renders with the base
    // context alone.
    for (const Value& object : objects) context = context->contextByAddingObject(object);
    return renderContentWithContext(context, nullptr, error);
}

std::optional<std::string> MustacheTemplate::renderContentWithContext(const std::shared_ptr<MustacheContext>& context,
                                                                      bool* HTMLSafe, NSError* error) const {
    std::string buffer;
    // Passing its own content type as the required one means that the text is never escaped as a
    // whole here; callers learn from HTMLSafe whether to escape it.
    if (!renderContentType(contentType_, buffer, context, error)) return std::nullopt;
    if (HTMLSafe) *HTMLSafe = contentType_ == MustacheContentTypeHTML;
    return buffer;
}

// A template used as a value renders like a partial in the tag's context, so its own baseContext_
// plays no part.
std::optional<std::string> MustacheTemplate::renderForMustacheTag(const MustacheTag&, const std::shared_ptr<MustacheContext>& context,
                                                                  bool* HTMLSafe, NSError* error) const {
    return renderContentWithContext(context, HTMLSafe, error);
}

bool MustacheTemplate::renderContentType(MustacheContentType requiredContentType, std::string& buffer,
                                         const std::shared_ptr<MustacheContext>& context, NSError* error) const {
    if (!context) NSException::raise(NSInvalidArgumentException, "Invalid context:nil");
    MustacheRenderingDepth depth;
    if (!depth.allowed()) {
        reportMustacheError(MustacheRenderingDepth::tooDeepError(), error);
        return false;
    }
    // A text template inside an HTML one comes out escaped as a whole.
    const bool escapeWhole = requiredContentType == MustacheContentTypeHTML && contentType_ == MustacheContentTypeText;
    std::string temporary;
    // Collecting the text apart also leaves the buffer untouched when a component fails. When
    // writing straight to the buffer, the output of earlier components stays there after a
    // failure.
    std::string& target = escapeWhole ? temporary : buffer;
    // The context does not change during the loop, so one check spares every component the
    // resolving step when nothing is overridden.
    const bool overridden = context->hasTemplateOverrides();
    for (const MustacheComponentPtr& component : components_) {
        if (!overridden) {
            // Components get this template's content type, not the caller's. In a text template
            // "a<b" is therefore added raw and escaped once below; passing HTML here would escape
            // it twice.
            if (!component->renderContentType(contentType_, target, context, error)) return false;
            continue;
        }
        MustacheComponentPtr resolved = context->resolveTemplateComponent(component);
        if (!resolved->renderContentType(contentType_, target, context, error)) return false;
    }
    if (escapeWhole) Mustache::appendEscapedHTML(buffer, temporary);
    return true;
}

// Each component receives the result of the one before it, so a replacement made by one can be
// replaced again by a later one.
MustacheComponentPtr MustacheTemplate::resolveTemplateComponent(const MustacheComponentPtr& component) const {
    MustacheComponentPtr result = component;
    for (const MustacheComponentPtr& own : components_) result = own->resolveTemplateComponent(result);
    return result;
}

// ----- Base context -----

void MustacheTemplate::setBaseContext(std::shared_ptr<MustacheContext> context) {
    if (!context) NSException::raise(NSInvalidArgumentException, "Invalid baseContext:nil");
    baseContext_ = std::move(context);
}

// The new context is built on the current one, so repeated calls add up instead of replacing each
// other.
void MustacheTemplate::extendBaseContextWithObject(const Value& object) {
    setBaseContext(baseContext_->contextByAddingObject(object));
}

void MustacheTemplate::extendBaseContextWithProtectedObject(const Value& object) {
    setBaseContext(baseContext_->contextByAddingProtectedObject(object));
}

void MustacheTemplate::extendBaseContextWithTagDelegate(const Value& tagDelegate) {
    setBaseContext(baseContext_->contextByAddingTagDelegate(tagDelegate));
}
