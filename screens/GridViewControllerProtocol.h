#pragma once

// What a data controller reads of the grid screen that shows its rows. The grid host adopts
// it; the data controller reaches it through its view controller.

#include <cstdint>
#include <memory>

class ScreenData;

class GridViewControllerProtocol {
public:
    virtual ~GridViewControllerProtocol() = default;

    // The description of the screen the grid shows.
    virtual std::shared_ptr<ScreenData> screen() const = 0;
    // The selected row of the data controller's current rows; -1 when none is.
    virtual std::int64_t selectedRow() const = 0;
};
