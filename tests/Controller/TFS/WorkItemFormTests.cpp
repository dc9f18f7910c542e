// The work-item form itself, opened from the project's work items: its choices from the
// lookups, the typed "Assigned to" when there are no users, and what becomes of the form when
// its save is taken, refused or never answered.

#include <gtest/gtest.h>

#include "Controller/TFS/TFSBridgeDataController.h"
#include "forms/FormEntryElement.h"
#include "forms/FormLabelElement.h"
#include "forms/FormRadioElement.h"
#include "forms/FormSection.h"
#include "forms/QuickDetailViewController.h"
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

TEST_F(WorkItemForm, WithoutUsersTheAssigneeIsTyped) {
    answer("WorkItem", "GetAssignedTo", R"({"Success": true, "Message": null, "Rows": []})");
    UIDriver driver("ipad");
    ChainGridPtr list = openTile(driver, project(driver), "WorkItems");
    ASSERT_TRUE(list);
    QuickDetailViewControllerPtr form = open(driver, list, 1);
    ASSERT_TRUE(form);
    FormElementPtr assigned = element(*form, "Assigned to");
    ASSERT_TRUE(assigned);
    EXPECT_FALSE(std::dynamic_pointer_cast<FormRadioElement>(assigned));
    EXPECT_TRUE(std::dynamic_pointer_cast<FormEntryElement>(assigned));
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

}  // namespace
