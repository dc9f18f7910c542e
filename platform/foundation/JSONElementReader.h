#pragma once

// Reads a JSON text as Value::fromJSON does, except that the elements of the arrays the reader
// chooses are handed to it one by one, each as soon as it is complete, and those arrays stay
// empty in the result. A large reply is then never held whole as Values: the reader turns each
// element into what it needs and the element's Values go at once.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

class NSError;

class JSONElementReader {
public:
    // One step from the top of the text towards an array: a key of an object, or the index of
    // an element in an array.
    struct Step {
        bool isIndex = false;
        std::string_view key;
        std::size_t index = 0;
    };
    // The steps from the top of the text to an array (valid during the call only).
    using Path = std::span<const Step>;

    virtual ~JSONElementReader() = default;

    // The text read as by Value::fromJSON, with the same errors. An exception raised by the
    // reader's own functions ends the reading and reaches the caller.
    Value read(std::string_view text, NSError* error = nullptr);
    Value read(std::string_view text, std::string* errorText);

    // Asked as each array begins (never inside an element being read for the reader): true to
    // be handed its elements instead of keeping them.
    virtual bool readsElementsOf(Path array) = 0;
    // One complete element of such an array, in order.
    virtual void readElement(Path array, Value element) = 0;

    // A number beyond a double's range (1e400) fails the text, as it does Value::fromJSON,
    // unless this answers true: each such number is then left out (a dictionary's entry, an
    // array's element) and told to numberLeftOut, with the steps to where it stood (the last
    // one its own key or index) and its text.
    virtual bool leavesOutNumbersOutOfRange() const { return false; }
    virtual void numberLeftOut(Path, std::string_view) {}
};
