/*
 * Wraps plain functions as filters. The one-argument kind passes its value straight to the block;
 * the variadic kind gathers arguments first. Each curried argument gives a new filter with a
 * longer list, and the last one, passed to transformedValue, triggers the call: f(a, b, c)
 * collects [a], then [a, b], and calls the block once with [a, b, c].
 */
#include "reports/mustache/MustacheFilter.h"

#include "platform/foundation/NSException.h"

namespace {

class MustacheBlockFilter : public MustacheFilter {
public:
    explicit MustacheBlockFilter(Block block) : block_(std::move(block)) {}
    Value transformedValue(const Value& value) const override { return block_(value); }

private:
    Block block_;
};

class MustacheBlockVariadicFilter : public MustacheFilter {
public:
    MustacheBlockVariadicFilter(VariadicBlock block, std::vector<Value> arguments)
        : block_(std::move(block)), arguments_(std::move(arguments)) {}

    Value transformedValue(const Value& value) const override {
        std::vector<Value> arguments = arguments_;
        // An absent argument becomes null, so it keeps its place in the list.
        arguments.push_back(value.isNil() ? Value::null() : value);
        return block_(arguments);
    }

    // Extends a copy of the list; the receiver is unchanged, so the same filter can start a fresh
    // call in another tag.
    std::shared_ptr<MustacheFilter> filterByCurryingArgument(const Value& argument) const override {
        std::vector<Value> arguments = arguments_;
        arguments.push_back(argument.isNil() ? Value::null() : argument);
        return std::make_shared<MustacheBlockVariadicFilter>(block_, std::move(arguments));
    }

private:
    VariadicBlock block_;
    std::vector<Value> arguments_;
};

}  // namespace

std::shared_ptr<MustacheFilter> MustacheFilter::filterWithBlock(Block block) {
    // Without this check an empty block would fail only later, when a tag applies the filter.
    if (!block) NSException::raise(NSInvalidArgumentException, "Can't build a filter with a nil block.");
    return std::make_shared<MustacheBlockFilter>(std::move(block));
}

std::shared_ptr<MustacheFilter> MustacheFilter::variadicFilterWithBlock(VariadicBlock block) {
    if (!block) NSException::raise(NSInvalidArgumentException, "Can't build a filter with a nil block.");
    return std::make_shared<MustacheBlockVariadicFilter>(std::move(block), std::vector<Value>{});
}
