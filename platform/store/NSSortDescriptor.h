#pragma once

// One key of a fetch's order: ascending or descending by an attribute.

#include <string>

#include "platform/foundation/Value.h"

class NSSortDescriptor {
public:
    NSSortDescriptor(std::string key, bool ascending) : key_(std::move(key)), ascending_(ascending) {}

    const std::string& key() const { return key_; }
    bool ascending() const { return ascending_; }

    // Orders two attribute values as the store's ORDER BY does: nil first, then numbers by
    // value, then texts by their bytes, then data. Negative, zero or positive, before the
    // direction is applied.
    static int compareValues(const Value& a, const Value& b);
    // compareValues with this descriptor's direction.
    int compare(const Value& a, const Value& b) const { return ascending_ ? compareValues(a, b) : -compareValues(a, b); }

private:
    std::string key_;
    bool ascending_;
};
