#pragma once

// A grid of caller-supplied choices: its data controller lists `rows` as tiles and, when one
// is opened, runs `listSelectHandler` with the chosen row object and its index. The opener
// sets its screen ("SCREEN_LIST_SELECT" or "List Image Selector"). Its data controller reads
// what the opener gave through ListChoices, which the chooser offers as its host.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "screens/ListChoices.h"
#include "screens/MainCollectionViewController.h"

class ListSelectViewController;
using ListSelectViewControllerPtr = std::shared_ptr<ListSelectViewController>;

class ListSelectViewController : public MainCollectionViewController, public ListChoices {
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

    std::shared_ptr<ListChoices> listChoices() override;
    const Array& choices() const override { return rows; }
    const std::string& choiceImage() const override { return image; }
    const std::vector<std::string>& choiceImages() const override { return images; }
    const Array& choiceParameters() const override { return bridgeParameters; }
    void choose(const Value& row, std::int64_t index) override {
        if (listSelectHandler) listSelectHandler(row, index);
    }
};
