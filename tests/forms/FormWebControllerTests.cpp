// A form filled from a JSON document at a URL, served here by a URL protocol of the test's own.

#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "forms/FormDialogWebController.h"
#include "forms/FormLabelElement.h"
#include "foundation/MessageHelper.h"
#include "foundation/MessageRecorder.h"
#include "platform/net/NSURLError.h"
#include "platform/net/NSURLProtocol.h"
#include "tests/forms/FormScreenTesting.h"
#include "tests/support/RunLoopTesting.h"

namespace {

// "testform://NAME": the text served under NAME; a name served nothing fails to load.
class TestFormProtocol final : public NSURLProtocol {
public:
    using NSURLProtocol::NSURLProtocol;
    // Claims only the "testform" scheme; requests with other schemes are left to other protocols.
    static bool canInitWithRequest(const NSURLRequest& request) { return request.URL().scheme() == "testform"; }
    static NSURLRequest canonicalRequestForRequest(const NSURLRequest& request) { return request; }
    void startLoading() override {
        const std::string name = request().URL().absoluteString().substr(std::string("testform://").size());
        auto found = served().find(name);
        if (found == served().end()) {
            // The description given here is the text that the alert must show in the transfer
            // error test. Returning at once keeps the failure from being followed by a response or
            // data.
            client().URLProtocolDidFailWithError(*this, NSError::withDescription(NSURLErrorDomain, NSURLErrorCannotConnectToHost,
                                                                                 "Could not connect to the server."));
            return;
        }
        // A successful load reports in a fixed order: response, data, finish. The type is left
        // open and the length is given as -1, meaning unknown.
        client().URLProtocolDidReceiveResponse(*this, std::make_shared<NSURLResponse>(request().URL(), std::nullopt, -1, std::nullopt),
                                               NSURLCacheStoragePolicy::NotAllowed);
        client().URLProtocolDidLoadData(*this, Bytes(found->second.begin(), found->second.end()));
        client().URLProtocolDidFinishLoading(*this);
    }
    // Nothing to cancel, since startLoading delivers everything before it returns.
    void stopLoading() override {}
    // Written before any load starts, read by loads only.
    static std::map<std::string, std::string>& served() {
        static std::map<std::string, std::string> texts{{"server", R"({"name": "Office bridge"})"}, {"junk", "not json"}};
        return texts;
    }
};

class FormWebTest : public FormScreenTest {
protected:
    void SetUp() override {
        FormScreenTest::SetUp();
        // A function-local static, so the protocol is registered once per process although SetUp
        // runs for every test.
        static const bool registered = NSURLProtocol::registerClass(NSURLProtocol::classOf<TestFormProtocol>("TestFormProtocol"));
        (void)registered;
        // The name registered here is the one load() sets as the root's controllerName, which is
        // how show() comes to create a web controller.
        registerClass(Class<Object>::of<FormDialogWebController>("FormDialogWebController"));
    }
    // A form whose one row shows the document's "name", loaded from `url`.
    std::shared_ptr<FormDialogWebController> load(const std::string& url, FormLabelElementPtr& row) {
        // "Before" lets the tests tell three outcomes apart: replaced by the document, cleared, or
        // left alone.
        row = std::make_shared<FormLabelElement>("Name", Value("Before"));
        row->setBind("value:name");
        auto root = rootOf({sectionOf({row})});
        root->setControllerName("FormDialogWebController");
        // The URL travels as the root's object.
        root->setObject(Value(url));
        auto web = std::dynamic_pointer_cast<FormDialogWebController>(show(root));
        // The network indicator going off marks the end of the load, whether it succeeded or
        // failed, so the tests can check the row straight afterwards.
        EXPECT_TRUE(runUntil([&] { return !UIApplication::sharedApplication().isNetworkActivityIndicatorVisible(); }))
            << "the page never finished loading";
        driver->settle();
        return web;
    }
};

TEST_F(FormWebTest, TheDocumentFillsTheForm) {
    FormLabelElementPtr row;
    auto web = load("testform://server", row);
    ASSERT_TRUE(web);
    EXPECT_EQ(web->url(), "testform://server");
    EXPECT_EQ(row->value(), Value("Office bridge"));
    EXPECT_NE(driver->viewWithText("Office bridge"), nullptr);
    // The loading overlay stays in the table after the load and is only hidden, hence the check
    // that it exists before the check on its state.
    UIView* overlay = web->formDialogTableView()->viewWithTag(FormDialogController::loadingViewTag);
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_TRUE(MessageHelper::recorder().messages().empty());
}

TEST_F(FormWebTest, ATransferErrorEmptiesTheFormWithOneAlert) {
    FormLabelElementPtr row;
    load("testform://missing", row);
    EXPECT_TRUE(row->value().isNone());
    // The alert may be recorded later than the indicator goes off, so it gets a wait of its own
    // before the messages are counted.
    ASSERT_TRUE(runUntil([] { return !MessageHelper::recorder().messages().empty(); }));
    auto messages = MessageHelper::recorder().messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Error");
    EXPECT_EQ(messages[0].message, "Could not connect to the server.");
}

// The transfer itself succeeds here and only the parsing fails. Unlike a transfer error, that
// neither clears the row nor raises an alert.
TEST_F(FormWebTest, ADocumentThatIsNotJsonLeavesTheFormAsItWas) {
    FormLabelElementPtr row;
    load("testform://junk", row);
    EXPECT_EQ(row->value(), Value("Before"));
    EXPECT_TRUE(MessageHelper::recorder().messages().empty());
}

}  // namespace
