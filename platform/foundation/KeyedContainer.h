#pragma once

// An object read by key the way a dictionary is, through the platform's keyed subscript
// (container[key]): the keyed containers other than the plain Dictionary value. What a missing
// key answers is the container's to say; a dictionary answers Nil.

#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

class KeyedContainer : public Object {
public:
    virtual Value objectForKeyedSubscript(const std::string& key) const = 0;
};
