#pragma once

// What a list chooser was given by its opener, as the chooser's data controller reads it: the
// choices, one image for every tile or one per choice, the parameters of the list's own bridge
// record, and the handler the chosen row goes to. The chooser's screen offers it through its
// DataControllerHost. Main queue only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

class ListChoices {
public:
    virtual ~ListChoices() = default;

    // The choices: texts or objects.
    virtual const Array& choices() const = 0;
    // One image for every choice.
    virtual const std::string& choiceImage() const = 0;
    // One image per choice.
    virtual const std::vector<std::string>& choiceImages() const = 0;
    // The parameters of the list's own bridge record.
    virtual const Array& choiceParameters() const = 0;
    // The chosen row and its index to the opener's handler, when it gave one.
    virtual void choose(const Value& row, std::int64_t index) = 0;
};
