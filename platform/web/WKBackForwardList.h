#pragma once

// The pages a web view has shown, oldest first, and where in them it stands. A new load drops
// the pages ahead of the current one; going back or forward only moves.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/NSURL.h"

class WKBackForwardListItem {
public:
    WKBackForwardListItem(NSURL url, std::optional<std::string> htmlString) : url_(url), initialURL_(url), html_(std::move(htmlString)) {}

    const NSURL& URL() const { return url_; }
    const NSURL& initialURL() const { return initialURL_; }
    const std::string& title() const { return title_; }

private:
    friend class WKWebView;
    NSURL url_;
    NSURL initialURL_;
    std::string title_;
    // The page of a load from text, shown again from here.
    std::optional<std::string> html_;
};
using WKBackForwardListItemPtr = std::shared_ptr<WKBackForwardListItem>;

class WKBackForwardList {
public:
    WKBackForwardListItemPtr currentItem() const { return itemAtIndex(0); }
    WKBackForwardListItemPtr backItem() const { return itemAtIndex(-1); }
    WKBackForwardListItemPtr forwardItem() const { return itemAtIndex(1); }
    // 0 the current item, negative ones behind it, positive ones ahead; nullptr past the ends.
    WKBackForwardListItemPtr itemAtIndex(int index) const;
    // Nearest last.
    std::vector<WKBackForwardListItemPtr> backList() const;
    // Nearest first.
    std::vector<WKBackForwardListItemPtr> forwardList() const;

private:
    friend class WKWebView;
    void push(WKBackForwardListItemPtr item);
    // Makes the item current when it is in the list.
    void moveTo(const WKBackForwardListItemPtr& item);

    std::vector<WKBackForwardListItemPtr> items_;
    int current_ = -1;
};
