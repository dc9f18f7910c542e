// The filter and sort screens over a tables screen of the fake bridge (the opener): their
// forms' choices and checks, edits that are refused, deleting, dragging into a new order and
// applying, which reloads the opener's first page with the conditions in that order.

#include <gtest/gtest.h>

#include "bridge/Filter.h"
#include "bridge/Sort.h"
#include "forms/FormBooleanElement.h"
#include "forms/FormRadioElement.h"
#include "foundation/DeviceHelper.h"
#include "screens/ScreenFactory.h"
#include "tests/forms/DetailFormTesting.h"

namespace {

const std::vector<std::string> operators{"None",      "Equal To",
                                         "Not Equal To", "Greater Than",
                                         "Greater Than or Equal To", "Less Than",
                                         "Less Than or Equal To", "Contains",
                                         "Not Contains"};

FilterPtr filterOf(const std::string& andOr, const std::string& column, const std::string& op, const std::string& value) {
    auto filter = std::make_shared<Filter>();
    filter->AndOr = andOr;
    filter->Header = column;
    filter->Column = column;
    filter->Operator = op;
    filter->Value = value;
    filter->SQL = andOr + " " + column + " " + op + " " + value;
    return filter;
}

std::vector<std::string> itemsOf(const FormRadioElement& radio) {
    std::vector<std::string> texts;
    for (const Value& item : radio.items()) texts.push_back(item.stringValue());
    return texts;
}

class ConditionScreen : public DetailFormTest {
protected:
    void SetUp() override {
        DetailFormTest::SetUp();
        for (const char* id : {SCREEN_INQUERY_GENERAL, SCREEN_SORT_GENERA})
            registry->makers[id] = [id](const ParentPtr& parent) { return ScreenFactory().GetScreen(id, parent); };
    }

    // The tables screen with its first page loaded, and the filters given.
    void showOpener(std::vector<FilterPtr> filters = {}, const std::string& device = "ipad") {
        driver = std::make_unique<UIDriver>(device);
        ParentPtr above = databasesNode();
        // The segue a phone takes to the filter screen.
        above->screen()->toSegue = SEGUE_MENU;
        opener = showMain(*driver, tablesScreen(), above);
        ASSERT_TRUE(runUntil([&] { return opener->dataController()->table() != nullptr; }));
        driver->settle();
        opener->dataController()->filters() = std::move(filters);
        caller = opener;
    }
    // The filter (or sort) screen in the opener's popup.
    MainCollectionViewControllerPtr openConditions(bool filters = true) {
        opener->showPopup(filters ? POPUP_INQUERY : POPUP_SORT);
        driver->settle();
        if (!DeviceHelper::isIPAD()) {
            // A child screen on a phone.
            auto grid = std::dynamic_pointer_cast<MainCollectionViewController>(opener->navigationController()->topViewController());
            if (grid && grid != opener) caller = grid;
            return grid != opener ? grid : nullptr;
        }
        auto popup = opener->simplepopupController();
        auto* navigation = popup ? dynamic_cast<UINavigationController*>(popup->viewController()) : nullptr;
        auto grid = navigation ? std::dynamic_pointer_cast<MainCollectionViewController>(navigation->topViewController()) : nullptr;
        if (grid) caller = grid;
        return grid;
    }
    // The screen's form after the data controller showed it (add or edit).
    template <class Form = QuickDetailViewController>
    std::shared_ptr<Form> formOf(const MainCollectionViewControllerPtr& grid) {
        std::shared_ptr<DetailForm> opened;
        EXPECT_TRUE(runUntil([&] { return (opened = grid->dataController()->lastDetailViewController()) != nullptr; }))
            << "the form never opened";
        driver->settle();
        grid->dataController()->setLastDetailViewController(nullptr);
        return std::dynamic_pointer_cast<Form>(opened);
    }
    // The form of a new filter (or sort) on the screen over a fresh opener.
    std::shared_ptr<QuickDetailViewController> addForm(MainCollectionViewControllerPtr& grid, bool filters = true) {
        showOpener();
        return newConditionForm(grid, filters);
    }
    // The filter form's choices by index, the value typed, then Save.
    void saveFilter(QuickDetailViewController& form, std::int64_t andOr, std::int64_t column, std::int64_t op,
                    const std::string& value) {
        MessageHelper::recorder().clear();
        choose(form, "And/Or", andOr);
        choose(form, "Column", column);
        choose(form, "Operator", op);
        typeInto(form, "Value", value);
        performSelector(form, "onSave:");
        driver->settle();
    }
    void choose(QuickDetailViewController& form, const std::string& title, std::int64_t index) {
        auto radio = element<FormRadioElement>(form, title);
        ASSERT_TRUE(radio) << title;
        radio->setSelected(index);
    }
    // A column more in the opener's table.
    void addOpenerColumn(const char* name, const char* header, const char* hide = "N") {
        auto column = std::make_shared<ResponseColumn>();
        column->Name = name;
        column->Header = header;
        column->Hide = hide;
        opener->dataController()->table()->Columns.push_back(column);
    }
    // The form of a new filter (or sort) on the screen over the opener shown.
    std::shared_ptr<QuickDetailViewController> newConditionForm(MainCollectionViewControllerPtr& grid, bool filters) {
        grid = openConditions(filters);
        if (!grid) return nullptr;
        grid->dataController()->addRow();
        return formOf(grid);
    }
    // The form saved with the column at that index chosen (a filter's other choices valid).
    void saveWithColumn(QuickDetailViewController& form, bool filters, std::int64_t column) {
        if (filters) {
            saveFilter(form, 1, column, 1, "table");
            return;
        }
        choose(form, "Column", column);
        performSelector(form, "onSave:");
        driver->settle();
    }
    // The Column of each condition the opener keeps.
    std::vector<std::optional<std::string>> keptColumns(bool filters) {
        std::vector<std::optional<std::string>> columns;
        if (filters) {
            for (const FilterPtr& filter : opener->dataController()->filters()) columns.push_back(filter->Column);
        } else {
            for (const SortPtr& sort : opener->dataController()->sorts()) columns.push_back(sort->Column);
        }
        return columns;
    }
    // The texts the opener's next page request sends as its filters.
    std::vector<std::string> sentFilters() {
        std::vector<std::string> sent;
        for (const Value& filter : lastBody()["Tables"][0]["Filters"].asArray()) sent.push_back(filter["Value"].stringValue());
        return sent;
    }
    std::vector<std::string> openerValues() {
        std::vector<std::string> values;
        for (const FilterPtr& filter : opener->dataController()->filters()) values.push_back(filter->Value.value_or("?"));
        return values;
    }
    // The centre of the row's tile, in window points.
    CGPoint tileCentre(const MainCollectionViewControllerPtr& grid, std::int64_t row) {
        UIView* tile = content(grid, row);
        const CGRect frame = tile->convertRectToView(tile->bounds(), nullptr);
        return {CGRectGetMidX(frame), CGRectGetMidY(frame)};
    }

    MainCollectionViewControllerPtr opener;
};

TEST_F(ConditionScreen, TheFilterFormListsTheOpenersHeadersAndTheOperators) {
    MainCollectionViewControllerPtr grid;
    auto form = addForm(grid);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->root()->title(), "Filter");
    EXPECT_EQ(form->popupContentSize(), (CGSize{600, 350}));
    EXPECT_EQ(titles(*form), (std::vector<std::vector<std::string>>{{"And/Or", "Column", "Operator", "Value"}, {"Save"}}));
    EXPECT_EQ(itemsOf(*element<FormRadioElement>(*form, "And/Or")), (std::vector<std::string>{"None", "And", "Or"}));
    EXPECT_EQ(itemsOf(*element<FormRadioElement>(*form, "Column")),
              (std::vector<std::string>{"None", "Name", "Engine", "Rows", "Collation", "Comment"}));
    EXPECT_EQ(itemsOf(*element<FormRadioElement>(*form, "Operator")), operators);
    for (const char* title : {"And/Or", "Column", "Operator"})
        EXPECT_EQ(element<FormRadioElement>(*form, title)->selectedItem(), Value("None")) << title;
    driver->snap("forms3-filter-form.png");
}

TEST_F(ConditionScreen, AFilterIsSavedOnlyWithEveryChoiceAndAValue) {
    struct Case {
        std::int64_t andOr, column, op;
        std::string value;
    };
    // And, Name, Contains, "x" is the valid one; each case spoils one part.
    const std::vector<Case> refused{{0, 1, 7, "x"}, {1, 0, 7, "x"}, {1, 1, 0, "x"}, {1, 1, 7, ""}};
    MainCollectionViewControllerPtr grid;
    auto form = addForm(grid);
    ASSERT_TRUE(form);
    for (const Case& c : refused) {
        SCOPED_TRACE(std::to_string(c.andOr) + std::to_string(c.column) + std::to_string(c.op) + c.value);
        saveFilter(*form, c.andOr, c.column, c.op, c.value);
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].message, "Please enter valid data.");
        EXPECT_TRUE(opener->dataController()->filters().empty());
        EXPECT_TRUE(grid->popupController()) << "the form stays";
        ASSERT_TRUE(driver->pressAlertButton("OK"));
    }
    saveFilter(*form, 1, 1, 7, "x");
    EXPECT_TRUE(alerts().empty());
    ASSERT_EQ(opener->dataController()->filters().size(), 1u);
    const Filter& saved = *opener->dataController()->filters()[0];
    EXPECT_EQ(saved.SQL, "And Name Contains x");
    EXPECT_EQ(saved.Column, "Name");
    EXPECT_FALSE(grid->popupController());
    EXPECT_NE(driver->viewWithText("And Name Contains x"), nullptr);
}

// An edit works on a copy: the opener's filter changes only when the edit is valid.
TEST_F(ConditionScreen, ARefusedEditLeavesTheOpenersFilterAsItWas) {
    showOpener({filterOf("And", "Name", "Contains", "a"), filterOf("Or", "Engine", "Equal To", "InnoDB")});
    const FilterPtr first = opener->dataController()->filters()[0];
    auto grid = openConditions();
    ASSERT_TRUE(grid);
    grid->setSelectedRow(0);
    grid->dataController()->editRow();
    auto form = formOf(grid);
    ASSERT_TRUE(form);
    EXPECT_EQ(fieldOf(*form, "Value")->text(), "a");
    typeInto(*form, "Value", "");
    performSelector(*form, "onSave:");
    driver->settle();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(first->Value, "a");
    EXPECT_EQ(first->SQL, "And Name Contains a");
    ASSERT_TRUE(driver->pressAlertButton("OK"));

    // The opener's next page still sends the valid filter.
    ASSERT_TRUE(driver->tap("Close"));
    opener->dataController()->setQueryChanged(true);
    const std::size_t before = bridge.requests().size();
    opener->navigatePage(PAGE_FIRST);
    ASSERT_TRUE(runUntil([&] { return bridge.requests().size() > before; }));
    EXPECT_EQ(sentFilters(), (std::vector<std::string>{"a", "InnoDB"}));

    auto reopened = openConditions();
    reopened->setSelectedRow(0);
    reopened->dataController()->editRow();
    auto again = formOf(reopened);
    typeInto(*again, "Value", "b");
    performSelector(*again, "onSave:");
    driver->settle();
    ASSERT_EQ(opener->dataController()->filters().size(), 2u) << "an edit adds nothing";
    EXPECT_EQ(opener->dataController()->filters()[0], first);
    EXPECT_EQ(first->SQL, "And Name Contains b");
}

TEST_F(ConditionScreen, DeletingDraggingAndApplyingChangeWhatTheOpenerSends) {
    showOpener({filterOf("And", "Name", "Contains", "one"), filterOf("And", "Engine", "Equal To", "two"),
                filterOf("Or", "Rows", "Greater Than", "three")});
    auto grid = openConditions();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->dataController()->count(), 3u);
    EXPECT_NE(driver->viewWithText("Or Rows Greater Than three"), nullptr);
    driver->snap("forms3-filter-screen.png");

    // The third tile dragged to the top: the rows and the opener's list take the order.
    ASSERT_TRUE(driver->longPressAndDrag(tileCentre(grid, 2), tileCentre(grid, 0), 20));
    driver->settle();
    EXPECT_EQ(grid->selectedRow(), 0);
    EXPECT_EQ(openerValues(), (std::vector<std::string>{"three", "one", "two"}));
    auto first = grid->dataController()->getRowData(0).asObjectOf<Filter>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Value, "three");

    // A delete reaches the opener at once.
    grid->setSelectedRow(2);
    ASSERT_TRUE(grid->dataController()->deleteRow());
    EXPECT_EQ(openerValues(), (std::vector<std::string>{"three", "one"}));
    EXPECT_EQ(grid->dataController()->count(), 2u);

    // Applying reloads the opener's first page, as a new query.
    const std::size_t before = bridge.requests().size();
    performSelector(*grid->dataController(), "searchTouched:");
    ASSERT_TRUE(runUntil([&] { return bridge.requests().size() > before; }));
    driver->settle();
    EXPECT_FALSE(lastBody().asDictionary().contains("Id"));
    EXPECT_EQ(lastBody()["Tables"][0]["Page"], Value(1));
    EXPECT_EQ(sentFilters(), (std::vector<std::string>{"three", "one"}));
    EXPECT_FALSE(opener->simplepopupController()) << "the filter screen closes";
}

TEST_F(ConditionScreen, ADragPastTheRowsChangesNothing) {
    showOpener({filterOf("And", "Name", "Contains", "one"), filterOf("And", "Engine", "Equal To", "two")});
    auto grid = openConditions();
    ASSERT_TRUE(grid);
    auto rows = grid->rowViewContoller();
    rows->WillMoveItemFromIndex(NSIndexPath::indexPathForItem(0, 0), NSIndexPath::indexPathForItem(5, 0));
    rows->WillMoveItemFromIndex(NSIndexPath::indexPathForItem(7, 0), NSIndexPath::indexPathForItem(0, 0));
    EXPECT_EQ(grid->dataController()->getRowData(0).asObjectOf<Filter>()->Value, "one");
    EXPECT_EQ(grid->dataController()->count(), 2u);
}

TEST_F(ConditionScreen, TheSortFormStartsAscendingAndNamesTheColumn) {
    MainCollectionViewControllerPtr grid;
    auto form = addForm(grid, false);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->root()->title(), "Sort Columns");
    EXPECT_EQ(form->popupContentSize(), (CGSize{600, 275}));
    EXPECT_EQ(titles(*form), (std::vector<std::vector<std::string>>{{"Column", "Ascending"}, {"Save"}}));
    EXPECT_TRUE(element<FormBooleanElement>(*form, "Ascending")->boolValue());
    performSelector(*form, "onSave:");
    driver->settle();
    ASSERT_EQ(alerts().size(), 1u) << "no column chosen";
    EXPECT_EQ(alerts()[0].message, "Please enter valid data.");
    ASSERT_TRUE(driver->pressAlertButton("OK"));

    choose(*form, "Column", 2);
    performSelector(*form, "onSave:");
    driver->settle();
    ASSERT_EQ(opener->dataController()->sorts().size(), 1u);
    EXPECT_EQ(opener->dataController()->sorts()[0]->Column, "Engine");
    EXPECT_TRUE(opener->dataController()->sorts()[0]->Ascending);
    EXPECT_NE(driver->viewWithText("Engine Ascending"), nullptr);
}

// A column may be headed "None": choosing it is a choice, unlike the list's first item.
class ColumnHeadedNone : public ConditionScreen, public testing::WithParamInterface<bool> {};

TEST_P(ColumnHeadedNone, CanBeChosenAndTheFirstItemStillMeansNothing) {
    const bool filters = GetParam();
    showOpener();
    addOpenerColumn("Kind", "None");
    MainCollectionViewControllerPtr grid;
    auto form = newConditionForm(grid, filters);
    ASSERT_TRUE(form);
    auto columns = element<FormRadioElement>(*form, "Column");
    ASSERT_TRUE(columns);
    const std::int64_t last = std::int64_t(columns->items().size()) - 1;
    ASSERT_EQ(columns->items()[std::size_t(last)].stringValue(), "None");
    saveWithColumn(*form, filters, last);
    EXPECT_TRUE(alerts().empty()) << (alerts().empty() ? "" : alerts()[0].message);
    EXPECT_EQ(keptColumns(filters), (std::vector<std::optional<std::string>>{"Kind"}));
    if (filters) {
        EXPECT_EQ(opener->dataController()->filters()[0]->SQL, "And None Equal To table");
    }
    // Editing it again shows that column chosen, and saving unchanged keeps it.
    grid->setSelectedRow(0);
    grid->dataController()->editRow();
    auto again = formOf(grid);
    ASSERT_TRUE(again);
    EXPECT_EQ(element<FormRadioElement>(*again, "Column")->selected(), last);
    MessageHelper::recorder().clear();
    performSelector(*again, "onSave:");
    driver->settle();
    EXPECT_TRUE(alerts().empty());
    // The first item still means nothing chosen.
    choose(*again, "Column", 0);
    performSelector(*again, "onSave:");
    driver->settle();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message, "Please enter valid data.");
    ASSERT_TRUE(driver->pressAlertButton("OK"));
}

INSTANTIATE_TEST_SUITE_P(FilterAndSort, ColumnHeadedNone, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Filter" : "Sort"; });

// The forms offer the columns a person can name: not a picture column, whose header the grid
// leaves empty, nor one headed by nothing or blanks; a hidden column keeps its name and its
// place. A new condition starts with nothing chosen.
class NamelessColumns : public ConditionScreen, public testing::WithParamInterface<bool> {};

TEST_P(NamelessColumns, AreNotOfferedAndNothingIsChosenAtFirst) {
    const bool filters = GetParam();
    showOpener();
    addOpenerColumn("QDGUDP_STATE", "");
    addOpenerColumn("QDGUDP_IMAGE", "QDGUDP_IMAGE");
    addOpenerColumn("Picture", "");
    addOpenerColumn("Blank", "  ");
    addOpenerColumn("Schema", "Schema", "Y");
    MainCollectionViewControllerPtr grid;
    auto form = newConditionForm(grid, filters);
    ASSERT_TRUE(form);
    auto columns = element<FormRadioElement>(*form, "Column");
    ASSERT_TRUE(columns);
    EXPECT_EQ(itemsOf(*columns), (std::vector<std::string>{"None", "Name", "Engine", "Rows", "Collation", "Comment", "Schema"}));
    EXPECT_EQ(columns->selected(), 0);
    EXPECT_EQ(columns->selectedItem().stringValue(), "None");
    // The hidden column is chosen by its name.
    saveWithColumn(*form, filters, 6);
    EXPECT_TRUE(alerts().empty()) << (alerts().empty() ? "" : alerts()[0].message);
    EXPECT_EQ(keptColumns(filters), (std::vector<std::optional<std::string>>{"Schema"}));
}

INSTANTIATE_TEST_SUITE_P(FilterAndSort, NamelessColumns, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Filter" : "Sort"; });

// On a phone the filter screen and its form are pushed; the choice list over the form keeps
// the form, and applying pops back to the opener, which reloads.
TEST_F(ConditionScreen, OnAPhoneTheFormIsPushedAndApplyingPopsBackToTheOpener) {
    showOpener({}, "iphone");
    auto grid = openConditions();
    ASSERT_TRUE(grid);
    EXPECT_EQ(driver->navigationStack().size(), 2u);
    grid->dataController()->addRow();
    auto form = formOf(grid);
    ASSERT_TRUE(form);
    ASSERT_EQ(driver->navigationStack().size(), 3u);
    ASSERT_TRUE(driver->tap("Column"));
    ASSERT_TRUE(driver->tap("Engine"));
    clock.advance(0.31);
    driver->settle();
    ASSERT_EQ(driver->navigationStack().size(), 3u) << "the list closed, the form stays";
    saveFilter(*form, 2, 2, 1, "InnoDB");
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(driver->navigationStack().size(), 2u);
    ASSERT_EQ(opener->dataController()->filters().size(), 1u);
    EXPECT_EQ(opener->dataController()->filters()[0]->SQL, "Or Engine Equal To InnoDB");
    driver->snap("forms3-filter-screen-iphone.png");

    const std::size_t before = bridge.requests().size();
    performSelector(*grid->dataController(), "searchTouched:");
    ASSERT_TRUE(runUntil([&] { return bridge.requests().size() > before; }));
    driver->settle();
    EXPECT_EQ(driver->navigationStack().size(), 1u);
    EXPECT_EQ(sentFilters(), (std::vector<std::string>{"InnoDB"}));
}

}  // namespace
