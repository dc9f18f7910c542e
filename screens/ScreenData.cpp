#include "screens/ScreenData.h"

#include <exception>

#include "foundation/MessageHelper.h"
#include "platform/foundation/NSException.h"
#include "screens/BaseDataController.h"

bool ScreenData::swapForOneSegue(const Swap& swap, const std::function<void()>& open) {
    const std::string savedChildscreen = childscreen;
    const bool savedContentismenu = contentismenu;
    const std::string savedToSegue = toSegue;
    const Class<DetailForm> savedDetailViewController = detailViewController;
    if (swap.childscreen) childscreen = *swap.childscreen;
    if (swap.contentismenu) contentismenu = *swap.contentismenu;
    if (swap.toSegue) toSegue = *swap.toSegue;
    if (swap.detailViewController) detailViewController = *swap.detailViewController;

    bool finished = false;
    try {
        if (open) open();
        finished = true;
    } catch (const NSException& exception) {
        MessageHelper::ShowException(exception);
    } catch (const std::exception& exception) {
        MessageHelper::ShowMessage(exception.what(), true);
    }
    childscreen = savedChildscreen;
    contentismenu = savedContentismenu;
    toSegue = savedToSegue;
    detailViewController = savedDetailViewController;
    return finished;
}

std::shared_ptr<BaseDataController> ScreenData::createDataController() const {
    if (auto made = instantiate(dataController)) return made;
    return std::make_shared<BaseDataController>();
}

void ScreenData::reportMissingClass(const std::string& name) {
    MessageHelper::ShowMessage("Class not found: " + name, true);
}
