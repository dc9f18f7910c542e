/*
 * Flattens a nested structure into field and value pairs, then writes them as a query string.
 * pairsFromKeyAndValue recurses through dictionaries and arrays, extending the field name at each
 * level, and each leaf is escaped only when its pair is written out.
 */
#include "bridge/QueryStringPair.h"

#include <algorithm>
#include <cctype>

namespace {

std::string textOf(const Value& value) { return value.isString() ? value.asString() : value.description(); }

bool caseInsensitiveLess(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// Brackets stay as they are, so nested field names remain readable in the result.
bool staysUnescaped(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '*' || c == ',' || c == '[' || c == ']';
}

}  // namespace

std::string QueryStringPair::percentEscapedQueryStringWithEncoding(const std::string& text, NSStringEncoding encoding) {
    // Text the encoding cannot express is escaped from its bytes as they stand.
    const Bytes bytes = bytesFromString(text, encoding).value_or(Bytes(text.begin(), text.end()));
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (std::uint8_t c : bytes) {
        if (staysUnescaped(c)) {
            out += char(c);
        } else {
            out += '%';
            // High half first: a space, 0x20, becomes "%20".
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    return out;
}

std::string QueryStringPair::URLEncodedStringValueWithEncoding(NSStringEncoding encoding) const {
    const std::string field = percentEscapedQueryStringWithEncoding(textOf(field_), encoding);
    if (value_.isNone()) return field;
    return field + "=" + percentEscapedQueryStringWithEncoding(textOf(value_), encoding);
}

// For {c: {x: 1}} the key grows from "" to "c" to "c[x]", where 1 is the leaf. An empty dictionary
// or array gives no pair at all.
std::vector<QueryStringPair> QueryStringPair::pairsFromKeyAndValue(const std::string& key, const Value& value) {
    std::vector<QueryStringPair> pairs;
    if (value.isDictionary()) {
        std::vector<std::string> keys = value.asDictionary().keys();
        // Stable, so keys that differ only in case keep the order the dictionary gave them.
        std::stable_sort(keys.begin(), keys.end(), caseInsensitiveLess);
        for (const auto& nestedKey : keys) {
            const Value& nested = value.asDictionary().get(nestedKey);
            // A Nil entry is left out, whereas a null one goes on and ends as a bare field.
            if (nested.isNil()) continue;
            auto more = pairsFromKeyAndValue(key.empty() ? nestedKey : key + "[" + nestedKey + "]", nested);
            pairs.insert(pairs.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        }
    } else if (value.isArray()) {
        for (const auto& element : value.asArray()) {
            // The elements share one field name, so only their order tells them apart.
            auto more = pairsFromKeyAndValue(key + "[]", element);
            pairs.insert(pairs.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        }
    } else {
        pairs.emplace_back(Value(key), value);
    }
    return pairs;
}

std::string QueryStringPair::queryStringFromParametersWithEncoding(const Value& parameters, NSStringEncoding encoding) {
    std::string out;
    for (const auto& pair : pairsFromKeyAndValue("", parameters)) {
        if (!out.empty()) out += "&";
        out += pair.URLEncodedStringValueWithEncoding(encoding);
    }
    return out;
}
