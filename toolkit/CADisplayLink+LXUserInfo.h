#pragma once

// A dictionary carried by a display link, kept alongside it (under the key "LX_userInfo")
// and released with it: the reorderable grid's scrolling timer carries its direction here.

#include "platform/foundation/Value.h"
#include "platform/ui/CADisplayLink.h"

Dictionary LX_userInfo(const CADisplayLink& link);
// Stores a copy.
void setLX_userInfo(CADisplayLink& link, Dictionary userInfo);
