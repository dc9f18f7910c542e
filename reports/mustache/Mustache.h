#pragma once

// The engine's facade: what every kind of value renders as, callback renderers, HTML
// escaping, the standard library and the undefined-key guard.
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

    // The rendering of any value for a tag (see the table above).
    static std::optional<std::string> renderObject(const Value& object, const MustacheTag& tag,
                                                   const std::shared_ptr<MustacheContext>& context, bool* HTMLSafe,
                                                   NSError* error);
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
