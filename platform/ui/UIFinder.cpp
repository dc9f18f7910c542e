/*
 * Looks up views in a tree by walking down from a root view and dropping hidden or nearly
 * transparent subtrees. The text searches take that walk's list, which is in painting order, and
 * read it backwards so that the frontmost match comes first; tag paths use a walk of their own
 * that stops at the first match. The visibility checks lay the window out, turn a rect into window
 * coordinates, then test it against clipping superviews and by hit testing. The views handed out
 * are plain pointers, good only while the tree still holds them.
 */
#include "platform/ui/UIFinder.h"

#include <algorithm>
#include <functional>
#include <sstream>

#include "platform/ui/UIGeometry.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIWindow.h"

// A parent goes in before its subviews, and an earlier subview with all it holds before a later
// one. Returning early at a hidden view leaves out everything beneath it, so a hidden root gives
// an empty list.
std::vector<UIView*> UIFinder::shownViews() const {
    std::vector<UIView*> out;
    std::function<void(UIView*)> walk = [&](UIView* v) {
        // Each view's own alpha is tested, not the product down the tree: a view at 0.05 inside
        // one at 0.1 still counts as shown. isShown() uses the same limit, so the two must change
        // together.
        if (v->isHidden() || v->alpha() < 0.01) return;
        out.push_back(v);
        for (const auto& sub : v->subviews()) walk(sub.get());
    };
    walk(&root_);
    return out;
}

std::vector<UIView*> UIFinder::viewsWithText(const std::string& text) const {
    std::vector<UIView*> out;
    auto shown = shownViews();
    // With a root holding A and B, and A holding C, the list is root, A, C, B and is read as B, C,
    // A, root.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if ((*it)->accessibilityLabel() == text) out.push_back(*it);
    return out;
}

UIView* UIFinder::viewWithText(const std::string& text) const {
    auto views = viewsWithText(text);
    return views.empty() ? nullptr : views.front();
}

// The match is case sensitive, and an empty text is found in every label, so it returns all shown
// views.
std::vector<UIView*> UIFinder::viewsContainingText(const std::string& text) const {
    std::vector<UIView*> out;
    auto shown = shownViews();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if ((*it)->accessibilityLabel().find(text) != std::string::npos) out.push_back(*it);
    return out;
}

UIView* UIFinder::viewWithTagPath(const std::vector<std::int64_t>& tags) const { return tagPathIn(&root_, tags); }

// Each step commits to the first match and does not go back: if the first 12 holds no 3 but a
// second 12 does, "12/3" gives nullptr. Only the root's own visibility is checked here, not that
// of its superviews.
UIView* UIFinder::tagPathIn(UIView* root, const std::vector<std::int64_t>& tags) {
    if (tags.empty() || !isShown(root)) return nullptr;
    UIView* at = root;
    bool first = true;
    for (std::int64_t tag : tags) {
        UIView* found = nullptr;
        // Depth first, the view itself first, hidden subtrees passed over. After the first
        // step the view itself is skipped: "12/12" is a 12 inside a 12.
        std::function<bool(UIView*)> walk = [&](UIView* v) {
            // True means carry on and false ends the whole walk, so a hidden view answers true to
            // let its siblings still be searched.
            if (!isShown(v)) return true;
            if (v->tag() == tag && (v != at || first)) {
                found = v;
                return false;
            }
            for (const auto& sub : std::vector<UIViewPtr>(v->subviews()))
                if (!walk(sub.get())) return false;
            return true;
        };
        walk(at);
        if (!found) return nullptr;
        at = found;
        first = false;
    }
    return at;
}

// Only the frontmost view with the text is tried. The climb starts at that view itself, so a tag
// path inside it wins over one in its superviews. The root is searched before the loop stops
// there, and nothing above it is looked at.
UIView* UIFinder::viewWithTagPathNearText(const std::vector<std::int64_t>& tags, const std::string& text) const {
    UIView* labelled = viewWithText(text);
    for (UIView* ancestor = labelled; ancestor; ancestor = ancestor->superview()) {
        if (UIView* found = tagPathIn(ancestor, tags)) return found;
        if (ancestor == &root_) break;
    }
    return nullptr;
}

// "12/3" gives {12, 3}. An empty part ("12//3"), a part that is no number or one out of range
// empties the whole result, which the tag searches answer with nullptr. A single trailing slash is
// accepted, since getline yields no part after it: "12/" gives {12}.
std::vector<std::int64_t> UIFinder::parseTagPath(const std::string& path) {
    std::vector<std::int64_t> tags;
    std::stringstream in(path);
    std::string part;
    while (std::getline(in, part, '/')) {
        if (part.empty()) return {};
        std::size_t used = 0;
        try {
            long long value = std::stoll(part, &used);
            // stoll stops quietly at the first character it can't use, so "3x" would pass as 3
            // without this test.
            if (used != part.size()) return {};
            tags.push_back(value);
        } catch (const std::exception&) {
            return {};
        }
    }
    return tags;
}

std::vector<std::string> UIFinder::visibleTexts() const {
    std::vector<std::string> out;
    auto shown = shownViews();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        std::string text = (*it)->accessibilityLabel();
        // A repeated text keeps the place of its frontmost view.
        if (!text.empty() && std::find(out.begin(), out.end(), text) == out.end()) out.push_back(text);
    }
    return out;
}

std::optional<CGRect> UIFinder::typingLine(UIWindow& window) {
    auto* typed = dynamic_cast<UIView*>(window.firstResponder());
    if (!typed || !typed->acceptsText()) return std::nullopt;
    auto* text = dynamic_cast<UIScrollView*>(typed);
    // The line's rect is in the view's own coordinates. A view that isn't a scroll view, or one
    // that reports no line, falls back to its whole bounds below.
    const std::optional<CGRect> line = text ? text->typingLineRect() : std::nullopt;
    return typed->convertRectToView(line.value_or(typed->bounds()), nullptr);
}

bool UIFinder::isTypingShown(UIWindow& window, std::string* why) {
    // Layout comes first because the rects and the hit tests below depend on current frames.
    window.layoutIfNeeded();
    const std::optional<CGRect> line = typingLine(window);
    if (!line) {
        if (why) *why = "nothing is being typed";
        return false;
    }
    // The cast can't give null here: typingLine() returned a value, which it does only when the
    // same cast succeeded.
    return isShownWhole(window, *dynamic_cast<UIView*>(window.firstResponder()), *line, why);
}

bool UIFinder::isWhole(UIWindow& window, const UIView& view, std::string* why) {
    window.layoutIfNeeded();
    return isShownWhole(window, view, view.convertRectToView(view.bounds(), nullptr), why);
}

// Expects rect in window coordinates and a window already laid out. The reason is written only on
// failure, and only if why is given.
bool UIFinder::isShownWhole(UIWindow& window, const UIView& view, CGRect rect, std::string* why) {
    auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    const std::string where = " at " + NSStringFromCGRect(rect);
    // Every view holding it that clips (a text view, a page, a form) shows all of it.
    for (const UIView* v = &view; v && v != &window; v = v->superview()) {
        // The walk starts at the view itself, since a text view can scroll its own line out of
        // sight. A clip 100 high from 0 cuts a rect at y 90 that is 20 high: the intersection is
        // 10 high and no longer equals the rect.
        if (!v->clipsToBounds()) continue;
        const CGRect shown = v->convertRectToView(v->bounds(), nullptr);
        if (!CGRectEqualToRect(CGRectIntersection(shown, rect), rect))
            return fail("cut by its " + v->className() + where + ", which shows " + NSStringFromCGRect(shown));
    }
    // Its top and its bottom are the view's own where a finger would touch them; a view that
    // takes no touches (a label) leaves them to what holds it.
    const double x = std::min(CGRectGetMaxX(rect) - 1, rect.origin.x + 1);
    // A rect at y 100 that is 40 high is probed at 101 and 139, one point inside each edge because
    // the far edge itself lies outside a rect. The min above keeps x inside a rect less than two
    // points wide.
    for (double y : {rect.origin.y + 1, CGRectGetMaxY(rect) - 1}) {
        UIEvent probe({});
        UIView* hit = window.hitTest({x, y}, &probe);
        if (hit && (hit == &view || hit->isDescendantOfView(&view))) continue;
        // Only a superview is excused here; a sibling lying over the label still counts as
        // covering it.
        if (hit && !view.isUserInteractionEnabled() && view.isDescendantOfView(hit)) continue;
        return fail("under the " + (hit ? hit->className() : std::string("window's edge")) + where);
    }
    return true;
}

UINavigationController* UIFinder::visibleNavigationController(UIWindow& window) {
    UINavigationController* found = nullptr;
    UIFinder finder(window);
    // Later views are painted further forward, so overwriting found leaves the frontmost
    // controller.
    for (UIView* v : finder.shownViews())
        if (auto nav = dynamic_cast<UINavigationController*>(v->viewController())) found = nav;
    return found;
}

std::vector<UINavigationController*> UIFinder::visibleNavigationControllers(UIWindow& window) {
    std::vector<UINavigationController*> found;
    UIFinder finder(window);
    // Several views can name the same controller; counting it only at its own view enters it once.
    for (UIView* v : finder.shownViews())
        if (auto nav = dynamic_cast<UINavigationController*>(v->viewController()); nav && v == nav->view()) found.push_back(nav);
    std::reverse(found.begin(), found.end());
    return found;
}

UIButton* UIFinder::visibleBackButton(UIWindow& window) {
    window.layoutIfNeeded();  // the bars as the next drawing shows them
    for (UINavigationController* nav : visibleNavigationControllers(window)) {
        UINavigationBar* bar = nav->navigationBar();
        UIButton* button = bar ? bar->backButton() : nullptr;
        // A button that isn't directly in its bar is passed over, and the search goes on to the
        // controller behind.
        if (button && !nav->isNavigationBarHidden() && button->superview() == bar) return button;
    }
    return nullptr;
}

std::vector<UIViewController*> UIFinder::navigationStack(UIWindow& window) {
    std::vector<UIViewController*> out;
    if (auto nav = visibleNavigationController(window))
        for (const auto& c : nav->viewControllers()) out.push_back(c.get());
    return out;
}
