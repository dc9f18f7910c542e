/*
 * Keeps one process-wide list of appearance defaults and runs the matching ones on an object. The
 * header's templates turn a typed setter into closures over Object, so add can store defaults for
 * unrelated classes side by side. Applying goes through the list twice, first the plain defaults,
 * then those tied to a container, and skips properties the caller reports as explicitly set.
 */
#include "platform/ui/UIAppearance.h"

#include <algorithm>

#include "platform/ui/UIView.h"

namespace {

// The type, property and container together are the key. An empty containerMatches marks a plain
// default, whose container is typeid(void).
struct AppearanceEntry {
    std::type_index type;
    std::string property;
    std::type_index container;
    std::function<bool(Object&)> matches;
    std::function<void(Object&)> apply;
    std::function<bool(const UIView*)> containerMatches;
};

// Main thread only, like the views it serves.
std::vector<AppearanceEntry>& entries() {
    UIView::checkMainThread("UIAppearance");
    static std::vector<AppearanceEntry> list;
    return list;
}

}  // namespace

void UIAppearance::add(std::type_index type, const std::string& property, std::type_index container, Matcher matches,
                       Apply apply, ContainerMatcher containerMatches) {
    auto& list = entries();
    // A replaced default moves to the end of the list, so it runs after the older ones of its
    // pass.
    std::erase_if(list, [&](const AppearanceEntry& e) { return e.type == type && e.property == property && e.container == container; });
    list.push_back({type, property, container, std::move(matches), std::move(apply), std::move(containerMatches)});
}

bool UIAppearance::has(std::type_index type, const std::string& property, std::type_index container) {
    const auto& list = entries();
    return std::any_of(list.begin(), list.end(),
                       [&](const AppearanceEntry& e) { return e.type == type && e.property == property && e.container == container; });
}

void UIAppearance::apply(Object& object, const UIView* container,
                         const std::function<bool(const std::string&)>& isExplicitlySet) {
    // Plain defaults first, then those for a container, so the narrower one wins.
    for (int pass = 0; pass < 2; ++pass) {
        // Loops over a copy because a setter may itself add or reset defaults, which would
        // invalidate iterators into the live list. Each pass copies afresh.
        for (const AppearanceEntry& e : std::vector<AppearanceEntry>(entries())) {
            bool contained = bool(e.containerMatches);
            if (contained != (pass == 1)) continue;
            if (!e.matches(object)) continue;
            if (isExplicitlySet && isExplicitlySet(e.property)) continue;
            if (contained) {
                bool inside = false;
                // The walk may start at the object itself, as it does for views. The address check
                // skips that step, so a view never counts as its own container.
                for (const UIView* v = container; v && !inside; v = v->superview())
                    inside = v != static_cast<const Object*>(&object) && e.containerMatches(v);
                if (!inside) continue;
            }
            e.apply(object);
        }
    }
}

void UIAppearance::apply(UIView& view) {
    if (entries().empty()) return;
    // What the defaults set is not "set by the caller": a later default may still apply.
    auto before = [&view](const std::string& property) { return view.isExplicitlySet(property); };
    apply(view, &view, before);
}

void UIAppearance::reset() { entries().clear(); }
