#pragma once

// The data controller of a menu screen: one tile per screen id of the screen's childScreens,
// each holding that screen's description, searched by their texts. No bridge call is made.

#include "screens/TableDataController.h"

class BaseMetroDataController : public TableDataController {
public:
    std::string className() const override { return "BaseMetroDataController"; }

    // The tiles of the screen's childScreens; without any the rows stay as they are.
    void loadData(const ParentPtr& parent) override;
    // Tiles whose text contains the search text, case and accents aside.
    void searchData(const std::string& text) override;
};
