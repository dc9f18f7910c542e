/*
 * Orders two attribute values as SQLite's ORDER BY would. Each value is first ranked by storage
 * class, and only values of equal rank are compared by content, so nil comes before 7 and the
 * number 7 before the text "7".
 */
#include "platform/store/NSSortDescriptor.h"

#include <algorithm>

namespace {

// SQLite's order of storage classes: NULL, numbers, text, blob.
int rank(const Value& v) {
    if (v.isNone()) return 0;
    if (v.isNumber() || v.isDate()) return 1;
    if (v.isString()) return 2;
    return 3;
}

double number(const Value& v) { return v.isDate() ? v.asDate().secondsSince1970 : v.doubleValue(); }

}  // namespace

int NSSortDescriptor::compareValues(const Value& a, const Value& b) {
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    switch (ra) {
    case 1:
        // Integers are compared as integers, because above 2^53 a double can no longer tell
        // neighbouring values apart.
        if (a.isInteger() && b.isInteger()) return a.asInteger() < b.asInteger() ? -1 : a.asInteger() > b.asInteger();
        return number(a) < number(b) ? -1 : number(a) > number(b);
    case 2: {
        const int c = a.asString().compare(b.asString());
        return c < 0 ? -1 : c > 0;
    }
    case 3:
        if (a.isBytes() && b.isBytes()) {
            const Bytes &x = a.asBytes(), &y = b.asBytes();
            if (std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end())) return -1;
            return std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end()) ? 1 : 0;
        }
        return 0;
    default: return 0;
    }
}
