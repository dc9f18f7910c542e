// The ordering form opened by the order action: its items from the data controller, in the
// order they come; Save hands the keys in the order shown and closes only on a yes. A data
// controller without the items, or a screen without rows, opens nothing.

#include <gtest/gtest.h>

#include "forms/FormSortingSection.h"
#include "forms/OrderingDetailViewController.h"
#include "tests/forms/DetailFormTesting.h"

namespace {

// Tiles whose data controller lists columns to put in order and keeps what it is handed.
class OrderingData : public CallerData {
public:
    std::string className() const override { return "OrderingData"; }
    static const ActionTable& classActions() {
        // The table extends that of TileData, so the inherited actions stay reachable. The
        // selector ending in a colon takes one argument, the keys in their new order; the other
        // takes none.
        static const ActionTable table = ActionTable::declare<OrderingData>(TileData::classActions())
                                             .action("getOrderingData", &OrderingData::getOrderingData)
                                             .action("onOrderingComplete:", &OrderingData::onOrderingComplete);
        return table;
    }
    const ActionTable& actions() const override { return classActions(); }

    Value getOrderingData() {
        // Counted so that a test can tell one fetch of the items from a fetch at each save.
        ++asked;
        Dictionary items;
        for (const auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
                 {"name", "Name"}, {"engine", "Engine"}, {"rows", "Rows"}, {"comment", "Comment"}})
            items.set(key, Value(text));
        return Value(items);
    }
    Value onOrderingComplete(const Value& keys) {
        // Kept before the answer is given, so a refused order is counted too: one no and one yes
        // leave two entries.
        handed.push_back(keys);
        return Value(accept);
    }

    // Shared by all instances and living longer than a test, which is why SetUp puts it back to
    // no.
    static inline bool accept = false;
    int asked = 0;
    std::vector<Value> handed;
};

class Ordering : public DetailFormTest {
protected:
    void SetUp() override {
        DetailFormTest::SetUp();
        // Has to be registered before showTiles, which finds the data controller by its class
        // name.
        registerClass(Class<Object>::of<OrderingData>("OrderingData"));
        OrderingData::accept = false;
    }
    MainCollectionViewControllerPtr showTiles(const std::string& dataController, int tiles) {
        // Set before the screen is shown, so that the grid loads with this many tiles; 0 gives the
        // screen without rows.
        TileData::tiles = numberedTiles(tiles);
        driver = std::make_unique<UIDriver>("ipad");
        auto screen = tileScreen();
        screen->dataController = Class<BaseDataController>::named(dataController);
        caller = showMain(*driver, screen);
        return caller;
    }
    std::shared_ptr<OrderingDetailViewController> order() {
        // Cleared first, so that the wait below can only end on a form opened by this touch and
        // not on an earlier one.
        caller->dataController()->setLastDetailViewController(nullptr);
        performSelector(*caller->dataController(), "orderTouched:");
        std::shared_ptr<DetailForm> opened;
        // The condition also assigns, so opened holds the form once it is met. If it never is,
        // opened stays null and the caller's ASSERT_TRUE on the result stops the test.
        EXPECT_TRUE(runUntil([&] { return (opened = caller->dataController()->lastDetailViewController()) != nullptr; }))
            << "the ordering form never opened";
        driver->settle();
        return std::dynamic_pointer_cast<OrderingDetailViewController>(opened);
    }
    // Touches the order action where nothing may open: whether nothing did once the loop is idle.
    bool orderOpensNothing() {
        caller->dataController()->setLastDetailViewController(nullptr);
        performSelector(*caller->dataController(), "orderTouched:");
        // There is no form to wait for, so the absence is judged only when the loop has nothing
        // left to do.
        EXPECT_TRUE(runUntilIdle()) << "the action never ended";
        driver->settle();
        return caller->dataController()->lastDetailViewController() == nullptr;
    }
};

TEST_F(Ordering, TheFormListsTheItemsInTheirOrderAndHandsBackTheOrderShown) {
    showTiles("OrderingData", 3);
    auto form = order();
    ASSERT_TRUE(form);
    auto data = std::dynamic_pointer_cast<OrderingData>(caller->dataController());
    EXPECT_EQ(form->root()->title(), "Order");
    EXPECT_EQ(titles(*form), (std::vector<std::vector<std::string>>{{"Name", "Engine", "Rows", "Comment"}, {"Save"}}));
    EXPECT_EQ(form->popupContentSize(), (CGSize{400, 350}));
    EXPECT_EQ(caller->popupController()->contentSize(), (CGSize{400, 350}));
    driver->snap("forms3-ordering.png");

    auto items = std::dynamic_pointer_cast<FormSortingSection>(form->root()->sections()[0]);
    ASSERT_TRUE(items);
    // Moves "rows" from place 2 to the top and the two before it down by one: name, engine, rows,
    // comment becomes rows, name, engine, comment.
    items->moveElementFromRow(2, 0);
    ASSERT_TRUE(driver->tap("Save"));
    ASSERT_EQ(data->handed.size(), 1u);
    EXPECT_EQ(data->handed[0], Value(Array{Value("rows"), Value("name"), Value("engine"), Value("comment")}));
    EXPECT_TRUE(caller->popupController()) << "a no keeps the form open";

    // The same form is saved again after the no, so a refusal must leave it able to hand over its
    // order once more.
    OrderingData::accept = true;
    ASSERT_TRUE(driver->tap("Save"));
    EXPECT_EQ(data->handed.size(), 2u);
    EXPECT_FALSE(caller->popupController());
    EXPECT_EQ(data->asked, 1) << "the items are asked once";
}

TEST_F(Ordering, TheOrderActionOpensNothingWithoutRowsOrWithoutItems) {
    showTiles("OrderingData", 0);
    EXPECT_TRUE(orderOpensNothing()) << "no rows";
    // The reverse of the first half: there are rows now, but the plain CallerData offers no items.
    // Each half lacks just one of the two things the action needs.
    showTiles("CallerData", 3);
    EXPECT_TRUE(orderOpensNothing()) << "no ordering data";
    EXPECT_FALSE(caller->popupController());
}

}  // namespace
