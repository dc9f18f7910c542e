/*
 * Shows, in a read-only text view, the key of the table a designer would open with. One scene
 * serves three segues. The text is read once, in viewDidLoad, from the data controller of the
 * parent node, so a selection changed there later does not reach a screen that is already loaded.
 */
#include "Controller/Database/StandInScreen.h"

#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UITextView.h"
#include "screens/BridgeScreenData.h"
#include "screens/ScreenConstants.h"

namespace {

// The edit button's code: the designer then opens the selected table.
constexpr std::uint64_t kEditButton = 2;

}  // namespace

void StandInScreen::registerScenes(UIStoryboard& storyboard) {
    storyboard.registerScene("TableDesignerStandIn", [] { return std::make_shared<StandInScreen>(); });
    for (const char* segue : {SEGUE_MYSQL_TABLE, SEGUE_ORACLE_TABLE, SEGUE_TABLE})
        storyboard.registerSegue(segue, "TableDesignerStandIn");
}

void StandInScreen::initProperties() { setCurrentStyle(QuorAppDelegate::ApplicationDelegate()->currentStyle()); }

void StandInScreen::viewDidLoad() {
    BaseViewController::viewDidLoad();
    if (screen()) setTitle(screen()->title);
    textView_ = std::make_shared<UITextView>(view()->bounds());
    textView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    textView_->setEditable(false);
    textView_->setText(text());
    view()->addSubview(textView_);
}

std::string StandInScreen::text() const {
    const ParentPtr& node = parent();
    BaseDataControllerPtr opener = node ? node->dataController() : nullptr;
    if (!opener) return std::string();
    auto openerScreen = std::dynamic_pointer_cast<BridgeScreenData>(node->screen());
    // An opener whose last button was not 2, or whose screen is of another kind or has no key
    // fields, gives an empty text.
    if (opener->lastClickedButton() != kEditButton || !openerScreen || openerScreen->keyFields.empty()) return std::string();
    // With several key fields only the first is read: {A, B} shows the value of A.
    Value table = opener->getColumnValueInScreen(Value(openerScreen->id), openerScreen->keyFields.front(), node->parent());
    return table.isNone() ? std::string() : table.stringValue();
}
