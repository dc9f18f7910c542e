#include "foundation/OrderedDictionary.h"

#include "platform/foundation/NSException.h"

namespace {

std::string textOf(const Value& value, const Value& locale, std::size_t level) {
    if (value.isString()) return value.asString();
    if (auto nested = value.asObjectOf<OrderedDictionary>()) return nested->descriptionWithLocale(locale, level);
    return value.description();
}

}  // namespace

OrderedDictionary::OrderedDictionary(std::initializer_list<std::pair<std::string, Value>> entries) {
    for (const auto& [key, value] : entries) setObject(value, key);
}

void OrderedDictionary::setObject(Value value, std::string key) { entries_.set(std::move(key), std::move(value)); }

void OrderedDictionary::removeObjectForKey(std::string_view key) { entries_.remove(key); }

void OrderedDictionary::insertObject(Value value, std::string key, std::size_t index) {
    const std::size_t countWithoutKey = entries_.size() - (entries_.contains(key) ? 1 : 0);
    if (index > countWithoutKey) {
        NSException::raise(NSRangeException, "insertObject:forKey:atIndex: index " + std::to_string(index) +
                                                 " beyond bounds [0 .. " + std::to_string(countWithoutKey) + "]");
    }
    entries_.insert(index, std::move(key), std::move(value));
}

const std::string& OrderedDictionary::keyAtIndex(std::size_t index) const {
    if (index >= entries_.size()) {
        NSException::raise(NSRangeException, "keyAtIndex: index " + std::to_string(index) + " beyond bounds of " +
                                                 std::to_string(entries_.size()) + " keys");
    }
    return entries_.at(index).first;
}

std::vector<std::string> OrderedDictionary::reverseKeyEnumerator() const {
    std::vector<std::string> keys = entries_.keys();
    return {keys.rbegin(), keys.rend()};
}

std::string OrderedDictionary::descriptionWithLocale(const Value& locale, std::size_t level) const {
    const std::string indent(level * 4, ' ');
    std::string out = indent + "{\n";
    for (const auto& [key, value] : entries_) {
        out += indent + "    " + key + " = " + textOf(value, locale, level) + ";\n";
    }
    return out + indent + "}\n";
}
