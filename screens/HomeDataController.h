#pragma once

// The product tiles ("SCREEN_HOME"): the saved-server lists of the six database types, then
// Windows, TFS and Visual Studio, always these and in this order.

#include <string>
#include <vector>

#include "screens/MetroDataController.h"

class HomeDataController : public MetroDataController {
public:
    static const std::vector<std::string>& productScreens();

    std::string className() const override { return "HomeDataController"; }

    void loadData(const ParentPtr& parent) override;
};
