#pragma once

// What the screens know of an add or edit form. The form library's detail form base
// implements it; a screen description names the form's class by name
// (Class<DetailForm>::named), registered by the form library at start-up.

#include "platform/foundation/Value.h"
#include "platform/graphics/CGGeometry.h"

class DetailForm {
public:
    virtual ~DetailForm() = default;

    // Binds the row into the form and keeps it as the row being edited.
    virtual void loadData(const Value& row) = 0;
    // The size of the form's popover on a pad.
    virtual CGSize popupContentSize() const = 0;
};
