#pragma once

// The grid screen's role for its add/edit/delete menu: the toolbar button opens the menu, and
// the menu's entries hand their choice back.

#include <cstdint>

class AddEditDeleteProtocol {
public:
    virtual ~AddEditDeleteProtocol() = default;

    // The menu of Add, Edit and Delete from the toolbar button.
    virtual void showAddEditDeletePopup() = 0;
    // 1 add, 2 edit, 3 delete, after closing the menu; other values do nothing.
    virtual void AddEditDeleteAction(std::int64_t type) = 0;
};
