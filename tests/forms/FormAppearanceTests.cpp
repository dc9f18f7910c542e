/*
 * Checks where a form element gets its appearance and what the flat and classic looks answer. An
 * element in a form follows its root, which has either an appearance of its own or the shared
 * class default; an element outside any form goes by the class slots. The later tests build looks
 * directly and ask them for fonts, margins, headers and footers. The shared default and the slots
 * live for the whole process, so a test that changes them has to put them back before it ends.
 */
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "forms/FormClassicAppearance.h"
#include "forms/FormEntryElement.h"
#include "forms/FormFlatAppearance.h"
#include "forms/FormLabelElement.h"
#include "forms/FormRootElement.h"
#include "forms/FormSection.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"

namespace {

// Wraps the element in one section under a new root, the least that lets it take its appearance
// from a form.
FormRootElementPtr formWith(const FormElementPtr& element) {
    auto root = std::make_shared<FormRootElement>();
    auto section = std::make_shared<FormSection>("Section");
    section->addElement(element);
    root->addSection(section);
    return root;
}

TEST(FormAppearance, FormsShareOneAppearanceByDefault) {
    auto first = std::make_shared<FormLabelElement>("a", Value());
    auto second = std::make_shared<FormEntryElement>();
    auto one = formWith(first), other = formWith(second);
    ASSERT_TRUE(one->appearance());
    EXPECT_EQ(one->appearance(), other->appearance());
    EXPECT_TRUE(std::dynamic_pointer_cast<FormFlatAppearance>(one->appearance()));

    // Kept before the change, because the font set next lands in the object both forms use: 30 set
    // through the first form is read back through the second form's element.
    const auto before = other->appearance()->labelFont();
    one->appearance()->setLabelFont(UIFont::systemFontOfSize(30));
    EXPECT_EQ(second->appearance()->labelFont()->pointSize(), 30);
    one->appearance()->setLabelFont(before);
}

TEST(FormAppearance, ARootWithItsOwnCopyKeepsItsLook) {
    FormAppearancePtr shared = FormElement::classAppearance<FormElement>();
    // A copy leaves out some properties, so for those this one holds the look's defaults and not
    // what the shared look had. Restoring from it is right only while no other test leaves them
    // changed.
    const FormAppearancePtr saved = shared->copy();
    // These values differ from the defaults on purpose: had the copy taken the width, it would
    // read 99 below and not 14.
    shared->setCellBorderWidth(99);
    shared->setToolbarTranslucent(false);
    shared->setSelectedBackgroundView(std::make_shared<UIView>());
    shared->setTableSeparatorColor(UIColor::redColor());

    auto element = std::make_shared<FormEntryElement>();
    auto form = formWith(element);
    // The place of this copy matters. Red was set before it and is carried over; the 40 point font
    // is set after it, so the copy stays at 17.
    FormAppearancePtr own = shared->copy();
    form->setAppearance(own);
    shared->setValueFont(UIFont::systemFontOfSize(40));

    EXPECT_EQ(element->appearance(), own);
    EXPECT_TRUE(std::dynamic_pointer_cast<FormFlatAppearance>(own));
    EXPECT_EQ(own->tableSeparatorColor(), UIColor::redColor());
    EXPECT_EQ(own->valueFont()->pointSize(), 17);
    // The six that a copy does not take keep the look's defaults.
    EXPECT_EQ(own->cellBorderWidth(), 14);
    EXPECT_TRUE(own->toolbarTranslucent());
    EXPECT_EQ(own->selectedBackgroundView(), nullptr);

    // Put the shared look back for the other tests of this process.
    shared->setCellBorderWidth(saved->cellBorderWidth());
    shared->setToolbarTranslucent(saved->toolbarTranslucent());
    shared->setSelectedBackgroundView(nullptr);
    shared->setTableSeparatorColor(std::nullopt);
    shared->setValueFont(saved->valueFont());
}

TEST(FormAppearance, ClassSlotsAreSeenBySubclasses) {
    auto labels = std::make_shared<FormClassicAppearance>();
    // Only the label class's slot is filled. The entry has none of its own and finds this one,
    // while a plain element still gets the base default.
    FormElement::setClassAppearance<FormLabelElement>(labels);
    FormEntryElement entry;
    FormElement plain;
    // This first question must come before the slot is emptied, since it is what makes the entry
    // keep the look.
    EXPECT_EQ(entry.appearance(), labels);
    EXPECT_EQ(plain.appearance(), FormElement::classAppearance<FormElement>());
    FormElement::setClassAppearance<FormLabelElement>(nullptr);
    // An element outside any form kept the class default it was given as its own.
    EXPECT_EQ(entry.appearance(), labels);
    EXPECT_NE(FormEntryElement().appearance(), labels);
}

TEST(FormAppearance, TheDefaultIsMadeOnceWhateverThreadAsksFirst) {
    // The threadsafe style starts the test binary afresh for the child, so no earlier test has
    // made the default there and the eight threads really compete to be first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each thread writes only its own place in a vector sized beforehand, so no lock is needed.
    // The child exits with 0 only if all eight pointers are the same and not null.
    EXPECT_EXIT(
        {
            std::vector<FormAppearance*> seen(8);
            std::vector<std::thread> threads;
            for (int i = 0; i < 8; ++i)
                threads.emplace_back([&seen, i] { seen[i] = FormLabelElement().appearance().get(); });
            for (auto& t : threads) t.join();
            std::exit(std::set<FormAppearance*>(seen.begin(), seen.end()).size() == 1 && seen[0] ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(FormAppearance, LooksSetTheirDefaults) {
    FormAppearance plain;
    EXPECT_EQ(plain.labelFont(), std::nullopt);
    EXPECT_EQ(plain.cellBorderWidth(), 0);
    FormFlatAppearance flat;
    EXPECT_EQ(flat.labelFont(), UIFont::preferredFontForTextStyle(UIFontTextStyleHeadline));
    EXPECT_EQ(flat.valueFont(), UIFont::preferredFontForTextStyle(UIFontTextStyleBody));
    EXPECT_EQ(flat.valueAlignment(), 2);
    EXPECT_EQ(flat.sectionTitleFont(), std::nullopt);
    FormClassicAppearance classic;
    EXPECT_EQ(classic.labelFont(), UIFont::boldSystemFontOfSize(15));
    EXPECT_EQ(classic.buttonAlignment(), 1);
    EXPECT_EQ(classic.toolbarStyle(), 1);
    EXPECT_EQ(classic.cellBorderWidth(), 20);
    // A copy is of the same look.
    EXPECT_TRUE(std::dynamic_pointer_cast<FormClassicAppearance>(classic.copy()));
}

TEST(ClassicAppearance, GroupedMarginGrowsWithTheWidth) {
    struct Case {
        double width;
        // 399 and 400 pin the step. From there the values fit 6% of the width held between 31 and
        // 45: 24 gives 31, 36 stays, 61.44 gives 45.
        float margin;
    } cases[] = {{20, 10}, {320, 10}, {399, 10}, {400, 31}, {600, 36}, {1024, 45}};
    for (const Case& c : cases) {
        UITableView table(CGRectMake(0, 0, c.width, 500), UITableViewStyle::Grouped);
        EXPECT_FLOAT_EQ(FormClassicAppearance::currentGroupedTableViewMarginForTableView(table), c.margin) << c.width;
    }
}

TEST(ClassicAppearance, BuildsGroupedHeadersAndFooters) {
    auto classic = std::make_shared<FormClassicAppearance>();
    auto form = std::make_shared<FormRootElement>();
    form->setGrouped(true);
    form->setAppearance(classic);
    auto titled = std::make_shared<FormSection>("Connection");
    titled->setFooter("Saved on this device");
    auto bare = std::make_shared<FormSection>();
    form->addSection(titled);
    form->addSection(bare);
    UITableView grouped(CGRectMake(0, 0, 1024, 700), UITableViewStyle::Grouped);
    UITableView plain(CGRectMake(0, 0, 320, 700), UITableViewStyle::Plain);

    const double titleHeight = UIFont::boldSystemFontOfSize(16).sizeOfString("Connection", 1024 - 40).height;
    EXPECT_DOUBLE_EQ(classic->heightForHeaderInSection(*titled, grouped, 0), titleHeight + 24);
    EXPECT_EQ(classic->heightForHeaderInSection(*bare, grouped, 1), 0);
    EXPECT_EQ(classic->heightForFooterInSection(*bare, grouped, 1), -1);
    // A plain table gets no built header, even for a section with a title.
    EXPECT_EQ(classic->buildHeaderForSection(*titled, plain, 0), nullptr);

    UIViewPtr header = classic->buildHeaderForSection(*titled, grouped, 0);
    ASSERT_TRUE(header);
    ASSERT_EQ(header->subviews().size(), 1u);
    auto label = std::dynamic_pointer_cast<UILabel>(header->subviews()[0]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Connection");
    // The margin for a table 1024 wide is 45, and the label sits 8 further in, at 53.
    EXPECT_EQ(label->frame().origin.x, 45 + 8);

    // The footer goes into the section, and its height follows from then on.
    EXPECT_EQ(classic->buildFooterForSection(*titled, grouped, 0), nullptr);
    ASSERT_TRUE(titled->footerView());
    EXPECT_EQ(classic->heightForFooterInSection(*titled, grouped, 0), titled->footerView()->bounds().size.height);

    // The flat look leaves both to the table.
    FormFlatAppearance flat;
    EXPECT_EQ(flat.buildHeaderForSection(*titled, grouped, 0), nullptr);
    // The same untitled section gets 0 from the classic look.
    EXPECT_EQ(flat.heightForHeaderInSection(*bare, grouped, 1), UITableViewAutomaticDimension);
}

}  // namespace
