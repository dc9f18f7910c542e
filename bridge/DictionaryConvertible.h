#pragma once

// A record that goes into a bridge call as a JSON object: a single call's parameter that is
// one of these is sent as its dictionary (a result table sent back, a module's record).

#include "platform/foundation/Value.h"

class DictionaryConvertible {
public:
    virtual ~DictionaryConvertible() = default;
    virtual Dictionary toDictionary() const = 0;
};
