#pragma once

// A filter: a tag applies it with the call syntax, uppercase(name) or f(a, b). Any object
// derived from this class is a filter; the base class hands its argument back unchanged.
// Filters of more than one argument also answer filterByCurryingArgument.

#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

class MustacheFilter : public Object {
public:
    using Block = std::function<Value(const Value&)>;
    using VariadicBlock = std::function<Value(const std::vector<Value>&)>;

    // A filter calling `block` with its one argument. Raises NSInvalidArgumentException
    // "Can't build a filter with a nil block." without a block.
    static std::shared_ptr<MustacheFilter> filterWithBlock(Block block);
    // A filter that gathers every argument of f(a, b, c) and calls `block` once with the list.
    static std::shared_ptr<MustacheFilter> variadicFilterWithBlock(VariadicBlock block);

    virtual Value transformedValue(const Value& value) const { return value; }
    // A filter that remembers `argument`; nullptr when this filter takes one argument only.
    virtual std::shared_ptr<MustacheFilter> filterByCurryingArgument(const Value& argument) const { return nullptr; }
};
