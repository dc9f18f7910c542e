/*
 * Puts a file-name row above the grid of a folder level and keeps row, grid and title in step with
 * the dialog's mode. The row is built in both modes while the view loads, hidden in open mode, and
 * laid out again on each layout pass. Its Save button only forwards to the data controller, which
 * reads the name back through the dialog. Loading runs through localLoadData, with afterLoad
 * tidying the selection and redrawing.
 */
#include "screens/FileBrowserViewController.h"

#include <algorithm>

#include "bridge/ResponseRow.h"
#include "foundation/FileInfo.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/Theme.h"
#include "platform/foundation/ActionTable.h"

namespace {

constexpr double margin = 8;
constexpr double captionWidth = 56;
// 90 - 44 = 46 points, so the row ends exactly where the save-mode grid begins.
constexpr double rowHeight = FileBrowserViewController::gridTopInSaveMode - FileBrowserViewController::saveRowTop;

}  // namespace

void FileBrowserViewController::loadView() {
    MainCollectionViewController::loadView();
    makeSaveRow();
    titleLevel();
    // Names the base class on purpose: the override would read the field, which is still empty
    // here. The base gives the text set before the view existed, else the default name.
    fileName_->setText(FileBrowserDialog::fileNameText());
}

void FileBrowserViewController::makeSaveRow() {
    saveContainer_ = std::make_shared<UIView>(CGRectZero);
    labelFileName_ = std::make_shared<UILabel>(CGRectZero);
    labelFileName_->setText(LocalizedStrings::Name());
    saveContainer_->addSubview(labelFileName_);

    buttonSave_ = ThemedButton::initWithTitle(LocalizedStrings::Save());
    // The controller owns the button and the button owns its handler, so a strong pointer here
    // would keep both alive for good.
    std::weak_ptr<FileBrowserViewController> weak = browserSelf();
    buttonSave_->addTarget(
        [weak](UIControl&) {
            if (auto self = weak.lock()) self->saveButtonTouch();
        },
        UIControlEventTouchUpInside);
    saveContainer_->addSubview(buttonSave_);

    fileName_ = std::make_shared<UITextField>(CGRectZero);
    fileName_->setBorderStyle(UITextBorderStyle::RoundedRect);
    fileName_->setAutocapitalizationType(UITextAutocapitalizationType::None);
    fileName_->setAutocorrectionType(UITextAutocorrectionType::No);
    fileName_->setClearButtonMode(UITextFieldViewMode::WhileEditing);
    saveContainer_->addSubview(fileName_);

    view()->addSubview(saveContainer_);
    layoutSaveRow();
}

void FileBrowserViewController::viewDidLayoutSubviews() {
    MainCollectionViewController::viewDidLayoutSubviews();
    layoutSaveRow();
}

void FileBrowserViewController::layoutSaveRow() {
    // A layout pass can come before makeSaveRow has run; the container is created first, but
    // layout is called only when all parts exist.
    if (!saveContainer_) return;
    const double width = view()->bounds().size.width;
    saveContainer_->setFrame(CGRectMake(0, saveRowTop, width, rowHeight));
    labelFileName_->setFrame(CGRectMake(margin, 0, captionWidth, rowHeight));
    const CGSize button = buttonSave_->frame().size;
    buttonSave_->setFrame(CGRectMake(width - margin - button.width, (rowHeight - button.height) / 2, button.width, button.height));
    const double fieldLeft = margin + captionWidth + margin;
    // With a width of 320 and a button 60 wide, the button starts at 252, the field at 72, and the
    // field is 172 wide, ending 8 short of the button. In a very narrow view the width stops at 0
    // instead of going negative.
    const double fieldWidth = std::max(0.0, width - fieldLeft - margin - button.width - margin);
    fileName_->setFrame(CGRectMake(fieldLeft, 6, fieldWidth, rowHeight - 12));
    // The grid keeps clear of the row whatever size the dialog is given.
    if (saveDialog() && gridCollectionView()) gridCollectionView()->setFrame(gridviewContentSize());
}

// A folder level is titled with the folder; the first level of a dialog without a title by
// its mode.
void FileBrowserViewController::titleLevel() {
    // A node that is neither a folder nor a response row leaves the title as it was.
    if (const ParentPtr& node = parent()) {
        if (auto folder = node->data().asObjectOf<FileInfo>()) {
            setTitle(folder->name());
        } else if (node->data().asObjectOf<ResponseRow>()) {
            if (std::optional<std::string> title = dataController()->getTitle()) setTitle(*title);
        }
        return;
    }
    if (!screen() || screen()->title.empty()) setTitle(saveDialog() ? LocalizedStrings::Save() : LocalizedStrings::Open());
}

void FileBrowserViewController::viewDidLoad() {
    MainCollectionViewController::viewDidLoad();
    // The mode is read here once for hiding the row, so it must be set before the view loads.
    if (!saveDialog()) {
        saveContainer_->setHidden(true);
        return;
    }
    if (auto style = currentStyle()) {
        saveContainer_->setBackgroundColor(style->toolbarColor());
        labelFileName_->setTextColor(style->titleColor());
    }
}

CGRect FileBrowserViewController::gridviewContentSize() {
    if (!saveDialog()) return MainCollectionViewController::gridviewContentSize();
    const CGRect bounds = view()->bounds();
    // The grid is 95 shorter but starts 90 lower, which leaves 5 points at the bottom: in a view
    // 400 high it runs from 90 to 395.
    return CGRectMake(bounds.origin.x, bounds.origin.y + gridTopInSaveMode, bounds.size.width,
                      bounds.size.height - gridShorterInSaveMode);
}

void FileBrowserViewController::afterLoad() {
    const BaseDataControllerPtr& data = dataController();
    const std::uint64_t button = data->takeLastClickedButton();
    // 1 and 3 are the add and the remove; after an edit (2) the selection stays.
    if (button == 1 || button == 3) setSelectedRow(-1);
    // The count is cast to signed because a selection of -1 compared as unsigned would look larger
    // than any count. Row 4 of a list that now has 4 rows is dropped, as the last one is 3.
    if (selectedRow() >= std::int64_t(data->count())) setSelectedRow(-1);
    rowViewContoller()->clear();
    refreshGrid();
    setRefresh(false);
    displayPageNumber();
}

void FileBrowserViewController::localLoadData() {
    if (!refresh()) return;
    loadData();
    const BaseDataControllerPtr& data = dataController();
    if (data->isAsyncLoad()) return;
    // Only read here, since afterLoad takes the value itself and needs it to decide on the
    // selection. An asynchronous controller has returned above, so its rows are not drawn before
    // they arrive.
    const std::uint64_t button = data->lastClickedButton();
    const bool searchButton = screen() && screen()->buttonBits && screen()->buttonBits->getBit(ScreenSearchButton);
    if (!searchButton || button == 1 || button == 2 || button == 3) afterLoad();
}

void FileBrowserViewController::setFileNameText(std::string text) {
    // The field is set first because the next line moves the text away. Before the view loads
    // there is no field, and loadView picks up the stored text.
    if (fileName_) fileName_->setText(text);
    FileBrowserDialog::setFileNameText(std::move(text));
}

void FileBrowserViewController::saveButtonTouch() {
    if (dataController()) performSelector(*dataController(), "saveTouched:", Value());
}
