// The simple kinds' rows on screen: switches, buttons, labels' accessories, text blocks,
// badges, select sections, sliders and the loading overlay.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "forms/FormBadgeElement.h"
#include "forms/FormBadgeTableCell.h"
#include "forms/FormBooleanElement.h"
#include "forms/FormButtonElement.h"
#include "forms/FormDynamicDataSection.h"
#include "forms/FormEmptyListElement.h"
#include "forms/FormFloatElement.h"
#include "forms/FormFloatTableViewCell.h"
#include "forms/FormLabelElement.h"
#include "forms/FormLoadingElement.h"
#include "forms/FormSelectSection.h"
#include "forms/FormTextElement.h"
#include "platform/foundation/KeyValueCoding.h"
#include "platform/foundation/NSException.h"
#include "platform/ui/UISwitch.h"
#include "tests/forms/FormScreenTesting.h"
#include "tests/forms/FormTesting.h"

namespace {

TEST_F(FormScreenTest, TappingASwitchRowFlipsItAndActs) {
    auto ssl = std::make_shared<FormBooleanElement>("Use SSL", false);
    ssl->setKey("ssl");
    ssl->setControllerAction("onToggle:");
    int changes = 0;
    ssl->setOnValueChanged([&changes](FormElement&) { ++changes; });
    show(rootOf({sectionOf({ssl})}));
    std::string log = stderrOf([&] { driver->tap("Use SSL"); });
    EXPECT_TRUE(ssl->boolValue());
    auto control = std::dynamic_pointer_cast<UISwitch>(cellOf(*ssl)->accessoryView());
    ASSERT_TRUE(control);
    EXPECT_TRUE(control->isOn());
    EXPECT_NE(log.find("No method 'onToggle:'"), std::string::npos);
    EXPECT_TRUE(table().indexPathForSelectedRow());  // a row with an action stays selected
    ASSERT_TRUE(driver->tapView(control.get()));     // the switch itself
    EXPECT_FALSE(ssl->boolValue());
    EXPECT_EQ(changes, 2);

    Value data{Dictionary()};
    ssl->fetchValueIntoObject(data);
    EXPECT_EQ(data["ssl"], Value(false));
    // A missing value bound in turns it off; a bare switch starts on.
    ssl->setBoolValue(true);
    ssl->setBind("boolValue:ssl");
    ssl->bindToObject(Value(Dictionary()));
    EXPECT_FALSE(ssl->boolValue());
    EXPECT_TRUE(FormBooleanElement().boolValue());
}

TEST_F(FormScreenTest, ADisabledButtonDoesNotActButIsDeselected) {
    auto save = std::make_shared<FormButtonElement>("Save");
    save->setControllerAction("onSave:");
    save->setEnabled(false);
    int selected = 0;
    save->setOnSelected([&selected] { ++selected; });
    show(rootOf({sectionOf({save})}));
    save->selected(*form, NSIndexPath::indexPathForRow(0, 0));
    driver->settle();
    EXPECT_EQ(selected, 0);
    EXPECT_FALSE(table().indexPathForSelectedRow());
    save->setEnabled(true);
    table().selectRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0), false, UITableViewScrollPosition::None);
    std::string log = stderrOf([&] { save->selected(*form, NSIndexPath::indexPathForRow(0, 0)); });
    EXPECT_EQ(selected, 1);
    EXPECT_NE(log.find("No method 'onSave:'"), std::string::npos);
    driver->settle();
    EXPECT_FALSE(table().indexPathForSelectedRow());
}

TEST_F(FormScreenTest, ALabelsAccessorySaysWhatATapDoes) {
    auto plain = std::make_shared<FormLabelElement>("Plain", Value());
    auto acting = std::make_shared<FormLabelElement>("Acting", Value(42));
    acting->setControllerAction("onSave:");
    auto detail = std::make_shared<FormLabelElement>("Detail", Value());
    detail->setControllerAccessoryAction("onInfo:");
    auto opening = std::make_shared<FormLabelElement>("Opening", Value());
    opening->addSection(std::make_shared<FormSection>());
    auto forced = std::make_shared<FormLabelElement>("Forced", Value());
    forced->setAccessoryType(3);
    show(rootOf({sectionOf({plain, acting, detail, opening, forced})}));
    using A = UITableViewCellAccessoryType;
    EXPECT_EQ(cellOf(*plain)->accessoryType(), A::None);
    EXPECT_EQ(cellOf(*plain)->selectionStyle(), UITableViewCellSelectionStyle::None);
    EXPECT_EQ(cellOf(*plain)->detailTextLabel()->text(), "");
    EXPECT_EQ(cellOf(*acting)->accessoryType(), A::DisclosureIndicator);
    EXPECT_EQ(cellOf(*acting)->detailTextLabel()->text(), "42");
    EXPECT_EQ(cellOf(*detail)->accessoryType(), A::DetailDisclosureButton);
    EXPECT_EQ(cellOf(*opening)->accessoryType(), A::DisclosureIndicator);
    EXPECT_EQ(cellOf(*forced)->accessoryType(), A::Checkmark);
}

TEST_F(FormScreenTest, TextBlocksAreAsTallAsTheirText) {
    auto empty = std::make_shared<FormTextElement>("");
    auto untitled = std::make_shared<FormTextElement>("A long value that wraps over a few lines of the row on a narrow phone screen.");
    auto titled = std::make_shared<FormTextElement>(*untitled->text());
    titled->setTitle("Definition");
    show(rootOf({sectionOf({empty, untitled, titled})}), "iphone");
    EXPECT_EQ(empty->getRowHeightForTableView(&table()), 44);
    const double plainHeight = untitled->getRowHeightForTableView(&table());
    EXPECT_GT(plainHeight, 60);
    EXPECT_EQ(titled->getRowHeightForTableView(&table()), plainHeight + 30);
    EXPECT_EQ(table().rectForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)).size.height, plainHeight);
}

TEST_F(FormScreenTest, ABadgeThatWouldCrowdTheTitleShortensIt) {
    auto roomy = std::make_shared<FormBadgeElement>("Inbox", "3");
    auto crowded = std::make_shared<FormBadgeElement>(std::string(60, 'W'), "12345");
    show(rootOf({sectionOf({roomy, crowded})}), "iphone");
    auto a = std::dynamic_pointer_cast<FormBadgeTableCell>(cellOf(*roomy));
    auto b = std::dynamic_pointer_cast<FormBadgeTableCell>(cellOf(*crowded));
    ASSERT_TRUE(a && b);
    const double width = a->contentView()->bounds().size.width;
    EXPECT_NEAR(CGRectGetMaxX(a->badgeLabel()->frame()), width - 10 + a->badgeLabel()->frame().size.height / 3, 1.5);
    const double badge = b->badgeLabel()->font().sizeOfString("12345").width;
    // The title had the row less 24 (no value shown), and gives up the badge's width.
    EXPECT_NEAR(b->textLabel()->frame().size.width, width - 24 - badge, 0.5);
}

TEST_F(FormScreenTest, SelectSectionsChooseOneOrSeveral) {
    auto single = FormSelectSection::initWithItems({Value("a"), Value("b"), Value("c")}, std::uint64_t(0), "One");
    single->setKey("one");
    auto several = FormSelectSection::initWithItems({Value("x"), Value("y")}, std::vector<std::uint64_t>{0, 1}, "Several");
    show(rootOf({single, several}));
    auto tapRow = [&](std::int64_t section, std::int64_t row) {
        const CGRect r = table().convertRectToView(table().rectForRowAtIndexPath(NSIndexPath::indexPathForRow(row, section)), nullptr);
        driver->tapAt(CGRectGetMidX(r), CGRectGetMidY(r));
    };
    tapRow(0, 0);  // the chosen one, without deselectAllowed: kept
    EXPECT_EQ(single->selectedIndexes(), (std::vector<std::uint64_t>{0}));
    tapRow(0, 2);
    EXPECT_EQ(single->selectedIndexes(), (std::vector<std::uint64_t>{2}));
    EXPECT_EQ(table().cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0))->accessoryType(), UITableViewCellAccessoryType::None);
    EXPECT_EQ(table().cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0))->accessoryType(), UITableViewCellAccessoryType::Checkmark);
    single->setDeselectAllowed(true);
    tapRow(0, 2);
    EXPECT_TRUE(single->selectedIndexes().empty());
    tapRow(1, 0);
    EXPECT_EQ(several->selectedItems(), (Array{Value("y")}));
    Value data{Dictionary()};
    single->fetchValueIntoObject(data);
    EXPECT_EQ(data["one"], Value(Array{}));
}

TEST(FormDynamicSections, TheLoadingRowGivesWayToTheBoundRowsOrTheEmptyMessage) {
    auto section = std::make_shared<FormDynamicDataSection>();
    section->setBind("iterate:rows");
    section->setElementTemplate(Dictionary{{"type", Value("FormLabelElement")}, {"bind", Value("title:name")}});
    registerFormClasses();
    ASSERT_EQ(section->elements().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<FormLoadingElement>(section->elements()[0]));
    section->bindToObject(Value(Dictionary{{"rows", Value(Array{})}}));
    ASSERT_EQ(section->elements().size(), 1u);
    auto empty = std::dynamic_pointer_cast<FormEmptyListElement>(section->elements()[0]);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->title(), "Empty");
    section->bindToObject(Value(Dictionary{{"rows", Value(Array{Value(Dictionary{{"name", Value("Alpha")}})})}}));
    ASSERT_EQ(section->elements().size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<FormLabelElement>(section->elements()[0])->title(), "Alpha");
    section->bindToObject(Value(Dictionary{}));
    EXPECT_TRUE(section->elements().empty());
}

// Rows that read as empty once, then fail as told: the section's second look at its bound
// collection meets the failure.
class RowsFailingOnTheSecondRead : public Object {
public:
    explicit RowsFailingOnTheSecondRead(std::function<void()> fail) : fail_(std::move(fail)) {}
    Value valueForKey(const std::string& key) const override {
        if (key == "rows" && reads_++ > 0) fail_();
        return Value(Array{});
    }

private:
    std::function<void()> fail_;
    mutable int reads_ = 0;
};

TEST(FormDynamicSections, OnlyDataThatDoesNotAnswerThePathCountsAsNoCollection) {
    registerFormClasses();
    struct Case {
        const char* name;
        std::function<void()> fail;
        bool reachesTheCaller;
    };
    const Case cases[] = {
        {"an unknown key", [] { NSException::raise(NSUndefinedKeyException, "no rows"); }, false},
        {"another exception", [] { NSException::raise(NSInvalidArgumentException, "broken rows"); }, true},
        {"a standard exception", [] { throw std::runtime_error("broken rows"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto section = std::make_shared<FormDynamicDataSection>();
        section->setBind("iterate:rows");
        const Value data(std::make_shared<RowsFailingOnTheSecondRead>(c.fail));
        if (c.reachesTheCaller) {
            EXPECT_ANY_THROW(section->bindToObject(data));
        } else {
            EXPECT_NO_THROW(section->bindToObject(data));
            EXPECT_TRUE(section->elements().empty()) << "no collection, no empty row";
        }
    }
}

TEST_F(FormScreenTest, ASliderReportsItsMovesAndFetchesAFloat) {
    auto volume = std::make_shared<FormFloatElement>("Volume", 0.25f);
    volume->setKey("volume");
    int changes = 0;
    volume->setOnValueChanged([&changes](FormElement&) { ++changes; });
    show(rootOf({sectionOf({volume})}));
    auto cell = std::dynamic_pointer_cast<FormFloatTableViewCell>(cellOf(*volume));
    ASSERT_TRUE(cell);
    UISlider& slider = *cell->slider();
    EXPECT_DOUBLE_EQ(slider.value(), 0.25);
    EXPECT_GT(slider.frame().origin.x, CGRectGetMaxX(cell->textLabel()->frame()));
    slider.setValue(0.75);
    slider.sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(changes, 1);
    Value data{Dictionary()};
    volume->fetchValueIntoObject(data);
    EXPECT_DOUBLE_EQ(data["volume"].doubleValue(), 0.75);
}

TEST_F(FormScreenTest, TheLoadingOverlayFadesInAndOut) {
    show(rootOf({sectionOf({std::make_shared<FormLabelElement>("Row", Value())})}));
    form->loading(true);
    UIView* overlay = table().viewWithTag(FormDialogController::loadingViewTag);
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_FALSE(table().isUserInteractionEnabled());
    EXPECT_TRUE(UIApplication::sharedApplication().isNetworkActivityIndicatorVisible());
    form->loading(false);
    clock.advance(0.31);
    driver->settle();
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_TRUE(table().isUserInteractionEnabled());
    EXPECT_FALSE(UIApplication::sharedApplication().isNetworkActivityIndicatorVisible());
}

}  // namespace
