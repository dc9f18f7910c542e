#include "screens/ScreenData.h"

#include "foundation/MessageHelper.h"
#include "screens/BaseDataController.h"

std::shared_ptr<BaseDataController> ScreenData::createDataController() const {
    if (auto made = instantiate(dataController)) return made;
    return std::make_shared<BaseDataController>();
}

void ScreenData::reportMissingClass(const std::string& name) {
    MessageHelper::ShowMessage("Class not found: " + name, true);
}
