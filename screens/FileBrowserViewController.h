#pragma once

// The file dialog, one level (one folder) of a file tree per instance: a grid screen whose
// data controller lists the folder, with, in save mode, a row above the grid holding the
// file-name caption, the name field and the Save button. Opening a folder pushes a further
// instance on the same navigation stack. The scene "FileBrowserViewController".
//
// In open mode the name row is hidden and a file is chosen from its row's disclosure control.
// Main queue only.

#include <memory>
#include <string>

#include "platform/ui/UILabel.h"
#include "platform/ui/UITextField.h"
#include "screens/FileBrowserDialog.h"
#include "screens/MainCollectionViewController.h"
#include "toolkit/ThemedButton.h"

class FileBrowserViewController;
using FileBrowserViewControllerPtr = std::shared_ptr<FileBrowserViewController>;

class FileBrowserViewController : public MainCollectionViewController, public FileBrowserDialog {
public:
    // The name row's height, and how far the save-mode grid sits below the view's top.
    static constexpr double saveRowTop = 44;
    static constexpr double gridTopInSaveMode = 90;
    static constexpr double gridShorterInSaveMode = 95;

    std::string className() const override { return "FileBrowserViewController"; }
    FileBrowserViewControllerPtr browserSelf() { return std::static_pointer_cast<FileBrowserViewController>(self()); }

    // The grid, the name row, the title of the level, and the default name in the field.
    void loadView() override;
    // The name row in the bar colour in save mode; hidden in open mode.
    void viewDidLoad() override;
    // Save mode leaves room for the name row above the grid.
    CGRect gridviewContentSize() override;
    // The name row across the view, the field between the caption and the button.
    void viewDidLayoutSubviews() override;
    // The dialog keeps no selection after an add or a remove and builds no table picker.
    void afterLoad() override;
    // Loads when marked for it and, for a data controller that loads synchronously, redraws
    // unless the screen shows the search button: then only after an add, an edit or a remove.
    void localLoadData();
    using MainCollectionViewController::localLoadData;
    // The Save button: the data controller's "saveTouched:".
    void saveButtonTouch();
    std::shared_ptr<FileBrowserDialog> fileBrowserDialog() override { return browserSelf(); }

    // The name row: its container, the caption, the field and the button.
    UIView* saveContainer() const { return saveContainer_.get(); }
    UILabel* labelFileName() const { return labelFileName_.get(); }
    UITextField* fileName() const { return fileName_.get(); }
    ThemedButton* buttonSave() const { return buttonSave_.get(); }
    std::string fileNameText() const override { return fileName_ ? fileName_->text() : FileBrowserDialog::fileNameText(); }
    void setFileNameText(std::string text) override;

private:
    void makeSaveRow();
    void layoutSaveRow();
    void titleLevel();

    UIViewPtr saveContainer_;
    std::shared_ptr<UILabel> labelFileName_;
    std::shared_ptr<UITextField> fileName_;
    ThemedButtonPtr buttonSave_;
};
