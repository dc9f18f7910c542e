#pragma once

// One entry of a menu: a text, an optional image, an optional handler run when the entry is
// chosen, and the entries under it. The menu views set `view` to the cell that shows it.
// Main queue only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"

// The width an entry's image takes in the menu bar and in the vertical menu.
inline constexpr double MenuItemImageWidth = 30;

class UIView;
class MenuItem;
using MenuItemPtr = std::shared_ptr<MenuItem>;

class MenuItem : public Object {
public:
    using Handler = std::function<void(MenuItem& item)>;

    std::string className() const override { return "MenuItem"; }

    static MenuItemPtr init() { return std::make_shared<MenuItem>(); }
    static MenuItemPtr initWithText(std::string text);
    static MenuItemPtr initWithText(std::string text, std::string image);
    static MenuItemPtr initWithText(std::string text, std::string image, Handler menuItemHandler);

    void addChild(MenuItemPtr item) { childs.push_back(std::move(item)); }
    // A new child made as the initialisers make an item, appended and answered.
    MenuItemPtr addchildWithText(std::string text);
    MenuItemPtr addchildWithText(std::string text, std::string image);
    MenuItemPtr addchildWithText(std::string text, std::string image, Handler menuItemHandler);

    // The cell showing the item now; not owned.
    UIView* view() const;
    void setView(const std::shared_ptr<UIView>& view) { view_ = view; }

    std::string text;
    // Empty: no image.
    std::string image;
    std::vector<MenuItemPtr> childs;
    Handler menuItemHandler;

private:
    std::weak_ptr<UIView> view_;
};
