#pragma once

// One step of the navigation chain: the screen that was left, the row selected there and that
// screen's data controller. Factories, title builders and parameter builders read ancestor
// rows through the chain.
//
// A node is owned by the view controller of the screen it leads to. Its links to the screen,
// the node before it and the data controller do not own: they hold while those screens are
// on the navigation stack, and read nullptr once their view controllers are gone, while
// `data` stays. Main queue only.

#include <memory>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

class ScreenData;
class BaseDataController;
class Parent;
using ParentPtr = std::shared_ptr<Parent>;

class Parent : public Object {
public:
    // The description of the screen that was left.
    std::shared_ptr<ScreenData> screen() const { return screen_.lock(); }
    void setScreen(const std::shared_ptr<ScreenData>& screen) { screen_ = screen; }
    // The node of the screen before it; nullptr at the first screen.
    ParentPtr parent() const { return parent_.lock(); }
    void setParent(const ParentPtr& parent) { parent_ = parent; }
    // The row selected on that screen when it was left (a response row, a stored entity, a
    // tile); Nil when none was.
    const Value& data() const { return data_; }
    void setData(Value data) { data_ = std::move(data); }
    // That screen's data controller, whose current table gives the columns for reading `data`.
    std::shared_ptr<BaseDataController> dataController() const { return dataController_.lock(); }
    void setDataController(const std::shared_ptr<BaseDataController>& dataController) { dataController_ = dataController; }

    // The segue of the screen two levels up (the parent node's screen's toSegue), so that
    // segues alternate along a module's chain; the own screen's toSegue when that is not set.
    std::string nextSegue() const;
    // Whether this node or one above it is for the screen of that id.
    bool isParentScreen(const std::string& screenId) const;

private:
    std::weak_ptr<ScreenData> screen_;
    std::weak_ptr<Parent> parent_;
    Value data_;
    std::weak_ptr<BaseDataController> dataController_;
};
