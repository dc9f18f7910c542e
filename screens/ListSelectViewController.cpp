/*
 * Makes choosers either from the storyboard scene or in code from rows and a handler, and offers
 * the chooser itself as the host its data controller reads the choices from.
 */
#include "screens/ListSelectViewController.h"

#include "platform/ui/UIStoryboard.h"

ListSelectViewControllerPtr ListSelectViewController::initWithNibName(const std::string&) {
    // The cast gives null when the scene holds another class.
    return std::dynamic_pointer_cast<ListSelectViewController>(
        UIStoryboard::mainStoryboard()->instantiateViewControllerWithIdentifier("ListSelectViewController"));
}

std::shared_ptr<ListChoices> ListSelectViewController::listChoices() {
    return std::static_pointer_cast<ListSelectViewController>(self());
}

ListSelectViewControllerPtr ListSelectViewController::initWithRows(Array rows, Handler listSelectHandler) {
    auto chooser = std::make_shared<ListSelectViewController>();
    chooser->rows = std::move(rows);
    chooser->listSelectHandler = std::move(listSelectHandler);
    return chooser;
}
