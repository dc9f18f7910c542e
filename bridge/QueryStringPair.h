#pragma once

// One leaf of a flattened parameter structure, and the query string of a whole structure:
// nested dictionaries become field[key], arrays field[], keys sorted without regard to case.
//
//     {b: 1, A: [1, 2], c: {x: null}}  ->  "A[]=1&A[]=2&b=1&c[x]"

#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/net/NSStringEncoding.h"

class QueryStringPair {
public:
    QueryStringPair(Value field, Value value) : field_(std::move(field)), value_(std::move(value)) {}

    const Value& field() const { return field_; }
    const Value& value() const { return value_; }

    // "field=value" with both percent-escaped; the field alone for a null value.
    std::string URLEncodedStringValueWithEncoding(NSStringEncoding encoding) const;

    // The leaves of the structure under the key (none at the top level).
    static std::vector<QueryStringPair> pairsFromKeyAndValue(const std::string& key, const Value& value);
    // The structure's query string, pairs joined with "&".
    static std::string queryStringFromParametersWithEncoding(const Value& parameters, NSStringEncoding encoding);
    // Percent escapes for a query string: everything but letters, digits and "-_.*,[]".
    static std::string percentEscapedQueryStringWithEncoding(const std::string& text, NSStringEncoding encoding);

private:
    Value field_;
    Value value_;
};
