#pragma once

// A push-button row: every Save button of the application is one, with the action "onSave:".
// Its action is sent even while the form's table is editing.

#include "forms/FormLabelElement.h"

class FormButtonElement : public FormLabelElement {
public:
    FormButtonElement() { setEnabled(true); }
    // initWithTitle:
    explicit FormButtonElement(std::string title) : FormLabelElement(std::move(title), Value()) { setEnabled(true); }

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }
};
