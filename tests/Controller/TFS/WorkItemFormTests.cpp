// The work-item form itself, opened from the project's work items: its choices from the
// lookups, no form when a lookup fails, the typed "Assigned to" when there are no users, what
// becomes of the form when its save is taken, refused or never answered, and its Detail text
// typed on a phone or a pad through turns.

#include <gtest/gtest.h>

#include <map>

#include "Controller/TFS/TFSBridgeDataController.h"
#include "forms/FormEntryElement.h"
#include "forms/FormLabelElement.h"
#include "forms/FormMultilineTextViewController.h"
#include "forms/FormRadioElement.h"
#include "forms/FormSection.h"
#include "forms/QuickDetailViewController.h"
#include "tests/Controller/LookupFailureTesting.h"
#include "platform/ui/UIKeyboard.h"
#include "tests/Controller/TFS/TFSChainTesting.h"

namespace {

class WorkItemForm : public TFSChainTest {
protected:
    // The form of add (1) or edit (2) on the project's work items.
    QuickDetailViewControllerPtr open(UIDriver& driver, const ChainGridPtr& list, std::uint64_t button) {
        auto data = list->data<TFSBridgeDataController>();
        data->setLastDetailViewController(nullptr);
        data->setLastClickedButton(button);
        if (button == 1) data->addRow();
        else data->editRow();
        std::shared_ptr<DetailForm> opened;
        EXPECT_TRUE(runUntil([&] { return (opened = data->lastDetailViewController()) != nullptr; })) << "the form never opened";
        driver.settle();
        return std::dynamic_pointer_cast<QuickDetailViewController>(opened);
    }
    static FormElementPtr element(const QuickDetailViewController& form, const std::string& title) {
        for (const FormSectionPtr& section : form.root()->sections())
            for (const FormElementPtr& item : section->elements())
                if (auto titled = std::dynamic_pointer_cast<FormRootElement>(item); titled && titled->title() == title) return item;
        return nullptr;
    }
    // One lookup of the form: its call, the element it fills and what the fixtures list; for a
    // list a save needs, what the person reads when the bridge lists nothing.
    struct Lookup {
        const char* service;
        const char* method;
        const char* title;
        Array items;
        const char* missing = nullptr;
    };
    static Array itemsOf(const QuickDetailViewController& form, const std::string& title) {
        auto radio = std::dynamic_pointer_cast<FormRadioElement>(element(form, title));
        return radio ? radio->items() : Array{Value("not a choice")};
    }
};

TEST_F(WorkItemForm, ChoicesComeFromTheLookupsAndTheTypeIsFixedWhenEditing) {
    UIDriver driver("ipad");
    ChainGridPtr list = openTile(driver, project(driver), "WorkItems");
    ASSERT_TRUE(list);
    QuickDetailViewControllerPtr form = open(driver, list, 1);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->root()->title(), "Add WorkItem");
    EXPECT_EQ(itemsOf(*form, "Type"), texts({"None", "Bug", "Task"}));
    EXPECT_EQ(itemsOf(*form, "Area"), texts({"None", "Harbour", "Harbour\\Web"}));
    EXPECT_EQ(itemsOf(*form, "State"), texts({"None", "Active", "Closed"}));
    EXPECT_EQ(itemsOf(*form, "Assigned to"), texts({"None", "Ada Lovelace", "Grace Hopper"}));
    EXPECT_EQ(form->popupContentSize().height, 525);
    form->dismissViewControllerAnimated(false, nullptr);
    if (auto popover = list->popupController()) popover->dismissPopoverAnimated(false);
    driver.settle();

    list->selected = 0;
    form = open(driver, list, 2);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->root()->title(), "Edit WorkItem");
    EXPECT_TRUE(std::dynamic_pointer_cast<FormLabelElement>(element(*form, "Type")));
}

// Each list a save needs (the type of a new item, its states and reasons) failing, or listing
// nothing: no form opens, on either device; the person reads the failure once, the list is as
// it was and not busy, and the next add asks again and opens the form with what the bridge then
// gives.
TEST_F(WorkItemForm, ALookupASaveNeedsThatGivesNoListOpensNoFormAndTheNextTryAsksAgain) {
    const std::vector<Lookup> lookups = {
        {"WorkItem", "GetWorkItemTypes", "Type", texts({"None", "Bug", "Task"}), "The bridge's answer holds no work-item types."},
        {"WorkItem", "GetStates", "State", texts({"None", "Active", "Closed"}), "The bridge's answer holds no states for the work item."},
        {"WorkItem", "GetReasons", "Reason", texts({"None", "New", "Fixed"}),
         "The bridge's answer holds no reasons for the work item."},
    };
    struct Case {
        const Lookup& lookup;
        LookupFailure failure;
        std::string device;
    };
    const std::vector<LookupFailure> failures = lookupFailures();
    std::vector<Case> cases;
    // Refused without a word, failed in transport and every listless success, each lookup (the
    // first goes alone, the others together); the other failures, one of them.
    for (const Lookup& lookup : lookups) {
        for (const LookupFailure& failure : failures)
            if (&failure == &failures[0] || failure.override.closeConnection) cases.push_back({lookup, failure, "ipad"});
        for (const LookupFailure& failure : listlessSuccesses(lookup.missing)) cases.push_back({lookup, failure, "ipad"});
    }
    for (const LookupFailure& failure : failures)
        if (&failure != &failures[0] && !failure.override.closeConnection) cases.push_back({lookups[1], failure, "ipad"});
    cases.push_back({lookups[2], failures[0], "iphone"});
    cases.push_back({lookups[0], listlessSuccesses(lookups[0].missing)[1], "iphone"});

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lookup.method) + ", " + c.failure.name + " on " + c.device);
        UIDriver driver(c.device);
        // A new visit of the list: nothing kept from the case before.
        ChainGridPtr list = openTile(driver, project(driver), "WorkItems");
        ASSERT_TRUE(list);
        const std::size_t depth = navigation->viewControllers().size();
        MessageHelper::recorder().clear();
        bridge.clearRequests();
        bridge.setOverrideFor(tfsType(c.lookup.service), c.lookup.method, c.failure.override);
        auto data = list->data<TFSBridgeDataController>();
        data->setLastDetailViewController(nullptr);
        data->setLastClickedButton(1);
        data->addRow();
        ASSERT_TRUE(runUntil([&] { return !alerts().empty() && bridge.answeredAll() && list->hudCount() == 0; }));
        driver.settle();
        expectToldOnceInWords(c.failure);
        EXPECT_FALSE(data->lastDetailViewController()) << "a form was built";
        EXPECT_FALSE(list->popupController()) << "a form was presented";
        EXPECT_EQ(navigation->viewControllers().size(), depth) << "a form was pushed";
        EXPECT_EQ(list->hudCount(), 0u);
        EXPECT_TRUE(navigation->toolbar()->isUserInteractionEnabled());
        EXPECT_TRUE(driver.pressAlertButton("OK"));

        QuickDetailViewControllerPtr form = open(driver, list, 1);
        ASSERT_TRUE(form);
        EXPECT_EQ(itemsOf(*form, c.lookup.title), c.lookup.items);
        EXPECT_EQ(sent(c.lookup.method).size(), 2u);
        // The lists that did come are kept for the list's forms.
        for (const char* kept : {"GetWorkItemTypes", "GetAreas", "GetIterations", "GetAssignedTo"})
            EXPECT_TRUE(std::string(kept) == c.lookup.method || sent(kept).size() <= 1u) << kept << " asked again";
        EXPECT_EQ(alerts().size(), 1u);
        list->dismissPopup();
        if (navigation->viewControllers().size() > depth) navigation->popViewControllerAnimated(false);
        driver.settle();
    }
}

// No save needs the areas, the iterations or the users: when one of them fails, or the areas or
// iterations list nothing, that is told once and the form opens all the same, without that
// list: the area and iteration show the item's own, chosen, as its save sends them (the user's
// name is typed). The next form asks again for the list that did not come.
TEST_F(WorkItemForm, AFailedLookupOfAListNoSaveNeedsStillOpensTheForm) {
    const std::vector<Lookup> lookups = {
        {"Server", "GetAreas", "Area", texts({"None", "Harbour", "Harbour\\Web"}), "The bridge's answer holds no areas for the work item."},
        {"Server", "GetIterations", "Iteration", texts({"None", "Harbour", "Harbour\\Sprint 12"}),
         "The bridge's answer holds no iterations for the work item."},
        // Listing no users is no failure (below).
        {"WorkItem", "GetAssignedTo", "Assigned to", texts({"None", "Ada Lovelace", "Grace Hopper"})},
    };
    // The edited item's own area and iteration.
    const std::map<std::string, Value> own = {{"Area", Value("Harbour")}, {"Iteration", Value("Harbour\\Sprint 12")}};
    const std::vector<LookupFailure> failures = lookupFailures();
    for (const Lookup& lookup : lookups) {
        std::vector<LookupFailure> tried = {failures[0], failures[3]};
        if (lookup.missing) {
            const std::vector<LookupFailure> listless = listlessSuccesses(lookup.missing);
            tried.insert(tried.end(), {listless[1], listless[4]});
        }
        for (const LookupFailure& failure : tried) {
            SCOPED_TRACE(std::string(lookup.method) + ", " + failure.name);
            UIDriver driver("ipad");
            ChainGridPtr list = openTile(driver, project(driver), "WorkItems");
            ASSERT_TRUE(list);
            MessageHelper::recorder().clear();
            bridge.clearRequests();
            bridge.setOverrideFor(tfsType(lookup.service), lookup.method, failure.override);
            list->selected = 0;
            QuickDetailViewControllerPtr form = open(driver, list, 2);
            ASSERT_TRUE(form);
            expectToldOnceInWords(failure);
            if (std::string(lookup.method) == "GetAssignedTo") {
                auto typed = std::dynamic_pointer_cast<FormEntryElement>(element(*form, lookup.title));
                ASSERT_TRUE(typed);
                EXPECT_EQ(typed->textValue(), std::optional<std::string>("Ada Lovelace")) << "the item's own user";
            } else {
                const Value shown = own.at(lookup.title);
                EXPECT_EQ(itemsOf(*form, lookup.title), Array{shown});
                auto choice = std::dynamic_pointer_cast<FormRadioElement>(element(*form, lookup.title));
                ASSERT_TRUE(choice);
                EXPECT_EQ(choice->selectedItem(), shown);
            }
            closeMessages(driver);
            MessageHelper::recorder().clear();
            form->onSave(Value());
            ASSERT_TRUE(waitForCall("UpdateWorkItem"));
            ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
            const Value item = parametersOf("UpdateWorkItem").at(1);
            EXPECT_EQ(item["AreaPath"], Value("Harbour"));
            EXPECT_EQ(item["IterationPath"], Value("Harbour\\Sprint 12"));
            driver.settle();
            closeMessages(driver);

            form = open(driver, list, 2);
            ASSERT_TRUE(form);
            EXPECT_EQ(itemsOf(*form, lookup.title), lookup.items);
            EXPECT_EQ(sent(lookup.method).size(), 2u);
            list->dismissPopup();
            driver.settle();
        }
    }
}

// A user list the bridge answers with no one in it (no rows, or only blank names and values of
// other kinds) is a project without users: the assignee is typed, without a word, and the list
// is kept as any other that came.
TEST_F(WorkItemForm, WithoutUsersTheAssigneeIsTypedWithoutAWord) {
    for (const char* rows : {"[]", "null", R"([null, "", "  ", 12345])"}) {
        SCOPED_TRACE(rows);
        answer("WorkItem", "GetAssignedTo", std::string(R"({"Success": true, "Message": null, "Rows": )") + rows + "}");
        UIDriver driver("ipad");
        ChainGridPtr list = openTile(driver, project(driver), "WorkItems");
        ASSERT_TRUE(list);
        MessageHelper::recorder().clear();
        bridge.clearRequests();
        for (int form = 0; form < 2; ++form) {
            QuickDetailViewControllerPtr opened = open(driver, list, 1);
            ASSERT_TRUE(opened);
            FormElementPtr assigned = element(*opened, "Assigned to");
            ASSERT_TRUE(assigned);
            EXPECT_FALSE(std::dynamic_pointer_cast<FormRadioElement>(assigned));
            EXPECT_TRUE(std::dynamic_pointer_cast<FormEntryElement>(assigned));
            list->dismissPopup();
            driver.settle();
        }
        EXPECT_TRUE(alerts().empty()) << alerts().front().message;
        EXPECT_EQ(sent("GetAssignedTo").size(), 1u) << "asked again";
    }
}

// Blank texts in a lookup's reply are no choices: the lists offer none, and a new item's empty
// type and state check none, blank or not.
TEST_F(WorkItemForm, BlankEntriesOfALookupAreNoChoices) {
    answer("WorkItem", "GetWorkItemTypes", R"({"Success": true, "Message": null, "Rows": ["", "Bug", " ", "Task"]})");
    answer("WorkItem", "GetStates", R"({"Success": true, "Message": null, "Rows": ["", "Active", "Closed", "\u3000"]})");
    answer("Server", "GetAreas", R"({"Success": true, "Message": null, "Rows": ["", "Harbour", "Harbour\\Web"]})");
    UIDriver driver("ipad");
    ChainGridPtr list = openTile(driver, project(driver), "WorkItems");
    ASSERT_TRUE(list);
    MessageHelper::recorder().clear();
    QuickDetailViewControllerPtr form = open(driver, list, 1);
    ASSERT_TRUE(form);
    EXPECT_TRUE(alerts().empty()) << alerts().front().message;
    const struct {
        const char* title;
        Array items;
    } lists[] = {{"Type", texts({"None", "Bug", "Task"})},
                 {"State", texts({"None", "Active", "Closed"})},
                 {"Area", texts({"None", "Harbour", "Harbour\\Web"})}};
    for (const auto& each : lists) {
        SCOPED_TRACE(each.title);
        EXPECT_EQ(itemsOf(*form, each.title), each.items);
    }
    for (const char* title : {"Type", "State"}) {
        auto choice = std::dynamic_pointer_cast<FormRadioElement>(element(*form, title));
        ASSERT_TRUE(choice) << title;
        EXPECT_FALSE(choice->hasValidSelection()) << title << ": " << choice->selectedItem().stringValue();
    }
    driver.snap("work-item-blank-entries.png");
}

TEST_F(WorkItemForm, TheFormClosesOnlyWhenTheBridgeTookTheItem) {
    UIDriver driver("ipad");
    ChainGridPtr list = openTile(driver, project(driver), "WorkItems");
    ASSERT_TRUE(list);
    list->selected = 0;
    QuickDetailViewControllerPtr form = open(driver, list, 2);
    ASSERT_TRUE(form);
    ASSERT_TRUE(list->popupController());

    // Never answered: one error, the form stays with its item.
    bridge.setOverrideFor(tfsType("WorkItem"), "UpdateWorkItem", {.closeConnection = true, .times = 1});
    form->onSave(Value());
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    driver.settle();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].title, "Error");
    EXPECT_TRUE(list->popupController()) << "the form stays";
    closeMessages(driver);
    MessageHelper::recorder().clear();

    // Taken: its message, the form closes.
    const std::size_t before = sent("UpdateWorkItem").size();
    form->onSave(Value());
    ASSERT_TRUE(waitForCall("UpdateWorkItem", before));
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    driver.settle();
    EXPECT_EQ(messages(), std::vector<std::string>{"Information: WorkItem 4711 updated."});
    EXPECT_EQ(parametersOf("UpdateWorkItem").at(1)["Title"], Value("Crash when the port is empty"));
    EXPECT_FALSE(list->popupController()) << "the form closes";
}

// A work item's Detail typed on a phone or a pad, a few lines or many, upright or sideways, and
// the device turned with the keys up: the caret's line stays whole between the title bar and the keys after
// each turn and as more is typed; once the keys go their room is given back, so that dragging
// down takes the text back to its first line.
TEST_F(WorkItemForm, TheDetailsLineBeingTypedStaysAboveTheKeysThroughTurns) {
    struct Case {
        const char* name;
        const char* device;
        int lines;
        bool typedSideways;
    };
    const Case cases[] = {
        {"iphone-12-sideways", "iphone", 12, true},
        {"iphone-30-upright", "iphone", 30, false},
        {"notch-17-upright", "iphone-notch", 17, false},
        {"notch-12-sideways", "iphone-notch", 12, true},
        // On the pad the editor shows in a popover whose lower part the keys cover.
        {"ipad-17-sideways", "ipad", 17, true},
        {"ipad-30-upright", "ipad", 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIDriver driver(c.device);
        turn(driver, c.typedSideways);
        ChainGridPtr list = openTile(driver, project(driver), "WorkItems");
        ASSERT_TRUE(list);
        QuickDetailViewControllerPtr form = open(driver, list, 1);
        ASSERT_TRUE(form);
        ASSERT_TRUE(driver.tap("Detail"));
        UIViewControllerPtr content;
        if (form->popoverForChildRoot()) content = form->popoverForChildRoot()->contentViewController();
        else if (form->navigationController()) content = form->navigationController()->topViewController();
        auto editor = std::dynamic_pointer_cast<FormMultilineTextViewController>(content);
        ASSERT_TRUE(editor) << "the Detail's editor is not shown";
        ASSERT_TRUE(editor->textView()->isFirstResponder());
        std::string text = "line 1";
        for (int line = 2; line <= c.lines; ++line) text += "\nline " + std::to_string(line);
        ASSERT_TRUE(driver.type(text));
        expectTypingInSightThroughTurns(driver, c.typedSideways, "\nline " + std::to_string(c.lines + 1),
                                        std::string("work-item-detail-") + c.name + "-turned.png");

        UITextView& detail = *editor->textView();
        detail.resignFirstResponder();
        driver.settle();
        ASSERT_FALSE(driver.window().keyboard().isVisible());
        EXPECT_EQ(detail.contentInset().bottom, 0) << "the keys' room is given back";
        EXPECT_LE(detail.contentOffset().y, detail.maximumContentOffset().y) << "the text stays scrolled into the keys' room";
        // Dragged down until it moves no more: at its first line.
        const CGRect shown = detail.convertRectToView(detail.bounds(), nullptr);
        for (int drag = 0; drag < 10; ++drag) {
            const double before = detail.contentOffset().y;
            ASSERT_TRUE(driver.drag({CGRectGetMidX(shown), shown.origin.y + 10}, {CGRectGetMidX(shown), CGRectGetMaxY(shown) - 10}));
            if (detail.contentOffset().y == before) break;
        }
        EXPECT_EQ(detail.contentOffset().y, detail.minimumContentOffset().y);
        turn(driver, false);
    }
}

}  // namespace
