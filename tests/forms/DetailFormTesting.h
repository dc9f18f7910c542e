#pragma once

// Detail forms opened from a real grid screen: the application's forms registered, a caller
// whose data controller keeps what it is asked to save (stored records are saved in the
// context), and helpers to open a form, find its elements and close it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/DetailFormClasses.h"
#include "forms/FormEntryTableViewCell.h"
#include "forms/FormSection.h"
#include "forms/QuickDetailViewController.h"
#include "foundation/Bridge.h"
#include "platform/dispatch/TestClock.h"
#include "platform/store/NSManagedObject.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIViewAnimation.h"
#include "tests/screens/GridTesting.h"

// Tiles, and a save that answers `answer` and stores a record row.
class CallerData : public TileData {
public:
    std::string className() const override { return "CallerData"; }

    bool saveRow(const Value& row) override {
        saved.push_back(row);
        if (!answer) return false;
        if (auto record = row.asObjectOf<NSManagedObject>()) return QuorAppDelegate::ApplicationDelegate()->saveContext();
        return true;
    }
    void saveRow(const Value& row, const std::shared_ptr<DetailForm>& sender) override {
        savedBySender.push_back(row);
        if (answer && sender) sender->afterSave();
    }

    static inline bool answer = true;
    std::vector<Value> saved;
    std::vector<Value> savedBySender;
};

class DetailFormTest : public GridScreenTest {
protected:
    void SetUp() override {
        GridScreenTest::SetUp();
        registerDetailFormClasses();
        registerClass(Class<Object>::of<CallerData>("CallerData"));
        CallerData::answer = true;
    }
    void TearDown() override {
        UIViewAnimation::finishAll();
        caller.reset();
        navigation.reset();
        driver.reset();
        GridScreenTest::TearDown();
    }

    // A tile screen over CallerData on the device, shown.
    MainCollectionViewControllerPtr showCaller(const std::string& device = "ipad") {
        driver.reset();
        driver = std::make_unique<UIDriver>(device);
        auto screen = tileScreen();
        screen->dataController = Class<BaseDataController>::named("CallerData");
        caller = showMain(*driver, screen);
        return caller;
    }
    std::shared_ptr<CallerData> callerData() const { return std::dynamic_pointer_cast<CallerData>(caller->dataController()); }

    // The form of that class opened by the caller on the row, shown; nullptr when none came.
    template <class Form = QuickDetailViewController>
    std::shared_ptr<Form> open(const std::string& formClass, const Value& row,
                               const std::optional<std::string>& title = std::nullopt) {
        caller->dataController()->setLastDetailViewController(nullptr);
        caller->ShowDetail(row, Class<DetailForm>::named(formClass), title);
        std::shared_ptr<DetailForm> opened;
        // The tree is built on another queue.
        EXPECT_TRUE(runUntil([&] { return (opened = caller->dataController()->lastDetailViewController()) != nullptr; }))
            << "the form never opened";
        driver->settle();
        return std::dynamic_pointer_cast<Form>(opened);
    }

    static std::string titleOf(const FormElementPtr& item) {
        auto titled = std::dynamic_pointer_cast<FormRootElement>(item);
        return titled ? titled->title() : std::string();
    }
    // The element of the form with that title, of that kind; nullptr when there is none.
    template <class Element = FormElement>
    static std::shared_ptr<Element> element(const QuickDetailViewController& form, const std::string& title) {
        for (const FormSectionPtr& section : form.root()->sections())
            for (const FormElementPtr& item : section->elements())
                if (titleOf(item) == title) return std::dynamic_pointer_cast<Element>(item);
        return nullptr;
    }
    // The titles of the form's elements, section by section.
    static std::vector<std::vector<std::string>> titles(const QuickDetailViewController& form) {
        std::vector<std::vector<std::string>> found;
        for (const FormSectionPtr& section : form.root()->sections()) {
            found.emplace_back();
            for (const FormElementPtr& item : section->elements()) found.back().push_back(titleOf(item));
        }
        return found;
    }
    // Scrolls the form until the element with that title is in sight.
    void reveal(QuickDetailViewController& form, const std::string& title) {
        FormElementPtr item = element(form, title);
        ASSERT_TRUE(item) << title;
        auto index = form.formDialogTableView()->indexForElement(*item);
        ASSERT_TRUE(index) << title;
        form.formDialogTableView()->scrollToRowAtIndexPath(*index, UITableViewScrollPosition::Middle, false);
        driver->settle();
    }
    FormTextField* fieldOf(QuickDetailViewController& form, const std::string& title) {
        FormElementPtr item = element(form, title);
        auto cell = item ? std::dynamic_pointer_cast<FormEntryTableViewCell>(form.formDialogTableView()->cellForElement(*item)) : nullptr;
        return cell ? cell->textField() : nullptr;
    }
    // Puts the text in the field as typing would, or empties it with its clear button.
    void typeInto(QuickDetailViewController& form, const std::string& title, const std::string& text) {
        reveal(form, title);
        FormTextField* field = fieldOf(form, title);
        ASSERT_NE(field, nullptr) << title;
        field->becomeFirstResponder();
        driver->settle();
        ASSERT_TRUE(field->isClearButtonShown() || field->text().empty()) << title;
        if (!field->text().empty()) {
            const CGRect clear = field->convertRectToView(field->clearButtonRectForBounds(field->bounds()), nullptr);
            ASSERT_TRUE(driver->tapAt(CGRectGetMidX(clear), CGRectGetMidY(clear))) << title;
        }
        if (!text.empty()) { ASSERT_TRUE(driver->type(text)) << title; }
        // Done: the keyboard goes.
        field->resignFirstResponder();
        driver->settle();
    }
    static std::vector<MessageAlert> alerts() { return MessageHelper::recorder().messages(); }
    static void landscape(bool on) {
        UIDevice::currentDevice().setOrientation(on ? UIInterfaceOrientation::LandscapeLeft : UIInterfaceOrientation::Portrait);
    }

    TestClock clock;
    std::unique_ptr<UIDriver> driver;
    MainCollectionViewControllerPtr caller;
};
