#pragma once

// What one segue carries to the screen it opens, handed over as the segue's sender: the id of
// the child screen, the segue, and whether the source's rows are menu tiles (a tapped tile
// opens its own screen). An action that opens something other than what the source's
// description names starts from the description's values and changes its own request; the
// description stays as its factory built it, so each screen opened from it gets the values of
// its own request, also when one opening starts inside another. Main queue only.

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Object.h"

class Parent;
class ScreenData;
class UIViewController;
class SegueRequest;
using SegueRequestPtr = std::shared_ptr<SegueRequest>;

class SegueRequest : public Object {
public:
    std::string className() const override { return "SegueRequest"; }

    // The child, segue and menu flag the description names (none without a description).
    static SegueRequestPtr of(const ScreenData* screen);
    // The request the sender of a segue carries; for any other sender (a segue performed
    // without a request), the description's own values.
    static SegueRequestPtr carriedBy(const Value& sender, const ScreenData* screen);

    // Performs `segue` from `source`, this request the sender, through openShowingFailure.
    bool performFrom(UIViewController& source);
    // Runs `open`; what it raises is shown as one "Error" alert with its reason rather than
    // ending the program. Answers whether `open` ran to its end.
    static bool openShowingFailure(const std::function<void()>& open);

    // The screen to open under `node`: on a menu, the screen of the tile the node holds; else
    // childScreen.
    std::string childScreenUnder(const Parent& node) const;

    // What the opener built to decide on the opening: the node the child gets and the child's
    // description for that id. The screen performing the segue takes them rather than building
    // them again.
    void keepBuilt(std::shared_ptr<Parent> node, std::string childId, std::shared_ptr<ScreenData> child);
    // The node built for the child; nullptr when none was.
    const std::shared_ptr<Parent>& builtNode() const { return builtNode_; }
    // The description built for that id; nullptr when none was, or one for another id.
    std::shared_ptr<ScreenData> builtChild(const std::string& childId) const;

    // The id of the screen the segue opens; empty: none.
    std::string childScreen;
    // The identifier of the segue performed.
    std::string segue;
    // The source's rows are tiles of screens.
    bool contentIsMenu = false;

private:
    std::shared_ptr<Parent> builtNode_;
    std::string builtChildId_;
    std::shared_ptr<ScreenData> builtChild_;
};
