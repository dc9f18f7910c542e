/*
 * Carries what a segue should open from the tapped row to the code that opens it. A request starts
 * as a copy of the screen record's choices, travels as the segue's sender and is recovered by
 * carriedBy. It can also keep a child record already built.
 */
#include "screens/SegueRequest.h"

#include <exception>

#include "foundation/MessageHelper.h"
#include "platform/foundation/NSException.h"
#include "platform/ui/UIViewController.h"
#include "screens/MenuGridData.h"
#include "screens/Parent.h"
#include "screens/ScreenData.h"

// A null screen gives an empty request, never nullptr.
SegueRequestPtr SegueRequest::of(const ScreenData* screen) {
    auto request = std::make_shared<SegueRequest>();
    if (!screen) return request;
    request->childScreen = screen->childscreen;
    request->segue = screen->toSegue;
    request->contentIsMenu = screen->contentismenu;
    return request;
}

// A carried request wins over the record, so an action's own child or segue is kept.
SegueRequestPtr SegueRequest::carriedBy(const Value& sender, const ScreenData* screen) {
    if (SegueRequestPtr carried = sender.asObjectOf<SegueRequest>()) return carried;
    return of(screen);
}

// The request must be owned by a shared_ptr, since it passes itself on as the sender.
bool SegueRequest::performFrom(UIViewController& source) {
    const Value sender(std::static_pointer_cast<SegueRequest>(shared_from_this()));
    return openShowingFailure([&] { source.performSegueWithIdentifier(segue, sender); });
}

// An empty function counts as success. Exceptions of other types pass through to the caller.
bool SegueRequest::openShowingFailure(const std::function<void()>& open) {
    try {
        if (open) open();
        return true;
    } catch (const NSException& exception) {
        MessageHelper::ShowException(exception);
    } catch (const std::exception& exception) {
        MessageHelper::ShowMessage(exception.what(), true);
    }
    return false;
}

void SegueRequest::keepBuilt(std::shared_ptr<Parent> node, std::string childId, std::shared_ptr<ScreenData> child) {
    builtNode_ = std::move(node);
    builtChildId_ = std::move(childId);
    builtChild_ = std::move(child);
}

// Answers only for the id it was kept under; another id gives nullptr.
std::shared_ptr<ScreenData> SegueRequest::builtChild(const std::string& childId) const {
    return builtChild_ && childId == builtChildId_ ? builtChild_ : nullptr;
}

// On a menu the tile's screen id wins; a node without such a tile falls back to childScreen.
std::string SegueRequest::childScreenUnder(const Parent& node) const {
    if (!contentIsMenu) return childScreen;
    auto tile = node.data().asObjectOf<MenuGridData>();
    auto tileScreen = tile ? tile->Data.asObjectOf<ScreenData>() : nullptr;
    return tileScreen ? tileScreen->id : childScreen;
}
