#pragma once

// A text button in the current look's bar-button font and colour, read when it is made; a
// later change of the look leaves it as it is.

#include <memory>
#include <string>

#include "platform/ui/UIButton.h"

class ThemedButton;
using ThemedButtonPtr = std::shared_ptr<ThemedButton>;

class ThemedButton : public UIButton {
public:
    explicit ThemedButton(CGRect frame = CGRectZero);
    // Sized to the title: its width in the button font plus 10, 27 high.
    static ThemedButtonPtr initWithTitle(const std::string& title);

    std::string className() const override { return "ThemedButton"; }

private:
    void initStyle();
};
