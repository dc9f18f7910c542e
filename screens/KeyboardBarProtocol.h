#pragma once

// The bar above the keyboard that every screen listing text fields gets (BaseViewController's
// getTextFields). The bar itself lives in a higher layer, which registers its maker at
// start-up; without one, screens simply get no bar.

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/UIView.h"

class KeyboardBarProtocol;
using KeyboardBarProtocolPtr = std::shared_ptr<KeyboardBarProtocol>;

class KeyboardBarProtocol {
public:
    virtual ~KeyboardBarProtocol() = default;
    // Takes the bar off its fields and forgets them; called before the screen lets it go.
    virtual void clearTextFields() = 0;

    // Makes a bar in its default variant, shown above each of the fields.
    using Maker = std::function<KeyboardBarProtocolPtr(const std::vector<UIViewPtr>& fields)>;
    static void setMaker(Maker maker);
    static const Maker& maker();
};
