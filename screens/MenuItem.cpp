/*
 * Builds menu entries by chaining: each longer initialiser calls the shorter one and sets one more
 * field, and each addchildWithText makes its child through the matching initialiser, appends it
 * here and answers it, so that a caller can nest further entries.
 */
#include "screens/MenuItem.h"

#include "platform/ui/UIView.h"

MenuItemPtr MenuItem::initWithText(std::string text) {
    auto item = init();
    item->text = std::move(text);
    return item;
}

MenuItemPtr MenuItem::initWithText(std::string text, std::string image) {
    auto item = initWithText(std::move(text));
    item->image = std::move(image);
    return item;
}

MenuItemPtr MenuItem::initWithText(std::string text, std::string image, Handler menuItemHandler) {
    auto item = initWithText(std::move(text), std::move(image));
    item->menuItemHandler = std::move(menuItemHandler);
    return item;
}

MenuItemPtr MenuItem::addchildWithText(std::string text) {
    auto child = initWithText(std::move(text));
    addChild(child);
    return child;
}

MenuItemPtr MenuItem::addchildWithText(std::string text, std::string image) {
    auto child = initWithText(std::move(text), std::move(image));
    addChild(child);
    return child;
}

MenuItemPtr MenuItem::addchildWithText(std::string text, std::string image, Handler menuItemHandler) {
    auto child = initWithText(std::move(text), std::move(image), std::move(menuItemHandler));
    addChild(child);
    return child;
}

// Null when no view was set or the cell is gone; the pointer keeps nothing alive.
UIView* MenuItem::view() const { return view_.lock().get(); }
