// The filter screen's Search over an opener that is a grid of its own kind (not the grid
// screen class): the opener loads its first page with the conditions, and the filter screen
// closes as the device shows it.

#include <gtest/gtest.h>

#include <algorithm>

#include "bridge/Filter.h"
#include "foundation/DeviceHelper.h"
#include "screens/FilterDataController.h"
#include "screens/ScreenFactory.h"
#include "tests/screens/ScreenTesting.h"

namespace {

class ConditionSearch : public BridgeScreenTest {
protected:
    void SetUp() override {
        BridgeScreenTest::SetUp();
        registerClass(Class<Object>::of<FilterDataController>("FilterDataController"));
    }
};

TEST_F(ConditionSearch, SearchReloadsTheFirstPageOfAnyGridThatOpenedTheFilters) {
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        UIDriver driver(device);
        auto opener = showGrid(driver, tablesScreen(), databasesNode());
        ASSERT_TRUE(loadFirstPage(opener));
        auto filter = std::make_shared<Filter>();
        filter->Header = filter->Column = "Name";
        filter->Operator = "Contains";
        filter->Value = "sales";
        opener->data()->filters() = {filter};

        // A popup on a pad, a pushed screen on a phone.
        ParentPtr node = opener->createParent();
        auto filters = TestGrid::make(ScreenFactory().GetScreen(SCREEN_INQUERY_GENERAL, node), node);
        filters->setCallingViewController(opener);
        if (DeviceHelper::isIPAD())
            opener->showSimplePopupcontroller(std::make_shared<UINavigationController>(filters), {500, 500}, CGPointZero, true);
        else
            navigation->pushViewController(filters, false);
        driver.settle();
        // This grid loads when told, as the test grid does.
        filters->data()->loadData(node);
        ASSERT_EQ(filters->data()->count(), 1u);

        performSelector(*filters->dataController(), "searchTouched:");
        driver.settle();
        EXPECT_NE(std::find(opener->asked.begin(), opener->asked.end(), "navigatePage First"), opener->asked.end());
        EXPECT_TRUE(opener->dataController()->queryChanged());
        EXPECT_FALSE(opener->simplepopupController());
        EXPECT_EQ(navigation->topViewController(), opener);
    }
}

}  // namespace
