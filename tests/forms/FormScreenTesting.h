/*
 * Puts a form tree, such as one made with sectionOf and rootOf, into a live window and gives tests
 * access to its cells, text fields and first responder. A test calls show() first, because the
 * accessors dereference the form and driver it creates without checking them. Every call to show()
 * replaces the screen before it.
 */
#pragma once

// Forms on screen: a fresh home with the theme installed, a window on a chosen device under
// the test clock, and helpers to show a form, find its rows and type into its fields.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "forms/FormClasses.h"
#include "forms/FormDialogController.h"
#include "forms/FormEntryTableViewCell.h"
#include "forms/FormSection.h"
#include "platform/dispatch/TestClock.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIViewAnimation.h"
#include "tests/foundation/ui/ScreenHome.h"
#include "tests/support/ui/UIDriver.h"

class FormScreenTest : public ScreenHome {
protected:
    void SetUp() override {
        ScreenHome::SetUp();
        registerFormClasses();
    }
    void TearDown() override {
        // Running animations are finished while the views they work on still exist. Then the
        // controllers go, then the window, and the home they were shown in goes last.
        UIViewAnimation::finishAll();
        navigation.reset();
        form.reset();
        driver.reset();
        ScreenHome::TearDown();
    }
    // Shows the root in a form controller inside a navigation controller.
    FormDialogControllerPtr show(const FormRootElementPtr& root, const std::string& device = "ipad") {
        // Destroys the old driver before the new one is built; assigning alone would construct the
        // second while the first was still alive.
        driver.reset();
        driver = std::make_unique<UIDriver>(device);
        installTheme();
        // The controller's class can depend on the root: with a controllerName set, a registered
        // subclass may come back.
        form = FormDialogController::controllerForRoot(root);
        navigation = std::make_shared<UINavigationController>(form);
        driver->setRoot(navigation);
        driver->settle();
        return form;
    }
    FormDialogTableView& table() { return *form->formDialogTableView(); }
    UITableViewCellPtr cellOf(const FormElement& element) { return table().cellForElement(element); }
    // Gives null when the row has no cell at the moment or when its cell is not an entry cell, so
    // check the result before using it.
    FormTextField* fieldOf(const FormElement& element) {
        auto cell = std::dynamic_pointer_cast<FormEntryTableViewCell>(cellOf(element));
        return cell ? cell->textField() : nullptr;
    }
    UIResponder* firstResponder() { return driver->window().firstResponder(); }

    // Declared first, so the clock is constructed before the driver and controllers and outlives
    // them.
    TestClock clock;
    std::unique_ptr<UIDriver> driver;
    FormDialogControllerPtr form;
    std::shared_ptr<UINavigationController> navigation;
};

inline FormSectionPtr sectionOf(std::vector<FormElementPtr> elements, std::string title = {}) {
    auto section = std::make_shared<FormSection>(std::move(title));
    for (auto& element : elements) section->addElement(element);
    return section;
}

inline FormRootElementPtr rootOf(std::vector<FormSectionPtr> sections, std::string title = "Form") {
    auto root = std::make_shared<FormRootElement>();
    root->setTitle(std::move(title));
    root->setGrouped(true);
    for (auto& section : sections) root->addSection(section);
    return root;
}
