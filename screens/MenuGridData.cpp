/*
 * Each factory fills part of a new tile: the menu and image texts, or the data alone; other fields
 * stay default.
 */
#include "screens/MenuGridData.h"

MenuGridDataPtr MenuGridData::initWithMenu(std::string menu, std::string image) {
    auto tile = std::make_shared<MenuGridData>();
    tile->Menu = std::move(menu);
    tile->Image = std::move(image);
    return tile;
}

MenuGridDataPtr MenuGridData::initWithData(Value data) {
    auto tile = std::make_shared<MenuGridData>();
    tile->Data = std::move(data);
    return tile;
}
