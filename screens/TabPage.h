#pragma once

// One tab of a tab strip: its caption, where it stands in the strip, the child controller
// whose view it shows while selected, and whatever its screen attaches to it (a query's last
// reply, an open file).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/ui/UIViewController.h"

class TabPage;
using TabPagePtr = std::shared_ptr<TabPage>;

class TabPage : public Object {
public:
    std::string className() const override { return "TabPage"; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    // Rewritten by the strip each time the tab's cell is set up.
    std::uint64_t index() const { return index_; }
    void setIndex(std::uint64_t index) { index_ = index; }
    const UIViewControllerPtr& tabpageController() const { return tabpageController_; }
    void setTabpageController(UIViewControllerPtr controller) { tabpageController_ = std::move(controller); }
    const ::Value& tabData() const { return tabData_; }
    void setTabData(::Value data) { tabData_ = std::move(data); }

private:
    std::string title_;
    std::uint64_t index_ = 0;
    UIViewControllerPtr tabpageController_;
    ::Value tabData_;
};
