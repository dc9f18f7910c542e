#pragma once

// The list chooser with one image per choice (the chooser's images, in the choices' order).

#include <string>

#include "screens/ListSelectDataController.h"

class ListImageSelectDataController : public ListSelectDataController {
public:
    std::string className() const override { return "ListImageSelectDataController"; }

protected:
    Array tilesOf(const ListChoices& chooser) const override;
};
