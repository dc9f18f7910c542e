/*
 * Holds values only and draws nothing: the setters end in changed(), which calls the one
 * registered handler so that whoever shows the item can read it again. The title is looked up on
 * each read, so a controller's new title needs just a titleChanged() call, not a copy.
 */
#pragma once

// What a navigation bar shows for one controller: title (the controller's title unless
// set here), title view, left and right bar button items, back item.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIBarButtonItem.h"

class UIViewController;

class UINavigationItem {
public:
    UINavigationItem() = default;
    explicit UINavigationItem(std::string title) : title_(std::move(title)) {}

    // The own title, else the controller's.
    std::string title() const;
    void setTitle(std::optional<std::string> title);
    // Tells a title set here from one borrowed from the controller, which title() doesn't reveal.
    bool hasOwnTitle() const { return title_.has_value(); }
    const UIViewPtr& titleView() const { return titleView_; }
    void setTitleView(UIViewPtr view);

    const std::vector<UIBarButtonItemPtr>& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(std::vector<UIBarButtonItemPtr> items, bool animated = false);
    // The single-item getters give the first of the list, or null when it is empty; the matching
    // setters replace the whole list.
    UIBarButtonItemPtr leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
    void setLeftBarButtonItem(UIBarButtonItemPtr item, bool animated = false);
    const std::vector<UIBarButtonItemPtr>& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(std::vector<UIBarButtonItemPtr> items, bool animated = false);
    UIBarButtonItemPtr rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
    void setRightBarButtonItem(UIBarButtonItemPtr item, bool animated = false);
    const UIBarButtonItemPtr& backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(UIBarButtonItemPtr item);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides, bool animated = false);
    bool leftItemsSupplementBackButton() const { return supplementBack_; }
    void setLeftItemsSupplementBackButton(bool supplement);

    // Tells the bar showing the item; the controller's title changes call it too.
    void setChangeHandler(std::function<void()> handler) { onChange_ = std::move(handler); }
    // For a title that changed outside this item: nothing is stored, the handler just runs.
    void titleChanged() { changed(); }
    void setController(UIViewController* controller) { controller_ = controller; }

private:
    void changed();

    std::optional<std::string> title_;
    UIViewPtr titleView_;
    std::vector<UIBarButtonItemPtr> left_;
    std::vector<UIBarButtonItemPtr> right_;
    UIBarButtonItemPtr back_;
    bool hidesBackButton_ = false;
    bool supplementBack_ = false;
    // Not owned. It must be valid or null whenever title() is read without an own title.
    UIViewController* controller_ = nullptr;
    // One slot: a new handler replaces the previous one, and an empty one is skipped.
    std::function<void()> onChange_;
};
