#pragma once

// A menu screen whose tiles open their screens: the module home screens and, as
// HomeDataController, the product tiles.

#include "screens/BaseMetroDataController.h"

class MetroDataController : public BaseMetroDataController {
public:
    std::string className() const override { return "MetroDataController"; }

    // Performs the screen's segue for the selected tile; the product tiles first point the
    // application delegate's bridge addresses back at the bridge logged on to.
    void tapOnDisclosure(std::uint64_t row) override;
};
