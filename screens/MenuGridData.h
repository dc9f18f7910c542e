#pragma once

// One tile or row item of a grid: its text, its image name and what it stands for (the child
// screen's description on a menu, or the underlying row).

#include <memory>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

class MenuGridData;
using MenuGridDataPtr = std::shared_ptr<MenuGridData>;

class MenuGridData : public Object {
public:
    static MenuGridDataPtr initWithMenu(std::string menu, std::string image);
    static MenuGridDataPtr initWithData(Value data);

    std::string Menu;
    std::string Image;
    ::Value Data;
};
