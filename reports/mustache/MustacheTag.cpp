/*
 * Renders one tag by evaluating its expression against the context and appending the result to the
 * caller's buffer. Plain values that no delegate watches take short paths; other values go through
 * Mustache::renderObject, with the delegates called before and after it. Section content comes
 * from appendContent and renderContentWithContext, which answer an empty string unless a subclass
 * overrides them. Overridable sections also work out which tag takes the place of a matching
 * section in a partial.
 */
#include "reports/mustache/MustacheTag.h"

#include <vector>

#include "platform/foundation/NSException.h"
#include "reports/mustache/Mustache.h"
#include "reports/mustache/MustacheContext.h"
#include "reports/mustache/MustacheError.h"
#include "reports/mustache/MustacheRenderingDepth.h"
#include "reports/mustache/MustacheTagDelegate.h"

MustacheTag::MustacheTag(MustacheTagType type, std::weak_ptr<MustacheTemplateRepository> templateRepository,
                         MustacheExpressionPtr expression, MustacheContentType contentType)
    : type_(type), templateRepository_(std::move(templateRepository)), expression_(std::move(expression)),
      contentType_(contentType) {}

void MustacheTag::raiseIfNoContext(const std::shared_ptr<MustacheContext>& context) {
    if (!context) NSException::raise(NSInvalidArgumentException, "Invalid context:nil");
}

std::optional<std::string> MustacheTag::renderContentWithContext(const std::shared_ptr<MustacheContext>& context,
                                                                 bool* HTMLSafe, NSError* error) const {
    raiseIfNoContext(context);
    // HTMLSafe may be null, for callers such as appendContent that have no use for the answer.
    if (HTMLSafe) *HTMLSafe = contentType_ == MustacheContentTypeHTML;
    return std::string();
}

bool MustacheTag::renderContentType(MustacheContentType requiredContentType, std::string& buffer,
                                    const std::shared_ptr<MustacheContext>& context, NSError* error) const {
    // Held until the method returns, so whatever this tag renders inside itself runs while the
    // guard is alive.
    MustacheRenderingDepth depth;
    if (!depth.allowed()) {
        reportMustacheError(MustacheRenderingDepth::tooDeepError(), error);
        return false;
    }

    Value value;
    bool isProtected = false;
    if (!expression_->hasValue(&value, *context, &isProtected, error)) return false;

    // Declared at this level because renderingContext below may be a reference to it; in an inner
    // scope it would be destroyed too early.
    std::shared_ptr<MustacheContext> hiddenContext;
    if (isProtected) hiddenContext = context->contextByAddingHiddenObject(value);
    const std::shared_ptr<MustacheContext>& renderingContext = hiddenContext ? hiddenContext : context;
    // Escaping needs both an HTML destination and a tag that escapes; a text template passes its
    // own content type, so its tags append raw text.
    const bool escapes = requiredContentType == MustacheContentTypeHTML && escapesHTML();

    // The common case: a text or a number in a variable tag with nobody watching. These fast
    // paths do what the renderings attached at start do; those of texts, numbers, null and
    // dictionaries cannot be replaced, and arrays are asked.
    const bool watched = renderingContext->hasTagDelegates();
    // Booleans, arrays, dictionaries and other objects in a variable tag are not handled here and
    // fall through to renderObject.
    if (!watched && type_ == MustacheTagTypeVariable) {
        if (value.isString()) {
            if (escapes) Mustache::appendEscapedHTML(buffer, value.asString());
            else buffer += value.asString();
            return true;
        }
        // A missing value renders as nothing and counts as success, not as an error.
        if (value.isNil() || value.isNull()) return true;
        // Digits, signs and dots: nothing to escape.
        if (value.isInteger() || value.isUnsigned() || value.isDouble()) {
            buffer += value.description();
            return true;
        }
    }

    // Sections nobody watches over plain values: the content straight into the buffer. A
    // section's content is HTML-safe exactly when the template is HTML, so it is never escaped.
    if (!watched && type_ == MustacheTagTypeSection) {
        switch (value.type()) {
        case Value::Type::Array:
            // An array that does not render as a collection leaves the switch and takes the
            // general path below.
            if (!Mustache::rendersAsCollection(value)) break;
            // Each item is pushed on the same renderingContext, not on the previous item's
            // context. An empty array appends nothing and succeeds; if the third item fails, the
            // text of the first two stays in the buffer.
            for (const Value& item : value.asArray())
                if (!appendContent(buffer, renderingContext->contextByAddingObject(item), error)) return false;
            return true;
        case Value::Type::Dictionary: return appendContent(buffer, renderingContext->contextByAddingObject(value), error);
        case Value::Type::Nil:
        case Value::Type::Null: return true;
        case Value::Type::Bool:
        case Value::Type::Integer:
        case Value::Type::Unsigned:
        // Numbers and booleans act as conditions and are not pushed on the context: 0 appends
        // nothing and succeeds, 3 renders the content once.
        case Value::Type::Double: return !value.boolValue() || appendContent(buffer, renderingContext, error);
        default: break;
        }
    }

    std::vector<MustacheTagDelegate*> delegates;
    if (watched) {
        delegates = renderingContext->tagDelegateStack();
        // The delegates run from the last of the stack to the first, each receiving what the one
        // before it returned. With the stack [A, B], B sees the original value and A sees B's
        // answer, which is then rendered.
        for (auto it = delegates.rbegin(); it != delegates.rend(); ++it) value = (*it)->mustacheTagWillRenderObject(*this, value);
    }

    bool HTMLSafe = false;
    // A local error separates a failure from a rendering that is simply absent, and gives the
    // delegates something to receive even when the caller passed no error pointer.
    NSError renderingError;
    std::optional<std::string> rendering = Mustache::renderObject(value, *this, renderingContext, &HTMLSafe, &renderingError);
    // No rendering and no error means that the value renders as nothing, as
    // MustacheTagDelegatingFilter does for inverted sections; that case continues as an empty
    // text.
    if (!rendering && hasError(renderingError)) {
        reportMustacheError(renderingError, error);
        for (MustacheTagDelegate* delegate : delegates) delegate->mustacheTagDidFailRenderingObject(*this, value, renderingError);
        return false;
    }

    std::string text = rendering ? std::move(*rendering) : std::string();
    if (!text.empty() && escapes && !HTMLSafe) text = Mustache::escapeHTML(text);
    buffer += text;
    // These hooks run in stack order, after the text is in the buffer, and receive the value as
    // the delegates left it and the text as escaped.
    for (MustacheTagDelegate* delegate : delegates) delegate->mustacheTagDidRenderObject(*this, value, text);
    return true;
}

// This version goes through a complete string, so a failure leaves the buffer untouched.
bool MustacheTag::appendContent(std::string& buffer, const std::shared_ptr<MustacheContext>& context, NSError* error) const {
    std::optional<std::string> content = renderContentWithContext(context, nullptr, error);
    if (!content) return false;
    buffer += *content;
    return true;
}

// This tag is the override and `component` the section it may replace. Both must be overridable
// sections with equal expressions: {{$title}}B{{/title}} replaces {{$title}}A{{/title}} but leaves
// {{$body}} as it is.
MustacheComponentPtr MustacheTag::resolveTemplateComponent(const MustacheComponentPtr& component) const {
    if (type_ != MustacheTagTypeOverridableSection) return component;
    auto* other = dynamic_cast<MustacheTag*>(component.get());
    if (!other || other->type_ != MustacheTagTypeOverridableSection || !other->expression_->isEqual(*expression_))
        return component;
    // Taking a shared pointer to itself requires that the tag is already owned by one.
    auto self = std::static_pointer_cast<MustacheTag>(std::const_pointer_cast<Object>(shared_from_this()));
    MustacheTagPtr replacement = other->tagWithOverridingTag(self);
    return replacement ? MustacheComponentPtr(replacement) : component;
}

// Without a token only the class name is given. The template part is left out for templates
// compiled from a string, which have no ID.
std::string MustacheTag::description() const {
    const MustacheTokenPtr& token = expression_->token();
    if (!token) return "<" + className() + ">";
    std::string text = "<" + className() + " `" + std::string(token->templateSubstring()) + "` at line " +
                       std::to_string(token->line());
    if (!token->templateID().isNil()) text += " of template " + token->templateID().description();
    return text + ">";
}
