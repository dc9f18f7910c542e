#pragma once

// Records to and from JSON through their declared properties (NSDictionary+RunTime.h).

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/NSDictionary+RunTime.h"
#include "platform/foundation/Class.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

class JSONConverter {
public:
    // Indented JSON of a dictionary itself, or of an object's own non-nil properties
    // (dictionaryFromClass). std::nullopt when it cannot be written: a value JSON cannot hold,
    // or something that is neither a dictionary nor an object; `errorText` then says why.
    static std::optional<std::string> ToJSON(const Value& object, std::string* errorText = nullptr);

    // The parsed dictionary, as asked with the plain dictionary class; Nil when the data does
    // not parse or is not a JSON object.
    static Value FromJSON(std::string_view data);
    // A new instance of the class filled from the parsed dictionary (an unfilled one when the
    // data does not parse).
    template <class T>
    static std::shared_ptr<T> FromJSON(std::string_view data, const Class<T>& cls) {
        return FromDictionary(FromJSON(data), cls);
    }
    // A new instance of the class filled from the dictionary.
    template <class T>
    static std::shared_ptr<T> FromDictionary(const Value& dictionary, const Class<T>& cls) {
        return classFromDictionary(dictionary, cls);
    }
};

// What every object offers, with its own class.

inline std::optional<std::string> ToJSON(const Object& object, std::string* errorText = nullptr) {
    return JSONConverter::ToJSON(Value(dictionaryFromClass(object)), errorText);
}

// A NEW object of the receiver's class filled from the dictionary; the receiver is not
// changed. nullptr when the receiver's class cannot be made without arguments.
template <class T>
std::shared_ptr<T> FromDictionary(const T& receiver, const Value& dictionary) {
    auto object = std::dynamic_pointer_cast<T>(receiver.properties().newInstance());
    if (object) classFromDictionary(dictionary, *object);
    return object;
}

template <class T>
std::shared_ptr<T> FromJSON(const T& receiver, std::string_view data) {
    return FromDictionary(receiver, JSONConverter::FromJSON(data));
}
