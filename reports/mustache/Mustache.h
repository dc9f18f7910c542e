#pragma once

// The engine's facade: what every kind of value renders as, callback renderers, HTML
// escaping, the standard library and the undefined-key guard.
//
// What a value renders as is attached to its class: a rendering implementation, which the
// class's subclasses inherit unless they have their own. At start the null, number, string and
// dictionary values get theirs, and the root class a rendering that picks one for every other
// class the first time one of its values renders: collections (arrays) render item by item,
// anything else as an object. Objects that render themselves (MustacheRendering) keep their own.
//
// What a value becomes in a tag:
//   value         {{x}}                    {{#x}} / {{$x}}                {{^x}}
//   absent        nothing                  nothing / the content          the content
//   null          nothing                  nothing                        the content
//   number        its text                 the content once when true     the content when false
//   string        itself                   the content, string pushed,    the content when empty
//                                          when not empty
//   array         the items' renderings    the content per item, pushed   the content when empty
//   dictionary,   its description          the content, pushed            nothing
//   other object
//   rendering     what it answers          what it answers                what it answers
//   object

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Class.h"
#include "platform/foundation/Value.h"

class MustacheContext;
class MustacheTag;
class MustacheRendering;
class NSError;

struct MustacheVersion {
    int major = 1;
    int minor = 0;
    int patch = 0;
};

class Mustache {
public:
    Mustache() = delete;

    using RenderingBlock = std::function<std::optional<std::string>(const MustacheTag& tag,
                                                                    const std::shared_ptr<MustacheContext>& context,
                                                                    bool* HTMLSafe, NSError* error)>;

    // What the values of one class render as for a tag; the arguments are a rendering object's.
    using RenderingImplementation = std::optional<std::string> (*)(const Value& object, const MustacheTag& tag,
                                                                   const std::shared_ptr<MustacheContext>& context,
                                                                   bool* HTMLSafe, NSError* error);

    // Attaches the start-up renderings (see above), once; everything that renders runs it first.
    static void setupRendering();
    // Attaches `implementation` to a class and so to its subclasses that have none, unless the
    // class already has one. The platform's value classes have no C++ class of their own and
    // are named: Class<>::named("NSNull"), "NSNumber", "NSValue", "NSString", "NSDate",
    // "NSData", "NSArray", "NSDictionary", and "NSObject", the root of every value. Raises
    // NSInvalidArgumentException "Invalid class:nil" or "Invalid implementation:nil".
    static void registerRenderingImplementation(RenderingImplementation implementation, const Class<>& forClass);
    // The object a value renders through: the value itself, or the one shared nil renderer for
    // an absent value.
    static Value renderingObjectForObject(const Value& object);
    // The rendering of any value for a tag: its rendering object's (see the table above).
    static std::optional<std::string> renderObject(const Value& object, const MustacheTag& tag,
                                                   const std::shared_ptr<MustacheContext>& context, bool* HTMLSafe,
                                                   NSError* error);
    // Whether the value renders item by item, as arrays do unless another rendering was attached
    // to them before one first rendered. Where its class has no rendering yet, the root's
    // choice is made here, as the value's rendering would make it.
    static bool rendersAsCollection(const Value& object);
    // A rendering object calling `block`. Raises NSInvalidArgumentException "Can't build a
    // rendering object with a nil block." without a block.
    static Value renderingObjectWithBlock(RenderingBlock block);

    // Replaces " & ' < > by their entities.
    static std::string escapeHTML(std::string_view text);
    static void appendEscapedHTML(std::string& buffer, std::string_view text);

    // The filters and escapers every template finds unless a rendered object hides them.
    static const Value& standardLibrary();
    static void preventNSUndefinedKeyExceptionAttack();
    static MustacheVersion version() { return MustacheVersion{}; }
};
