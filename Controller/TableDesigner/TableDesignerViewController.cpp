/*
 * Lays a strip with the table's name and schema above the column grid and switches the toolbar by
 * the outcome of the columns call. loadView builds the fixed controls; loadData fills them by
 * mode, asks for the schemas and then runs the base load. The schema control is built only when
 * the schemas' reply arrives, in receiveSchemas, because it is placed relative to the label
 * loadView made. schemas_ is shared by the steps: it marks the request as made, feeds the picker
 * and turns the picked index back into a name.
 */
#include "Controller/TableDesigner/TableDesignerViewController.h"

#include <algorithm>

#include "Controller/TableDesigner/TableDesignerDataController.h"
#include "bridge/BridgeCaller.h"
#include "bridge/BridgeRequest.h"
#include "bridge/ReplyContent.h"
#include "foundation/DeviceHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/Theme.h"
#include "screens/BridgeScreenData.h"

namespace {

constexpr double kMargin = 20;
constexpr double kLineHeight = 44;
constexpr double kLabelWidth = 70;
constexpr double kFieldWidth = 250;
constexpr CGSize kSchemaSize = {200, 25};
// The schema a new table goes to when the database has it.
constexpr const char* kDefaultSchema = "dbo";
// The toolbar's add, edit and remove of a column, and its script; and its refresh.
constexpr std::uint32_t kColumnActions[] = {1, 2, 3, 8};
// Kept out of kColumnActions because offerColumnActions switches it the opposite way.
constexpr std::uint32_t kRefresh = 4;

}  // namespace

// 44 on a pad, 88 on a phone. loadView sizes the strip with this value and gridviewContentSize
// moves the grid down by it, so both must keep using it or the grid and the header overlap.
double TableDesignerViewController::headerHeight() { return DeviceHelper::isIPAD() ? kLineHeight : 2 * kLineHeight; }

void TableDesignerViewController::initProperties() {
    MainCollectionViewController::initProperties();
    // The data controller keeps only a weak pointer, so this makes no ownership cycle. For another
    // kind of data controller the cast gives null and no header is handed over.
    if (auto data = std::dynamic_pointer_cast<TableDesignerDataController>(dataController()))
        data->setHeader(std::static_pointer_cast<TableDesignerViewController>(self()));
}

void TableDesignerViewController::loadView() {
    MainCollectionViewController::loadView();
    // The designer has nothing to search: the header takes the search bar's place.
    if (UISearchBar* search = searchBar()) search->setHidden(true);
    const double width = view()->bounds().size.width;
    topcontainerView_ = std::make_shared<UIView>(CGRectMake(0, 0, width, headerHeight()));
    // The width is measured once, here; the mask lets the strip follow later changes of the view's
    // width, such as a rotation.
    topcontainerView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    view()->addSubview(topcontainerView_);

    labelTable_ = std::make_shared<UILabel>(CGRectMake(kMargin, 10, kLabelWidth, 25));
    labelTable_->setText(LocalizedStrings::getLocalizedString("Table"));
    topcontainerView_->addSubview(labelTable_);
    table_ = std::make_shared<UITextField>(CGRectMake(kMargin + kLabelWidth, 7, kFieldWidth, 30));
    table_->setBorderStyle(UITextBorderStyle::RoundedRect);
    table_->setDelegate(std::dynamic_pointer_cast<UITextFieldDelegate>(self()));
    topcontainerView_->addSubview(table_);
    // Without a schema labelSchema_ stays null, and initSchemaPickerView takes that as the sign to
    // build nothing. The label starts at x = 20 + 70 + 250 + 20 = 360 on a pad and at y = 44 + 10
    // = 54 on a phone.
    if (design_.hasSchema()) {
        // Beside the name on a pad, on the second line on a phone.
        const CGRect schemaFrame = DeviceHelper::isIPAD()
                                       ? CGRectMake(kMargin + kLabelWidth + kFieldWidth + kMargin, 10, kLabelWidth, 25)
                                       : CGRectMake(kMargin, kLineHeight + 10, kLabelWidth, 25);
        labelSchema_ = std::make_shared<UILabel>(schemaFrame);
        labelSchema_->setText(LocalizedStrings::getLocalizedString("Schema"));
        topcontainerView_->addSubview(labelSchema_);
    }

    if (const std::shared_ptr<Theme>& style = currentStyle()) {
        topcontainerView_->setBackgroundColor(style->toolbarColor());
        labelTable_->setTextColor(style->labelColor());
        if (labelSchema_) labelSchema_->setTextColor(style->labelColor());
    }
    if (const UICollectionViewPtr& grid = gridCollectionView()) grid->setFrame(gridviewContentSize());
}

void TableDesignerViewController::loadData() {
    auto data = std::dynamic_pointer_cast<TableDesignerDataController>(dataController());
    // When editing, the name comes from the row selected on the tables screen and the field is
    // disabled, so the script is made for the name shown; a Nil value shows as empty text.
    if (data && data->isEditingTable()) {
        const Value name = data->valueOnScreen(design_.tablesScreen, design_.tableNameColumn);
        if (table_) {
            table_->setText(name.isNone() ? std::string() : name.stringValue());
            table_->setEnabled(false);
        }
        setTitle(LocalizedStrings::EditTable());
    } else {
        setTitle(LocalizedStrings::AddTable());
    }
    loadSchema();
    MainCollectionViewController::loadData();
}

// ----- Schema -----

void TableDesignerViewController::loadSchema() {
    // schemas_ has a value from the moment the call is made, not from its answer, so a repeated
    // load sends no second request.
    if (!design_.hasSchema() || schemas_) return;
    auto data = std::dynamic_pointer_cast<TableDesignerDataController>(dataController());
    if (!data) return;
    // Set before the call because receiveSchemas dereferences it, and after the data controller
    // check so that a load without one leaves the request open for a later load.
    schemas_.emplace();
    Dictionary request;
    request.set("PageSize", Value(-1));
    auto parameters = std::make_shared<Array>(Array{data->valueOnScreen(design_.contextScreen, design_.contextColumn)});
    // The answer may come after the screen has closed. A shared pointer in the callback would keep
    // the screen alive until then; with the weak one the late answer is dropped.
    std::weak_ptr<TableDesignerViewController> weak = std::static_pointer_cast<TableDesignerViewController>(self());
    // The schemas' names; a database may have none to offer, and then the reply no table.
    BridgeCaller::InvokeAppMatrix(
        design_.schemaType, design_.schemaMethod, request, parameters, ReplyNeed::tableIfAny({"Name"}), baseSelf(),
        [weak](const BridgeResponsePtr& reply) {
            if (auto me = weak.lock()) me->receiveSchemas(reply);
        },
        Value());
}

void TableDesignerViewController::receiveSchemas(const BridgeResponsePtr& reply) {
    // After a failed call no schema control is built, so selectedSchema has nothing to read and
    // returns std::nullopt.
    if (!replySucceeded(reply)) return;
    if (const ResponseTablePtr list = replyTable(reply)) {
        for (const ResponseRowPtr& row : list->Rows) {
            if (!row) continue;
            const Value name = row->GetColumnValue("Name", list->Columns);
            if (!name.isNone()) schemas_->push_back(name.stringValue());
        }
    }
    // Reached even when the reply had no table: the locked field of an edited table takes its
    // schema from the selected row and needs no list.
    initSchemaPickerView();
}

void TableDesignerViewController::initSchemaPickerView() {
    if (!labelSchema_ || schemaPickerView_ || textSchema_) return;
    auto data = std::dynamic_pointer_cast<TableDesignerDataController>(dataController());
    const std::shared_ptr<Theme>& style = currentStyle();
    const CGRect label = labelSchema_->frame();
    const double x = label.origin.x + label.size.width + kMargin;
    if (data && data->isEditingTable()) {
        const Value schema = data->valueOnScreen(design_.tablesScreen, design_.schemaColumn);
        const bool pad = DeviceHelper::isIPAD();
        // On a pad the field follows the label, at 360 + 70 + 20 = 450. On a phone that sum would
        // be 110, so the name field's x of 90 is used instead and the two fields line up.
        const double fieldX = pad ? x : table_->frame().origin.x;
        textSchema_ = std::make_shared<UITextField>(
            CGRectMake(fieldX, label.origin.y + (pad ? 2 : 0), kSchemaSize.width, kSchemaSize.height));
        textSchema_->setText(schema.isNone() ? std::string() : schema.stringValue());
        textSchema_->setEnabled(false);
        if (style) {
            textSchema_->setFont(style->inputFont());
            textSchema_->setTextColor(style->buttonTitleColor());
        }
        topcontainerView_->addSubview(textSchema_);
        return;
    }
    schemaPickerView_ = std::make_shared<HorizontalPickerView>(
        CGRectMake(x, label.origin.y, kSchemaSize.width, kSchemaSize.height),
        style ? HorizontalPickerView::Colors{style->toolbarColor(), style->buttonTitleColor()}
              : HorizontalPickerView::Colors::defaults());
    if (style) {
        schemaPickerView_->setItemFont(style->RowLabelFont());
        schemaPickerView_->setItemColor(style->buttonTitleColor());
    }
    // The member and the data source are set before reloadData, since the item methods recognise
    // the picker by comparing it with schemaPickerView_. The selection comes last, once the items
    // are there: with "guest", "dbo", "sales" it is index 1.
    schemaPickerView_->setDataSource(std::static_pointer_cast<HorizontalPickerViewDataSource>(mainSelf()));
    topcontainerView_->addSubview(schemaPickerView_);
    schemaPickerView_->reloadData();
    // An index outside the items leaves the picker on the first schema.
    const auto found = std::find(schemas_->begin(), schemas_->end(), kDefaultSchema);
    schemaPickerView_->setSelectedItem(found == schemas_->end() ? -1 : std::int64_t(found - schemas_->begin()));
}

std::int64_t TableDesignerViewController::numberOfItemsInPickerView(HorizontalPickerView& pickerView) {
    if (&pickerView != schemaPickerView_.get()) return MainCollectionViewController::numberOfItemsInPickerView(pickerView);
    return schemas_ ? std::int64_t(schemas_->size()) : 0;
}

std::optional<std::string> TableDesignerViewController::titleForItem(HorizontalPickerView& pickerView, std::int64_t index) {
    if (&pickerView != schemaPickerView_.get()) return MainCollectionViewController::titleForItem(pickerView, index);
    // The negative test must come before the cast, which would turn -1 into a huge unsigned
    // number. With three schemas, indexes 0 to 2 have a title.
    if (!schemas_ || index < 0 || std::size_t(index) >= schemas_->size()) return std::nullopt;
    return (*schemas_)[std::size_t(index)];
}

// ----- Layout and fields -----

CGRect TableDesignerViewController::gridviewContentSize() {
    // The top moves down and the height shrinks by the same amount, so the bottom edge stays put:
    // on a phone an area at y 100 with height 600 becomes y 188 with height 512.
    CGRect area = MainCollectionViewController::gridviewContentSize();
    area.origin.y += headerHeight();
    area.size.height -= headerHeight();
    return area;
}

std::vector<UIViewPtr> TableDesignerViewController::getTextFields() const {
    if (!table_) return {};
    return {table_};
}

std::string TableDesignerViewController::tableName() const { return table_ ? table_->text() : std::string(); }

std::optional<std::string> TableDesignerViewController::selectedSchema() const {
    // At most one of the locked field and the picker exists, as initSchemaPickerView builds one or
    // the other. The field's text is returned as it is, even when empty.
    if (textSchema_) return textSchema_->text();
    if (!schemaPickerView_ || !schemas_) return std::nullopt;
    const std::int64_t index = schemaPickerView_->selectedItem();
    // An empty list or a picker without a selection ends here, so the caller gets std::nullopt and
    // not a name read past the end.
    if (index < 0 || std::size_t(index) >= schemas_->size()) return std::nullopt;
    return (*schemas_)[std::size_t(index)];
}

bool TableDesignerViewController::textFieldShouldReturn(UITextField& textField) {
    textField.resignFirstResponder();
    return true;
}

// ----- Toolbar -----

void TableDesignerViewController::requestCompleted(const std::shared_ptr<BridgeResponse>& response) {
    MainCollectionViewController::requestCompleted(response);
    const BridgeRequestPtr request = response ? response->bridgeRequest : nullptr;
    auto record = std::dynamic_pointer_cast<BridgeScreenData>(screen());
    // Only the reply to this screen's own record, matched by bridge type and method, may change
    // the toolbar; the reply to any other call would otherwise switch the column actions by a
    // table that is not the columns.
    if (!request || !record || request->bridgeType != record->brigeType || request->bridgeMethod != record->bridgeMethod) return;
    // A refusal, a reply without the columns and a failed transport alike.
    offerColumnActions(replyTable(response) != nullptr);
}

void TableDesignerViewController::offerColumnActions(bool columnsCame) {
    if (!screen() || !screen()->buttonBits) return;
    BitManager& buttons = *screen()->buttonBits;
    for (std::uint32_t action : kColumnActions) {
        if (columnsCame) buttons.setBit(action);
        else buttons.resetBit(action);
    }
    // The two sets exclude each other: with columns, bits 1, 2, 3 and 8 are set and 4 is cleared;
    // without them it is the reverse. The toolbar is told once, after the last bit has changed.
    if (columnsCame) buttons.resetBit(kRefresh);
    else buttons.setBit(kRefresh);
    toolbarButtonsChanged();
}
