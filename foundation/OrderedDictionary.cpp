/*
 * Keeps key order by storing entries in a Dictionary that copies of the object share. Reads go
 * through entries(), and changes go through ownEntries(), which first detaches this copy from the
 * others, so a change never shows in another copy.
 */
#include "foundation/OrderedDictionary.h"

#include "platform/foundation/NSException.h"

namespace {

std::string textOf(const Value& value, const Value& locale, std::size_t level) {
    if (value.isString()) return value.asString();
    if (auto nested = value.asObjectOf<OrderedDictionary>()) return nested->descriptionWithLocale(locale, level);
    return value.description();
}

}  // namespace

const Dictionary& OrderedDictionary::entries() const {
    // Stands in while nothing has been stored, so that readers always get a valid reference.
    static const Dictionary empty;
    return entries_ ? *entries_ : empty;
}

Dictionary& OrderedDictionary::ownEntries() {
    // A use count above 1 means another copy holds the same entries. They are duplicated before
    // the write, and the old ones stay with the other holders.
    if (!entries_) entries_ = std::make_shared<Dictionary>();
    else if (entries_.use_count() > 1) entries_ = std::make_shared<Dictionary>(*entries_);
    return *entries_;
}

OrderedDictionary::OrderedDictionary(std::initializer_list<std::pair<std::string, Value>> entries) {
    // A repeated key keeps its first position and takes the later value.
    for (const auto& [key, value] : entries) setObject(value, key);
}

void OrderedDictionary::setObject(Value value, std::string key) { ownEntries().set(std::move(key), std::move(value)); }

void OrderedDictionary::removeObjectForKey(std::string_view key) {
    // Tested first so that removing an absent key doesn't duplicate shared entries.
    if (entries().contains(key)) ownEntries().remove(key);
}

void OrderedDictionary::insertObject(Value value, std::string key, std::size_t index) {
    // An existing key is taken out before it is placed again, so it doesn't count towards the
    // limit: with 3 keys, moving one allows index 0 to 2, adding a new one 0 to 3. The check comes
    // before ownEntries, so a raise changes nothing.
    const std::size_t countWithoutKey = count() - (entries().contains(key) ? 1 : 0);
    if (index > countWithoutKey) {
        NSException::raise(NSRangeException, "insertObject:forKey:atIndex: index " + std::to_string(index) +
                                                 " beyond bounds [0 .. " + std::to_string(countWithoutKey) + "]");
    }
    ownEntries().insert(index, std::move(key), std::move(value));
}

const std::string& OrderedDictionary::keyAtIndex(std::size_t index) const {
    if (index >= count()) {
        NSException::raise(NSRangeException, "keyAtIndex: index " + std::to_string(index) + " beyond bounds of " +
                                                 std::to_string(count()) + " keys");
    }
    return entries().at(index).first;
}

std::vector<std::string> OrderedDictionary::reverseKeyEnumerator() const {
    std::vector<std::string> keys = entries().keys();
    return {keys.rbegin(), keys.rend()};
}

std::string OrderedDictionary::descriptionWithLocale(const Value& locale, std::size_t level) const {
    const std::string indent(level * 4, ' ');
    std::string out = indent + "{\n";
    for (const auto& [key, value] : entries()) {
        out += indent + "    " + key + " = " + textOf(value, locale, level) + ";\n";
    }
    return out + indent + "}\n";
}
