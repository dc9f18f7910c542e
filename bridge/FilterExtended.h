#pragma once

// The filter form's filter: the typed values the user entered besides the sent text. None of
// its own fields goes to the bridge.

#include <memory>
#include <optional>
#include <string>

#include "bridge/Filter.h"
#include "platform/foundation/Value.h"

class FilterExtended;
using FilterExtendedPtr = std::shared_ptr<FilterExtended>;

class FilterExtended : public Filter {
public:
    // A new filter with a fresh identifier (a UUID in its 36-character form).
    FilterExtended();

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    std::optional<std::string> id;
    std::optional<std::string> textValue;
    std::optional<Date> dateValue;
    ::Value yesnoValue;    // a number, or Nil
    ::Value numericValue;  // a number, or Nil
};
