#include "screens/RowViewContoller.h"

#include "foundation/DeviceHelper.h"

std::int64_t RowViewContoller::getSpacing() { return DeviceHelper::isIPHONE() ? 10 : 15; }
