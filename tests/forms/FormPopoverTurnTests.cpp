// A form in its popover on the pad while the pad turns: it stands and measures as it would
// had it opened on the turned screen, and still takes taps there.

#include <gtest/gtest.h>

#include "forms/BridgeDetailViewController.h"
#include "forms/PreferencesDetailViewController.h"
#include "foundation/Preferences.h"
#include "platform/ui/UIGeometry.h"
#include "tests/forms/DetailFormTesting.h"

namespace {

class FormPopoverTurn : public DetailFormTest {
protected:
    void SetUp() override {
        DetailFormTest::SetUp();
        if (!delegate()->currentPreferences()) delegate()->setCurrentPreferences(std::make_shared<Preferences>());
    }
    std::shared_ptr<QuickDetailViewController> openForm(const std::string& formClass) {
        if (formClass == "PreferencesDetailViewController") return open(formClass, Value(delegate()->currentPreferences()));
        return open(formClass, Value(Bridge::Add()));
    }
    // The bubble, in window coordinates.
    CGRect bubble() const {
        PopoverView* box = caller->popupController()->contentView();
        return box->convertRectToView(box->bounds(), nullptr);
    }
    void turn(bool toLandscape) {
        landscape(toLandscape);
        driver->settle();
    }
};

TEST_F(FormPopoverTurn, AFormTurnedWithThePadStandsWhereItWouldHaveOpenedOnTheTurnedScreen) {
    for (const char* formClass : {"BridgeDetailViewController", "PreferencesDetailViewController"}) {
        for (bool openedInLandscape : {false, true}) {
            SCOPED_TRACE(std::string(formClass) + (openedInLandscape ? " opened in landscape" : " opened in portrait"));
            // Where it stands when it opens on the screen it is turned to.
            showCaller("ipad");
            turn(!openedInLandscape);
            ASSERT_TRUE(openForm(formClass));
            const CGRect wanted = bubble();
            caller->dismissPopup();
            driver->settle();

            turn(openedInLandscape);
            ASSERT_TRUE(openForm(formClass));
            const CGRect opened = bubble();
            ASSERT_NE(opened, wanted) << "the two screens place it differently";
            turn(!openedInLandscape);
            ASSERT_TRUE(caller->popupController());
            EXPECT_EQ(bubble(), wanted) << NSStringFromCGRect(bubble()) << " instead of " << NSStringFromCGRect(wanted);
            EXPECT_EQ(CGRectIntersection(driver->window().bounds(), bubble()), bubble()) << "on the screen";
            EXPECT_EQ(caller->popupController()->contentSize(), caller->dataController()->lastDetailViewController()->popupContentSize());
            driver->snap(std::string("form-turned-") + formClass + (openedInLandscape ? "-to-portrait.png" : "-to-landscape.png"));

            // Turned back, it is where it opened.
            turn(openedInLandscape);
            EXPECT_EQ(bubble(), opened);
            ASSERT_TRUE(driver->tap("Close")) << "its button takes a tap where it now is";
            EXPECT_FALSE(caller->popupController());
        }
    }
}

}  // namespace
