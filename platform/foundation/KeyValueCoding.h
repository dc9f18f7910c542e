#pragma once

// Key-value coding on any Value, as the platform's collections and objects answer it:
//   an object         its own valueForKey / setValueForKey (Object.h)
//   a dictionary      the entry under the key (Nil when absent); writing Nil removes the entry
//   an array          the key applied to every element (a nil result becomes Null)
//   Nil               Nil; writing does nothing
//   anything else     NSUnknownKeyException, as a string or number answers an unknown key

#include <string>

#include "platform/foundation/Value.h"

Value valueForKey(const Value& target, const std::string& key);
void setValueForKey(Value& target, const std::string& key, const Value& value);

// Dotted paths ("a.b.c") through objects, dictionaries and arrays.
Value valueForKeyPath(const Value& target, const std::string& keyPath);
// Dictionaries and arrays on the way are values: they are updated and written back into
// their holder, so the change is seen through `target`.
void setValueForKeyPath(Value& target, const std::string& keyPath, const Value& value);

