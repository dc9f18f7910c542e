#pragma once

// Finding what is on screen the way a person reads it: by text, by a path of tags, by
// class; the navigation stack; alerts and action sheets waiting for an answer.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIView.h"

class UIViewController;
class UINavigationController;
class UIWindow;

class UIFinder {
public:
    explicit UIFinder(UIView& root) : root_(root) {}

    // Shown views (not hidden, not transparent, nor any of their superviews) whose
    // accessibility label (a label's text, a button's title) is the text; the frontmost
    // first.
    std::vector<UIView*> viewsWithText(const std::string& text) const;
    UIView* viewWithText(const std::string& text) const;
    // Views whose label contains the text.
    std::vector<UIView*> viewsContainingText(const std::string& text) const;
    // "12/3": the shown view tagged 3 inside the shown view tagged 12 (depth first, self
    // first); hidden views and what they hold are passed over.
    UIView* viewWithTagPath(const std::vector<std::int64_t>& tags) const;
    // The tag path inside the nearest ancestor of the frontmost view showing the text that
    // holds it (a tile's disclosure, in the tile showing "MySql"); nullptr when none does.
    UIView* viewWithTagPathNearText(const std::vector<std::int64_t>& tags, const std::string& text) const;
    static std::vector<std::int64_t> parseTagPath(const std::string& path);
    template <class T>
    std::vector<T*> viewsOfClass() const {
        std::vector<T*> out;
        for (UIView* v : shownViews())
            if (auto t = dynamic_cast<T*>(v)) out.push_back(t);
        return out;
    }
    // Every text on screen, front to back (for error messages and reviewers).
    std::vector<std::string> visibleTexts() const;
    // Shown views in painting order (back to front).
    std::vector<UIView*> shownViews() const;

    // Where the line being typed stands in the window: the caret's line of a text view (with
    // the text's margin round it), a text field whole; none when nothing takes typed text.
    static std::optional<CGRect> typingLine(UIWindow& window);
    // Whether a person sees that line whole: no scroll view holding it has any of it out of
    // sight and nothing lies over its top or its bottom (a bar, the keys). Otherwise why not.
    static bool isTypingShown(UIWindow& window, std::string* why);
    // Whether a person sees the view whole, in the same way.
    static bool isWhole(UIWindow& window, const UIView& view, std::string* why);

    // The navigation controller on screen (the frontmost), and its stack.
    static UINavigationController* visibleNavigationController(UIWindow& window);
    // Every navigation controller on screen, the frontmost first.
    static std::vector<UINavigationController*> visibleNavigationControllers(UIWindow& window);
    // The back button of the frontmost navigation bar on screen that shows one; nullptr when
    // none does.
    static UIButton* visibleBackButton(UIWindow& window);
    static std::vector<UIViewController*> navigationStack(UIWindow& window);

    // The alert on screen first, then those waiting.
    static std::vector<UIAlertViewPtr> pendingAlerts() { return UIAlertView::pendingAlerts(); }
    static std::vector<UIActionSheetPtr> visibleActionSheets() { return UIActionSheet::visibleSheets(); }

private:
    // The rect, in window coordinates, of the view.
    static bool isShownWhole(UIWindow& window, const UIView& view, CGRect rect, std::string* why);
    static UIView* tagPathIn(UIView* root, const std::vector<std::int64_t>& tags);
    static bool isShown(const UIView* view) { return !view->isHidden() && view->alpha() >= 0.01; }

    UIView& root_;
};
