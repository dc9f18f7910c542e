// The work-item lists' add and edit: the lookups the form asks before it is built (kept for
// the list once the bridge gave them, states and reasons per form), the item the form starts
// from, and the save's checks and calls. The form here is a stand-in that asks the lookups as
// the real one does.

#include <gtest/gtest.h>

#include <functional>

#include "Controller/TFS/TFSBridgeDataController.h"
#include "platform/dispatch/DispatchQueue.h"
#include "screens/DetailForm.h"
#include "tests/Controller/TFS/TFSChainTesting.h"

namespace {

// Takes the real form's place and records what it is handed. The data controller runs the lookups,
// createForm copies their results, and loadData keeps the item and publishes the form through
// last, which is what the tests wait for.
class WorkItemFormStandIn : public BaseViewController, public DetailForm {
public:
    std::string className() const override { return "WorkItemDetailViewController"; }
    void initProperties() override {}
    // Hands ready on to the data controller, which decides whether the form goes ahead. With the
    // list's controller gone, ready runs at once, so the opening is not left waiting, and
    // createForm then leaves lookups empty.
    void fetchLookups(std::function<void()> ready) override {
        if (auto data = list.lock()) return data->fetchWorkItemLookups(std::move(ready));
        ready();
    }
    void createForm(const std::optional<std::string>&) override {
        // Read inside the call, because the thread that matters is the one the form is built on.
        builtOnMain = DispatchQueue::isMainThread();
        auto data = list.lock();
        if (!data) return;
        // The order is fixed: types, users, areas, iterations, states, reasons. The tests compare
        // by position, so lookups[2] is the areas, and a change of order here has to be made in
        // their expected lists too.
        lookups = {data->getWorkItemTypes(), data->getValidUsers(), data->getAreas(),
                   data->getIterations(), data->getStates(),    data->getReasons()};
    }
    // Setting last is the signal that a form was opened. While it stays null the tests take it
    // that no form was built, so it is set here, with the item already in place, and nowhere
    // earlier.
    void loadData(const Value& row) override {
        item = row.asObjectOf<WorkItem>();
        last = std::static_pointer_cast<WorkItemFormStandIn>(baseSelf());
    }
    CGSize popupContentSize() const override { return {600, 525}; }

    std::vector<std::vector<std::string>> lookups;
    WorkItemPtr item;
    bool builtOnMain = false;

    // The list whose data controller the form asks; the form shown last.
    static inline std::weak_ptr<TFSBridgeDataController> list;
    // A strong reference, so a test can still read the form after it has left the screen. It is
    // static and outlives a test, which is why the fixture clears it before and after each one,
    // while list is weak and keeps no controller alive.
    static inline std::shared_ptr<WorkItemFormStandIn> last;
};

class WorkItems : public TFSChainTest {
protected:
    void SetUp() override {
        TFSChainTest::SetUp();
        registerClass(Class<Object>::of<WorkItemFormStandIn>("WorkItemDetailViewController"));
        WorkItemFormStandIn::last = nullptr;
    }
    void TearDown() override {
        // Let go before the base takes the fixture apart, or the static would carry this test's
        // form past it.
        WorkItemFormStandIn::last = nullptr;
        TFSChainTest::TearDown();
    }
    ChainGridPtr workItems(UIDriver& driver) {
        ChainGridPtr list = openTile(driver, project(driver), "WorkItems");
        if (list) WorkItemFormStandIn::list = list->data<TFSBridgeDataController>();
        return list;
    }
    // The add or edit button; the form that was shown.
    std::shared_ptr<WorkItemFormStandIn> open(UIDriver& driver, const ChainGridPtr& list, const std::string& action) {
        // Cleared first, so that the wait below can only be met by a form opened by this press. If
        // none comes in time the result is null, which the callers assert on.
        WorkItemFormStandIn::last = nullptr;
        press(list, action);
        if (!runUntil([] { return WorkItemFormStandIn::last != nullptr; })) return nullptr;
        driver.settle();
        return WorkItemFormStandIn::last;
    }
};

TEST_F(WorkItems, ListsAreAskedOncePerListStatesAndReasonsForEveryForm) {
    UIDriver driver("ipad");
    ChainGridPtr list = workItems(driver);
    ASSERT_TRUE(list);

    auto added = open(driver, list, "add:");
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->builtOnMain);
    const std::vector<std::vector<std::string>> lookups = {
        {"None", "Bug", "Task"}, {"None", "Ada Lovelace", "Grace Hopper"}, {"None", "Harbour", "Harbour\\Web"},
        {"None", "Harbour", "Harbour\\Sprint 12"}, {"None", "Active", "Closed"}, {"None", "New", "Fixed"}};
    EXPECT_EQ(added->lookups, lookups);
    EXPECT_EQ(parametersOf("GetWorkItemTypes"), texts({kCollectionId, "Harbour"}));
    EXPECT_EQ(parametersOf("GetAssignedTo"), texts({kCollectionId}));
    // A new item has no type or state yet, so both go as empty texts. The edit further down sends
    // the item's own values instead: Bug and Active for the states, and New as well for the
    // reasons.
    EXPECT_EQ(parametersOf("GetStates"), texts({kCollectionId, "Harbour", "", ""}));
    EXPECT_EQ(parametersOf("GetReasons"), texts({kCollectionId, "Harbour", "", "", ""}));
    ASSERT_TRUE(added->item);
    EXPECT_EQ(added->item->Project, "Harbour");
    // A new item starts in the project's root: its area and iteration are both the project's name.
    EXPECT_EQ(added->item->AreaPath, "Harbour");
    EXPECT_EQ(added->item->IterationPath, "Harbour");
    EXPECT_EQ(added->item->Title, "");

    list->selected = 0;
    auto edited = open(driver, list, "edit:");
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->lookups[2], (std::vector<std::string>{"None", "Harbour", "Harbour\\Web"}));
    // Requests are not cleared between the two forms, so the counts cover both: one means only the
    // add asked, and the two calls of GetStates are one for each form.
    for (const char* kept : {"GetWorkItemTypes", "GetAssignedTo", "GetAreas", "GetIterations"}) EXPECT_EQ(sent(kept).size(), 1u) << kept;
    EXPECT_EQ(sent("GetStates").size(), 2u);
    EXPECT_EQ(parametersOf("GetStates"), texts({kCollectionId, "Harbour", "Bug", "Active"}));
    EXPECT_EQ(parametersOf("GetReasons"), texts({kCollectionId, "Harbour", "Bug", "Active", "New"}));
    ASSERT_TRUE(edited->item);
    EXPECT_EQ(edited->item->Id, "4711");
    EXPECT_EQ(edited->item->Title, "Crash when the port is empty");
    EXPECT_EQ(edited->item->AssignedTo, "Ada Lovelace");
}

// The first lookup, a list a save needs, goes alone: a bridge that answers nothing is told
// once, and nothing more is asked. Once it answered, no list waits for another: the other five
// are out by the time the slowest answer is back.
TEST_F(WorkItems, TheFirstLookupGoesAloneThenTheRestTogether) {
    UIDriver driver("ipad");
    ChainGridPtr list = workItems(driver);
    ASSERT_TRUE(list);
    const char* const lookups[] = {"GetWorkItemTypes", "GetAreas", "GetIterations", "GetStates", "GetReasons", "GetAssignedTo"};
    // Gives the lookups sent so far in the order of the array above, not the order of sending. It
    // tells which were asked, and the tests learn about order by looking at it at a chosen moment.
    const auto asked = [&] {
        std::vector<std::string> found;
        for (const char* lookup : lookups)
            if (!sent(lookup).empty()) found.push_back(lookup);
        return found;
    };

    bridge.setOverride(FakeBridge::Override{.closeConnection = true});
    press(list, "add:");
    // An alert alone is not enough to stop on: waiting until every request is answered and the
    // busy sign is gone lets a second call or a second alert show up before they are counted.
    ASSERT_TRUE(runUntil([&] { return !alerts().empty() && bridge.answeredAll() && list->hudCount() == 0; }));
    driver.settle();
    // The override holds for every call until it is removed, so it is lifted before the next step.
    bridge.setOverride(std::nullopt);
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_EQ(asked(), std::vector<std::string>{"GetWorkItemTypes"});
    EXPECT_EQ(WorkItemFormStandIn::last, nullptr);
    closeMessages(driver);
    MessageHelper::recorder().clear();
    bridge.clearRequests();

    // The reasons are refused once every lookup has been asked; their alert notes what had been asked by then.
    bridge.setOverrideFor(tfsType("WorkItem"), "GetReasons",
                          {.held = true, .body = R"({"Success": false, "Message": "TF14045: busy.", "Rows": []})", .times = 1});
    // Notes the moment an alert is presented, which a look at the requests after the wait could
    // not tell apart from calls sent later.
    class NotingPresenter : public MessagePresenter {
    public:
        void present(const MessageAlert&) override { note(); }
        std::function<void()> note;
    };
    std::vector<std::string> askedWhenRefused;
    auto presenter = std::make_shared<NotingPresenter>();
    presenter->note = [&] { askedWhenRefused = asked(); };
    MessageHelper::setPresenter(presenter);
    press(list, "add:");
    // Expected rather than asserted, because stopping here would leave the reply held and the
    // presenter installed, and that presenter's note refers to this test's local variables.
    EXPECT_TRUE(runUntil([&] { return asked().size() == std::size(lookups); }));
    bridge.releaseHeld();
    const bool refused = runUntil([&] { return !askedWhenRefused.empty() && bridge.answeredAll() && list->hudCount() == 0; });
    // The outcome is kept in refused so that the presenter is put back first, whether or not the
    // wait succeeded, and only then may the assertion end the test.
    MessageHelper::setPresenter(nullptr);
    ASSERT_TRUE(refused);
    driver.settle();
    EXPECT_EQ(askedWhenRefused, std::vector<std::string>(std::begin(lookups), std::end(lookups)));
    EXPECT_EQ(WorkItemFormStandIn::last, nullptr);
    closeMessages(driver);
    MessageHelper::recorder().clear();
    bridge.clearRequests();

    // Editing on a new visit of the list, the type is not asked: the states go first, alone,
    // ahead of the areas the form shows before them.
    list = workItems(driver);
    ASSERT_TRUE(list);
    bridge.clearRequests();
    bridge.setOverride(FakeBridge::Override{.closeConnection = true});
    list->selected = 0;
    press(list, "edit:");
    ASSERT_TRUE(runUntil([&] { return !alerts().empty() && bridge.answeredAll() && list->hudCount() == 0; }));
    driver.settle();
    bridge.setOverride(std::nullopt);
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_EQ(asked(), std::vector<std::string>{"GetStates"});
    EXPECT_EQ(WorkItemFormStandIn::last, nullptr);
}

TEST_F(WorkItems, AddAndEditOpenNothingOnOtherLists) {
    UIDriver driver("ipad");
    ChainGridPtr builds = openTile(driver, project(driver), "Builds");
    ASSERT_TRUE(builds);
    // A row is selected so that edit has something to work on, and does not stay closed merely for
    // want of a selection.
    builds->selected = 0;
    WorkItemFormStandIn::list = builds->data<TFSBridgeDataController>();
    press(builds, "add:");
    press(builds, "edit:");
    driver.settle();
    EXPECT_EQ(WorkItemFormStandIn::last, nullptr);
    EXPECT_TRUE(sent("GetWorkItemTypes").empty());
}

TEST_F(WorkItems, SaveRefusesWhatIsMissingAndSendsTheItemAsAnObject) {
    UIDriver driver("ipad");
    ChainGridPtr list = workItems(driver);
    ASSERT_TRUE(list);
    auto form = open(driver, list, "add:");
    ASSERT_TRUE(form && form->item);
    auto data = list->data<TFSBridgeDataController>();
    // The form's choices left at "None".
    form->item->Type = "None";
    form->item->State = "None";
    form->item->Reason = "None";
    form->item->AssignedTo = "None";
    data->saveRow(Value(form->item), form);
    driver.settle();
    // All six checks are told in one message, in this order. A choice left at "None" counts as
    // missing just as the empty title does, and nothing is sent to the bridge.
    EXPECT_EQ(messages(), std::vector<std::string>{"Information: WorkItem type is invalid.\r\nTitle is invalid.\r\nDescription is invalid.\r\n"
                                                   "Assigned To is invalid.\r\nState is invalid.\r\nReason is invalid."});
    EXPECT_TRUE(sent("CreateWorkItem").empty());
    closeMessages(driver);
    MessageHelper::recorder().clear();

    // Refers to the form's own item, so the values set here are the ones saved below. The area and
    // iteration are not touched and go out as the form started them, "Harbour".
    WorkItem& item = *form->item;
    item.Type = "Bug";
    item.Title = "Port 0 accepted";
    item.Description = "A port of 0 is saved.";
    item.AssignedTo = "Grace Hopper";
    item.State = "Active";
    item.Reason = "New";
    data->saveRow(Value(form->item), form);
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    EXPECT_EQ(messages(), std::vector<std::string>{"Information: WorkItem 4712 created."});
    const Array parameters = parametersOf("CreateWorkItem");
    ASSERT_EQ(parameters.size(), 2u);
    EXPECT_EQ(parameters[0], Value(kCollectionId));
    Dictionary expected;
    for (auto [key, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Id", ""}, {"Title", "Port 0 accepted"}, {"Description", "A port of 0 is saved."}, {"AreaPath", "Harbour"},
             {"IterationPath", "Harbour"}, {"State", "Active"}, {"Reason", "New"}, {"AssignedTo", "Grace Hopper"},
             {"Type", "Bug"}, {"Project", "Harbour"}})
        expected.set(key, Value(value));
    // Compared as a whole, so a property too many fails as surely as one missing. The new item's
    // Id is among them, as an empty text.
    EXPECT_EQ(parameters[1], Value(expected));
    closeMessages(driver);

    // An edited item carries its Id and is updated; a property without a value stays out.
    list->selected = 0;
    auto edit = open(driver, list, "edit:");
    ASSERT_TRUE(edit && edit->item);
    edit->item->Description.reset();
    edit->item->Description = "Still crashes.";
    // Without a value the key is left out of the object altogether, unlike the empty Id of the new
    // item above, which is sent.
    edit->item->IterationPath.reset();
    data->saveRow(Value(edit->item), edit);
    ASSERT_TRUE(waitForCall("UpdateWorkItem"));
    const Value sentItem = parametersOf("UpdateWorkItem").at(1);
    EXPECT_EQ(sentItem["Id"], Value("4711"));
    EXPECT_EQ(sentItem["Description"], Value("Still crashes."));
    EXPECT_FALSE(sentItem.asDictionary().contains("IterationPath"));
}

TEST_F(WorkItems, ASaveTheBridgeNeverAnsweredSaysSoOnce) {
    UIDriver driver("ipad");
    ChainGridPtr list = workItems(driver);
    ASSERT_TRUE(list);
    list->selected = 0;
    auto form = open(driver, list, "edit:");
    ASSERT_TRUE(form && form->item);
    // No limit on times, so a repeated call would fail too and add a second message to the count
    // below.
    bridge.setOverrideFor(tfsType("WorkItem"), "UpdateWorkItem", {.closeConnection = true});
    list->data<TFSBridgeDataController>()->saveRow(Value(form->item), form);
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    driver.settle();
    const std::vector<std::string> shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    // Matches only at the very start of the text: the title must be "Error", while the wording
    // after it is left open.
    EXPECT_EQ(shown[0].rfind("Error: ", 0), 0u) << shown[0];
}

}  // namespace
