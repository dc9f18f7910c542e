#pragma once

// A grid of caller-supplied choices: its data controller lists `rows` as tiles and, when one
// is opened, runs `listSelectHandler` with the chosen row object and its index. The opener
// sets its screen ("SCREEN_LIST_SELECT" or "List Image Selector").

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "screens/MainCollectionViewController.h"

class ListSelectViewController;
using ListSelectViewControllerPtr = std::shared_ptr<ListSelectViewController>;

class ListSelectViewController : public MainCollectionViewController {
public:
    using Handler = std::function<void(const Value& row, std::int64_t index)>;

    std::string className() const override { return "ListSelectViewController"; }

    // The "ListSelectViewController" scene of the main interface, whatever name is asked.
    static ListSelectViewControllerPtr initWithNibName(const std::string& name);
    static ListSelectViewControllerPtr initWithRows(Array rows, Handler listSelectHandler);

    // The choices: texts or objects.
    Array rows;
    Handler listSelectHandler;
    // One image for every choice.
    std::string image;
    Array bridgeParameters;
    // One image per choice.
    std::vector<std::string> images;
};
