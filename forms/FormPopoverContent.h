#pragma once

// What a controller shown in a form's popover may tell the form: the size its popover should
// have, and whether it keeps the popover it is shown in (so that it can close it itself).

#include <memory>
#include <optional>

#include "platform/graphics/CGGeometry.h"
#include "platform/ui/UIPopoverController.h"

class FormPopoverContent {
public:
    virtual ~FormPopoverContent() = default;
    // getPopupSize; nullopt: the form's standard 320 x 360.
    virtual std::optional<CGSize> getPopupSize() const { return std::nullopt; }
    // setPopoverBeingPresented:; false: the controller does not keep it.
    virtual bool takesPopoverBeingPresented() const { return false; }
    virtual void setPopoverBeingPresented(UIPopoverControllerPtr popover) {}
};
