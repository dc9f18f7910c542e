// Messages reach the presenter with their titles; error objects become STVException.

#include "foundation/MessageHelper.h"
#include "platform/foundation/NSException.h"
#include "tests/foundation/StoreHome.h"

namespace {

class MessageHelperTest : public StoreHome {};

class CollectingPresenter : public MessagePresenter {
public:
    void present(const MessageAlert& alert) override { alerts.push_back(alert); }
    std::vector<MessageAlert> alerts;
};

TEST_F(MessageHelperTest, AlertsAreTitledByKindAndClosedWithOK) {
    MessageHelper::ShowMessage("Disk full", true);
    MessageHelper::ShowMessage("Saved", false);
    MessageHelper::ShowError(std::nullopt);
    MessageHelper::ShowError(NSError::withDescription("StelvaneDomain", 7, "Broken"));
    const auto shown = alerts();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].message, "Disk full");
    EXPECT_EQ(shown[0].button, "OK");
    EXPECT_EQ(shown[1].title, "Information");
    EXPECT_FALSE(shown[1].isError);
    EXPECT_NE(shown[2].message.find("Code=7"), std::string::npos) << shown[2].message;

    // Another presenter takes over; nullptr gives the alerts back to the recorder.
    auto presenter = std::make_shared<CollectingPresenter>();
    MessageHelper::setPresenter(presenter);
    MessageHelper::ShowMessage("elsewhere", false);
    MessageHelper::setPresenter(nullptr);
    EXPECT_EQ(presenter->alerts.size(), 1u);
    EXPECT_EQ(alerts().size(), 3u);
}

TEST_F(MessageHelperTest, ErrorObjectsBecomeSTVException) {
    EXPECT_NO_THROW(MessageHelper::throwIfError(std::nullopt));
    try {
        MessageHelper::throwIfError(NSError::withDescription("StelvaneDomain", 1, "The store is gone"));
        FAIL() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), "STVException");
        EXPECT_EQ(e.reason(), "The store is gone");
    }
}

}  // namespace
