#pragma once

// A dictionary that keeps its keys in the order they were first added: the parameter map of
// a bridge screen, whose keys in order become the positional parameters of the call.
//
// Copies share their entries until one of them changes (the screen tables hand every record a
// copy of a constant recipe). Not for sharing between threads while one of them writes.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/KeyedContainer.h"
#include "platform/foundation/Value.h"

class OrderedDictionary : public KeyedContainer {
public:
    using const_iterator = Dictionary::const_iterator;

    OrderedDictionary() = default;
    // Key and value pairs, added in order as setObject would.
    OrderedDictionary(std::initializer_list<std::pair<std::string, Value>> entries);

    // Adds a new key at the end; replacing a value keeps the key where it is.
    void setObject(Value value, std::string key);
    void removeObjectForKey(std::string_view key);
    // Moves or adds the key to `index` (at most the count once the key is taken out).
    // A larger index raises NSRangeException and leaves the dictionary unchanged.
    void insertObject(Value value, std::string key, std::size_t index);

    std::size_t count() const { return entries().size(); }
    // The value of the key, or Nil.
    const Value& objectForKey(std::string_view key) const { return entries().get(key); }
    Value objectForKeyedSubscript(const std::string& key) const override { return objectForKey(key); }
    // The key at a position; an index not below count raises NSRangeException.
    const std::string& keyAtIndex(std::size_t index) const;

    // The keys first to last, and last to first.
    std::vector<std::string> keyEnumerator() const { return entries().keys(); }
    std::vector<std::string> reverseKeyEnumerator() const;
    std::vector<std::string> allKeys() const { return entries().keys(); }

    // Entries in key order.
    const_iterator begin() const { return entries().begin(); }
    const_iterator end() const { return entries().end(); }

    // A plain dictionary holding the same entries in the same order.
    const Dictionary& dictionary() const { return entries(); }
    Dictionary copy() const { return entries(); }

    // "{", one "key = value;" line per entry, "}", each line indented by four blanks per
    // level; a nested ordered dictionary is written at the same level.
    std::string descriptionWithLocale(const Value& locale, std::size_t level) const;

    std::string className() const override { return "OrderedDictionary"; }
    std::string description() const override { return descriptionWithLocale(Value(), 0); }
    Value jsonRepresentation() const override { return Value(entries()); }

private:
    const Dictionary& entries() const;
    // The entries, made this copy's own first when another copy shares them.
    Dictionary& ownEntries();

    // nullptr while empty.
    std::shared_ptr<Dictionary> entries_;
};
