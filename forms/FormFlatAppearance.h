#pragma once

// The flat look, the default on every system this application runs on: plain section
// headers and footers from the table, preferred fonts for titles and values.

#include "forms/FormAppearance.h"

class FormFlatAppearance : public FormAppearance {
public:
    FormFlatAppearance() { FormFlatAppearance::setDefaults(); }

    void setDefaults() override;

protected:
    FormAppearancePtr newInstance() const override { return std::make_shared<FormFlatAppearance>(); }
};
