/*
 * Turns a value into the text of a tag by choosing a rendering function for the value's class.
 * renderObject sends nil to a shared nil renderer, lets MustacheRendering objects answer for
 * themselves and looks the others up in the Registry, which setupRendering must have filled first.
 * A class without a function of its own reaches renderWithRootRendering, which picks one and
 * records it for later lookups. Section content is rendered back through the tag, and an array in
 * a variable tag calls renderObject again for its items. Threads share the Registry under its
 * lock.
 */
#include "reports/mustache/Mustache.h"

#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/foundation/NSException.h"
#include "reports/mustache/MustacheBlockRenderer.h"
#include "reports/mustache/MustacheContext.h"
#include "reports/mustache/MustacheError.h"
#include "reports/mustache/MustacheKeyAccess.h"
#include "reports/mustache/MustacheNilRenderer.h"
#include "reports/mustache/MustacheRendering.h"
#include "reports/mustache/MustacheTag.h"

namespace {

using Implementation = Mustache::RenderingImplementation;

// A null result means the character needs no escaping and is kept as it is.
const char* entityFor(char c) {
    switch (c) {
    case '"': return "&quot;";
    case '&': return "&amp;";
    case '\'': return "&apos;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return nullptr;
    }
}

// ----- The platform's value classes -----

constexpr std::string_view rootClassName = "NSObject";


// Gives the next step of the lookup walk: NSNumber leads to NSValue, then NSObject, then null,
// which ends the loop in implementationForObject. Returning data() works as a C string because the
// view covers a whole literal.
const char* superclassName(std::string_view name) {
    if (name == rootClassName) return nullptr;
    if (name == "NSNumber") return "NSValue";
    return rootClassName.data();
}

// Decides which of the Registry's maps an attachment goes to: these classes are kept by name,
// since their values are not C++ objects that isInstance could test.
bool isValueClassName(std::string_view name) {
    for (std::string_view known : {"NSObject", "NSNull", "NSNumber", "NSValue", "NSString", "NSDate", "NSData", "NSArray",
                                   "NSDictionary"})
        if (name == known) return true;
    return false;
}

// The platform's fast enumeration: of the values, arrays (it has no sets); no object answers it.
bool answersFastEnumeration(const Value& object) { return object.isArray(); }

// ----- The renderings -----

std::optional<std::string> content(const MustacheTag& tag, const std::shared_ptr<MustacheContext>& context, bool* HTMLSafe,
                                   NSError* error) {
    return tag.renderContentWithContext(context, HTMLSafe, error);
}

std::optional<std::string> pushed(const Value& object, const MustacheTag& tag, const std::shared_ptr<MustacheContext>& context,
                                  bool* HTMLSafe, NSError* error) {
    // The value is added to a context derived from the caller's, so it is in reach only while this
    // content renders.
    return tag.renderContentWithContext(context->contextByAddingObject(object), HTMLSafe, error);
}

std::optional<std::string> unsafeText(std::string text, bool* HTMLSafe) {
    // False tells the caller that the text is raw and still has to be escaped; a caller that does
    // not care may pass null.
    if (HTMLSafe) *HTMLSafe = false;
    return text;
}

std::optional<std::string> renderNull(const Value&, const MustacheTag& tag, const std::shared_ptr<MustacheContext>& context,
                                      bool* HTMLSafe, NSError* error) {
    if (tag.type() == MustacheTagTypeInvertedSection) return content(tag, context, HTMLSafe, error);
    // No text and no error set means there is nothing to render. A failure also returns no text
    // but fills the error, which is how renderCollection tells the two apart.
    return std::nullopt;
}

// A true number opens its section once without being pushed.
std::optional<std::string> renderNumber(const Value& object, const MustacheTag& tag,
                                        const std::shared_ptr<MustacheContext>& context, bool* HTMLSafe, NSError* error) {
    const MustacheTagType type = tag.type();
    if (type == MustacheTagTypeVariable) return unsafeText(object.description(), HTMLSafe);
    // The content renders when exactly one of "inverted" and "true" holds. For 0, a section
    // compares false with false and renders nothing, while an inverted section compares true with
    // false and renders its content.
    if ((type == MustacheTagTypeInvertedSection) != object.boolValue()) return content(tag, context, HTMLSafe, error);
    return std::nullopt;
}

std::optional<std::string> renderString(const Value& object, const MustacheTag& tag,
                                        const std::shared_ptr<MustacheContext>& context, bool* HTMLSafe, NSError* error) {
    const MustacheTagType type = tag.type();
    if (type == MustacheTagTypeVariable) return unsafeText(object.asString(), HTMLSafe);
    if (type == MustacheTagTypeInvertedSection) {
        if (object.asString().empty()) return content(tag, context, HTMLSafe, error);
        return std::nullopt;
    }
    // Sections and overridable sections both come here, and an empty string leaves either of them
    // closed.
    if (object.asString().empty()) return std::nullopt;
    return pushed(object, tag, context, HTMLSafe, error);
}

// Dictionaries and every object that cannot be enumerated: always true.
std::optional<std::string> renderObjectValue(const Value& object, const MustacheTag& tag,
                                             const std::shared_ptr<MustacheContext>& context, bool* HTMLSafe,
                                             NSError* error) {
    const MustacheTagType type = tag.type();
    if (type == MustacheTagTypeVariable) return unsafeText(object.description(), HTMLSafe);
    // Emptiness plays no part: an empty dictionary still opens its section and never its inverted
    // one.
    if (type == MustacheTagTypeInvertedSection) return std::nullopt;
    return pushed(object, tag, context, HTMLSafe, error);
}

std::optional<std::string> renderCollection(const Value& object, const MustacheTag& tag,
                                            const std::shared_ptr<MustacheContext>& context, bool* HTMLSafe, NSError* error) {
    const Array& items = object.asArray();
    switch (tag.type()) {
    case MustacheTagTypeVariable: {
        std::string buffer;
        bool anyText = false;
        // An empty array, or one whose items all render nothing, gives an empty text marked as
        // safe.
        bool textsAreSafe = true;
        for (const Value& item : items) {
            bool itemSafe = false;
            // A fresh error for each item, so that an item rendering nothing is not mistaken for a
            // failure, and a failure is seen even if the caller passed no error to fill.
            NSError itemError;
            std::optional<std::string> rendering = Mustache::renderObject(item, tag, context, &itemSafe, &itemError);
            if (!rendering && hasError(itemError)) {
                reportMustacheError(itemError, error);
                return std::nullopt;
            }
            // Skipped before the safety check: an item without text has nothing to escape and must
            // not clash with its neighbours.
            if (!rendering || rendering->empty()) continue;
            // One flag has to describe the whole joined text, so the first item with text sets it
            // and the others must agree. The strings "a" and "b" join to "ab", marked unsafe; a
            // rendering object answering safe text between them raises.
            if (anyText && itemSafe != textsAreSafe)
                NSException::raise(MustacheRenderingException, "Inconsistant HTML escaping of items in enumeration");
            anyText = true;
            textsAreSafe = itemSafe;
            buffer += *rendering;
        }
        if (HTMLSafe) *HTMLSafe = textsAreSafe;
        return buffer;
    }
    case MustacheTagTypeSection:
    case MustacheTagTypeOverridableSection: {
        std::string buffer;
        // Each item is added to the caller's own context, so one item never sees the one before
        // it. An empty array returns an empty text here, not an absent one.
        for (const Value& item : items) {
            std::optional<std::string> rendering = pushed(item, tag, context, HTMLSafe, error);
            // One item without a rendering ends the whole section, and the text gathered so far is
            // dropped.
            if (!rendering) return std::nullopt;
            buffer += *rendering;
        }
        return buffer;
    }
    case MustacheTagTypeInvertedSection:
        if (items.empty()) return content(tag, context, HTMLSafe, error);
        return std::nullopt;
    }
    // Reached only with a tag type that none of the cases names.
    return std::nullopt;
}

// Declared ahead because the Registry falls back to it, while its definition needs the Registry.
std::optional<std::string> renderWithRootRendering(const Value& object, const MustacheTag& tag,
                                                   const std::shared_ptr<MustacheContext>& context, bool* HTMLSafe,
                                                   NSError* error);

// ----- What is attached to which class -----

class Registry {
public:
    // The first attachment to a class stays: emplace leaves an existing entry alone, and the loop
    // over object classes returns on a match.
    void attachToClass(Implementation implementation, const Class<>& forClass) {
        std::unique_lock hold(mutex_);
        if (isValueClassName(forClass.name())) {
            byValueClass_.emplace(forClass.name(), implementation);
            return;
        }
        for (const ObjectClass& entry : byObjectClass_)
            if (entry.cls == forClass) return;
        byObjectClass_.push_back({forClass, implementation});
    }

    // The root's choice for the exact class of the object, which then has a rendering of its own.
    void attachToExactClass(Implementation implementation, const Value& object) {
        std::unique_lock hold(mutex_);
        if (object.isObject()) {
            const Object& instance = *object.asObject();
            // Object itself is not recorded, so the root's rendering chooses again each time for a
            // plain instance of it.
            if (typeid(instance) != typeid(Object)) byExactObjectClass_.emplace(typeid(instance), implementation);
        } else if (const char* name = foundationClassName(object.type())) {
            // Two threads may both have missed this class under the shared lock and arrive here in
            // turn; emplace keeps whichever entry came first.
            byValueClass_.emplace(name, implementation);
        }
    }

    // The implementation of the object's class or of its nearest superclass that has one.
    Implementation implementationForObject(const Value& object) const {
        // The lock covers the lookup only, and the function pointer is returned by value.
        // Rendering has to run after its release, because nested values look up again and
        // attachToExactClass needs the lock exclusively.
        std::shared_lock hold(mutex_);
        if (!object.isObject()) {
            // An array first finds nothing under NSArray and reaches the root's rendering under
            // NSObject; once that has recorded its choice, the walk stops at NSArray.
            for (const char* name = foundationClassName(object.type()); name; name = superclassName(name))
                if (auto found = byValueClass_.find(name); found != byValueClass_.end()) return found->second;
            return &renderWithRootRendering;
        }
        const Object& instance = *object.asObject();
        // The root's recorded choice comes before the attached classes, so attaching to a
        // superclass later does not change a class that has already been decided.
        if (auto found = byExactObjectClass_.find(typeid(instance)); found != byExactObjectClass_.end()) return found->second;
        const ObjectClass* nearest = nullptr;
        // Keeps the most derived match whatever the order of attachment. With B derived from A and
        // both attached, an instance of B takes B's entry: B replaces A, but A never replaces B.
        for (const ObjectClass& entry : byObjectClass_)
            if (entry.cls.isInstance(instance) && (!nearest || entry.cls.isSubclassOfClass(nearest->cls))) nearest = &entry;
        if (nearest) return nearest->implementation;
        auto root = byValueClass_.find(std::string(rootClassName));
        return root != byValueClass_.end() ? root->second : &renderWithRootRendering;
    }

private:
    struct ObjectClass {
        Class<> cls;
        Implementation implementation;
    };

    // Every thread that renders meets here: lookups share it; start-up, registrations and the
    // root's first choice for a class take it alone.
    mutable std::shared_mutex mutex_;
    // The platform's value classes and the root, by name.
    std::unordered_map<std::string, Implementation> byValueClass_;
    // Classes of objects, as registered.
    std::vector<ObjectClass> byObjectClass_;
    // What the root's rendering chose for the exact classes of objects it met.
    std::unordered_map<std::type_index, Implementation> byExactObjectClass_;
};

// Built on first use, which the language makes safe between threads, so it does not depend on the
// order of static initialisation.
Registry& registry() {
    static Registry instance;
    return instance;
}

std::once_flag renderingSetup;

// The registry once the start-up renderings are attached.
Registry& readyRegistry() {
    Mustache::setupRendering();
    return registry();
}

const std::shared_ptr<MustacheNilRenderer>& nilRenderer() {
    static const auto instance = std::make_shared<MustacheNilRenderer>();
    return instance;
}

// The root class's rendering: decides, for a class without a rendering of its own, once.
std::optional<std::string> renderWithRootRendering(const Value& object, const MustacheTag& tag,
                                                   const std::shared_ptr<MustacheContext>& context, bool* HTMLSafe,
                                                   NSError* error) {
    const Implementation chosen = answersFastEnumeration(object) ? &renderCollection : &renderObjectValue;
    // Recorded before rendering, so nested values of the same class already find the choice.
    registry().attachToExactClass(chosen, object);
    return chosen(object, tag, context, HTMLSafe, error);
}

}  // namespace

void Mustache::setupRendering() {
    // Threads arriving during the first run wait for it to end, so none of them looks up in a
    // half-filled registry.
    std::call_once(renderingSetup, [] {
        nilRenderer();
        // Must be registry() and not readyRegistry(), which would enter this same call_once again
        // and never return.
        Registry& attachments = registry();
        attachments.attachToClass(&renderNull, Class<>::named("NSNull"));
        attachments.attachToClass(&renderNumber, Class<>::named("NSNumber"));
        attachments.attachToClass(&renderString, Class<>::named("NSString"));
        attachments.attachToClass(&renderObjectValue, Class<>::named("NSDictionary"));
        attachments.attachToClass(&renderWithRootRendering, Class<>::named(std::string(rootClassName)));
    });
}

void Mustache::registerRenderingImplementation(RenderingImplementation implementation, const Class<>& forClass) {
    if (!forClass) NSException::raise(NSInvalidArgumentException, "Invalid class:nil");
    if (!implementation) NSException::raise(NSInvalidArgumentException, "Invalid implementation:nil");
    // The start-up renderings go in first and the first attachment wins, so registering for
    // NSString, for instance, changes nothing, while NSArray is still open until its first choice
    // is recorded.
    readyRegistry().attachToClass(implementation, forClass);
}

Value Mustache::renderingObjectForObject(const Value& object) {
    if (!object.isNil()) return object;
    setupRendering();
    return Value(std::shared_ptr<Object>(nilRenderer()));
}

std::optional<std::string> Mustache::renderObject(const Value& object, const MustacheTag& tag,
                                                  const std::shared_ptr<MustacheContext>& context, bool* HTMLSafe,
                                                  NSError* error) {
    // The absent value renders through the shared nil renderer without being boxed.
    if (object.isNil()) {
        setupRendering();
        return nilRenderer()->renderForMustacheTag(tag, context, HTMLSafe, error);
    }
    // Asked before the registry, so a rendering attached to such an object's class has no effect
    // on it.
    if (object.isObject())
        if (auto* rendering = dynamic_cast<const MustacheRendering*>(object.asObject().get()))
            return rendering->renderForMustacheTag(tag, context, HTMLSafe, error);
    return readyRegistry().implementationForObject(object)(object, tag, context, HTMLSafe, error);
}

bool Mustache::rendersAsCollection(const Value& object) {
    if (object.isObject() && dynamic_cast<const MustacheRendering*>(object.asObject().get())) return false;
    Implementation implementation = readyRegistry().implementationForObject(object);
    // Without this step an array met before any other had rendered would still show the root's
    // function and compare unequal to renderCollection below.
    if (implementation == &renderWithRootRendering) {
        // The root decides for the class now, as it would when the value rendered.
        implementation = answersFastEnumeration(object) ? &renderCollection : &renderObjectValue;
        registry().attachToExactClass(implementation, object);
    }
    return implementation == &renderCollection;
}

Value Mustache::renderingObjectWithBlock(RenderingBlock block) {
    return Value(std::shared_ptr<Object>(std::make_shared<MustacheBlockRenderer>(std::move(block))));
}

// Copies unescaped stretches whole; run is where the current one starts. For x&y, the ampersand at
// index 1 appends "x" and its entity and moves run to 2, and the final append adds "y". The text
// must not point into buffer, which may reallocate as it grows.
void Mustache::appendEscapedHTML(std::string& buffer, std::string_view text) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* entity = entityFor(text[i]);
        if (!entity) continue;
        buffer.append(text.data() + run, i - run);
        buffer += entity;
        run = i + 1;
    }
    buffer.append(text.data() + run, text.size() - run);
}

std::string Mustache::escapeHTML(std::string_view text) {
    std::string result;
    // Exact when nothing needs escaping; each entity makes the result longer and may grow it.
    result.reserve(text.size());
    appendEscapedHTML(result, text);
    return result;
}

void Mustache::preventNSUndefinedKeyExceptionAttack() { MustacheKeyAccess::preventNSUndefinedKeyExceptionAttack(); }
