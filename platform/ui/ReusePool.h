#pragma once

// The views a list sets aside for reuse, by reuse identifier, and the classes it makes new ones
// from: a table's cells, a collection view's cells and supplementary views. A view that leaves
// the screen is recycled under its identifier and handed back, subviews and all, prepared for
// reuse, by the next dequeue for that identifier. Main thread only, like the lists.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Class.h"

template <class View>
class ReusePool {
public:
    using ViewPtr = std::shared_ptr<View>;

    // Registering again replaces the class; the views set aside stay for reuse.
    void registerClass(Class<View> viewClass, const std::string& identifier) { classes_[identifier] = std::move(viewClass); }

    // A view set aside for the identifier, prepared for reuse; else a new one of the class
    // registered for it, carrying the identifier; else nullptr.
    ViewPtr dequeue(const std::string& identifier) {
        auto& pool = pools_[identifier];
        if (!pool.empty()) {
            ViewPtr view = std::move(pool.back());
            pool.pop_back();
            view->prepareForReuse();
            return view;
        }
        auto found = classes_.find(identifier);
        if (found == classes_.end()) return nullptr;
        ViewPtr view = found->second.create();
        if (view) view->reuseIdentifier_ = identifier;
        return view;
    }

    // Sets the view aside under its identifier; one without an identifier is let go.
    void recycle(const ViewPtr& view) {
        if (view && !view->reuseIdentifier().empty()) pools_[view->reuseIdentifier()].push_back(view);
    }

private:
    std::map<std::string, Class<View>> classes_;
    std::map<std::string, std::vector<ViewPtr>> pools_;
};
