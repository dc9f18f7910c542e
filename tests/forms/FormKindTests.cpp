// The simple kinds' rows on screen: switches, buttons, labels' accessories, text blocks,
// badges, select sections, segmented choices, sliders and the loading overlay.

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
#include "forms/FormSegmentedElement.h"
#include "forms/FormSelectItemElement.h"
#include "forms/FormSelectSection.h"
#include "forms/FormSortingSection.h"
#include "forms/FormTextElement.h"
#include "platform/foundation/KeyValueCoding.h"
#include "platform/foundation/NSException.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UISwitch.h"
#include "tests/forms/FormScreenTesting.h"
#include "tests/forms/FormTesting.h"

namespace {

// Starting at false, the row tap flips the value to true and the tap on the control flips it back
// to false. Both ways in must leave the element, the control and the change count in step.
TEST_F(FormScreenTest, TappingASwitchRowFlipsItAndActs) {
    auto ssl = std::make_shared<FormBooleanElement>("Use SSL", false);
    ssl->setKey("ssl");
    ssl->setControllerAction("onToggle:");
    int changes = 0;
    ssl->setOnValueChanged([&changes](FormElement&) { ++changes; });
    show(rootOf({sectionOf({ssl})}));
    // The action is expected to end as a log line on stderr, so capturing it shows that the tap
    // got as far as dispatch and did not stop at flipping the value.
    std::string log = stderrOf([&] { driver->tap("Use SSL"); });
    EXPECT_TRUE(ssl->boolValue());
    // The control is taken from the cell after the tap, so its state shows that the cell on screen
    // follows the element.
    auto control = std::dynamic_pointer_cast<UISwitch>(cellOf(*ssl)->accessoryView());
    ASSERT_TRUE(control);
    EXPECT_TRUE(control->isOn());
    EXPECT_NE(log.find("No method 'onToggle:'"), std::string::npos);
    EXPECT_TRUE(table().indexPathForSelectedRow());  // a row with an action stays selected
    ASSERT_TRUE(driver->tapView(control.get()));     // the switch itself
    EXPECT_FALSE(ssl->boolValue());
    // One report for the row tap and one for the switch tap. A path that reported twice, or not at
    // all, would show here.
    EXPECT_EQ(changes, 2);

    // An off switch is written as an explicit false under its key, so a reader of the data can
    // tell "off" from "absent".
    Value data{Dictionary()};
    ssl->fetchValueIntoObject(data);
    EXPECT_EQ(data["ssl"], Value(false));
    // A missing value bound in turns it off; a bare switch starts on.
    ssl->setBoolValue(true);
    // The bind pairs a property with a data key: boolValue takes what the data holds under ssl.
    // The value was set to true just before, so the false read afterwards can come from nowhere
    // but the bind.
    ssl->setBind("boolValue:ssl");
    ssl->bindToObject(Value(Dictionary()));
    EXPECT_FALSE(ssl->boolValue());
    EXPECT_TRUE(FormBooleanElement().boolValue());
}

// The element's selected() is called directly here, without a tap. While the button is disabled
// neither its block nor its action may run; once enabled, both do, and the row loses its selection
// either way.
TEST_F(FormScreenTest, ADisabledButtonDoesNotActButIsDeselected) {
    auto save = std::make_shared<FormButtonElement>("Save");
    save->setControllerAction("onSave:");
    save->setEnabled(false);
    int selected = 0;
    save->setOnSelected([&selected] { ++selected; });
    show(rootOf({sectionOf({save})}));
    save->selected(*form, NSIndexPath::indexPathForRow(0, 0));
    // The selection is read after settling, so that any deselection still under way has finished.
    driver->settle();
    EXPECT_EQ(selected, 0);
    EXPECT_FALSE(table().indexPathForSelectedRow());
    save->setEnabled(true);
    // No tap has selected the row, so it is selected by hand. Without this the last expectation
    // would hold even if selected() never deselected anything.
    table().selectRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0), false, UITableViewScrollPosition::None);
    std::string log = stderrOf([&] { save->selected(*form, NSIndexPath::indexPathForRow(0, 0)); });
    EXPECT_EQ(selected, 1);
    EXPECT_NE(log.find("No method 'onSave:'"), std::string::npos);
    driver->settle();
    EXPECT_FALSE(table().indexPathForSelectedRow());
}

// Each row differs from the plain one in a single property, so its accessory can be put down to
// that property alone: an action or sections of its own give the disclosure arrow, and an
// accessory action gives the detail button.
TEST_F(FormScreenTest, ALabelsAccessorySaysWhatATapDoes) {
    auto plain = std::make_shared<FormLabelElement>("Plain", Value());
    auto acting = std::make_shared<FormLabelElement>("Acting", Value(42));
    acting->setControllerAction("onSave:");
    auto detail = std::make_shared<FormLabelElement>("Detail", Value());
    detail->setControllerAccessoryAction("onInfo:");
    auto opening = std::make_shared<FormLabelElement>("Opening", Value());
    opening->addSection(std::make_shared<FormSection>());
    auto forced = std::make_shared<FormLabelElement>("Forced", Value());
    // The type is given as a number, as data would carry it; 3 comes out as the checkmark, though
    // this row has neither action nor sections.
    forced->setAccessoryType(3);
    show(rootOf({sectionOf({plain, acting, detail, opening, forced})}));
    using A = UITableViewCellAccessoryType;
    EXPECT_EQ(cellOf(*plain)->accessoryType(), A::None);
    // A row that does nothing when tapped must not light up under the finger either.
    EXPECT_EQ(cellOf(*plain)->selectionStyle(), UITableViewCellSelectionStyle::None);
    // A nil value reads as empty text in the detail label, while the number 42 in the next row is
    // turned into the text "42".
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
    // The same text as the untitled row, so that both wrap alike and any difference in height
    // comes from the title.
    auto titled = std::make_shared<FormTextElement>(*untitled->text());
    titled->setTitle("Definition");
    show(rootOf({sectionOf({empty, untitled, titled})}), "iphone");
    // Without text to measure, the row falls back to the standard 44 points.
    EXPECT_EQ(empty->getRowHeightForTableView(&table()), 44);
    const double plainHeight = untitled->getRowHeightForTableView(&table());
    EXPECT_GT(plainHeight, 60);
    // The title costs exactly 30 points, whatever the height of the text below it.
    EXPECT_EQ(titled->getRowHeightForTableView(&table()), plainHeight + 30);
    // The table's own layout must use the height the element computes; if the two parted, the text
    // would be cut or leave a gap.
    EXPECT_EQ(table().rectForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)).size.height, plainHeight);

    // A long text in a plain table is measured no wider than its label draws it: its row holds it.
    std::string prose;
    // 150 repeats of 27 characters make 4050 characters. Over that many lines even a small error
    // in the measuring width adds up to whole lines, which a short text would not reveal.
    for (int i = 0; i < 150; ++i) prose += "lorem ipsum dolor sit amet ";
    // The two table styles may give a cell different widths, so each one has to be measured and
    // drawn for itself.
    for (bool grouped : {true, false}) {
        SCOPED_TRACE(grouped ? "grouped" : "plain");
        auto longText = std::make_shared<FormTextElement>(prose);
        auto root = rootOf({sectionOf({longText})});
        root->setGrouped(grouped);
        show(root, "iphone");
        UILabel* label = cellOf(*longText)->detailTextLabel();
        // The label's frame is relative to its superview; it is converted to the table's
        // coordinates to be comparable with the row's rectangle.
        const CGRect frame = label->convertRectToView(label->bounds(), &table());
        const CGRect row = table().rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
        // Two separate conditions: the label is tall enough for the text at the width it is really
        // drawn with, and the label ends inside its row. Either could hold while the other fails.
        EXPECT_GE(frame.size.height, label->font().sizeOfString(prose, frame.size.width).height);
        EXPECT_LE(CGRectGetMaxY(frame), CGRectGetMaxY(row));
    }

    // Text beyond the row's 20000 points is cut at its end: the empty row below stays blank.
    std::string tall;
    // 1200 lines pass 20000 points as soon as a line takes 17 points, since 1200 × 17 = 20400.
    for (int i = 0; i < 1200; ++i) tall += "xxxxxxxxxx\n";
    auto huge = std::make_shared<FormTextElement>(tall);
    auto after = std::make_shared<FormTextElement>("");
    show(rootOf({sectionOf({huge, after})}), "iphone");
    // The bound lies 100 points above the 20000, which leaves room for what the row adds around
    // its text.
    EXPECT_LT(huge->getRowHeightForTableView(&table()), 20100);
    const NSIndexPath below = NSIndexPath::indexPathForRow(1, 0);
    // The picture shows just what is on screen, so the empty row has to be scrolled into view
    // before it is rendered.
    table().scrollToRowAtIndexPath(below, UITableViewScrollPosition::Bottom, false);
    driver->settle();
    // A null view means window coordinates, which is how the rendered picture is read below.
    const CGRect blank = table().convertRectToView(table().rectForRowAtIndexPath(below), nullptr);
    const Bitmap shot = driver->render();
    int inked = 0;
    // Columns 10 to 119 cover the start of the row, where overflowing text would appear. Two
    // points are left off at the top and bottom so that lines at the row's edges are not counted.
    // A pixel counts as ink when its red is below 128.
    for (int x = 10; x < 120; ++x)
        for (int y = int(blank.origin.y) + 2; y < int(CGRectGetMaxY(blank)) - 2; ++y) inked += shot.pixel(x, y).r < 128;
    EXPECT_EQ(inked, 0) << NSStringFromCGRect(blank);
}

// Rows are checked for two things: the ones that must wrap give each label its full height inside
// the row, and the one-line ones keep an exact height. Both are checked upright, then turned, on
// the same table, so a height kept from the old width would be caught.
TEST_F(FormScreenTest, LabelRowsAreAsTallAsTheirTitleAndValueWrapInTheRoomTheCellGives) {
    const std::string prose = "a value of many words that wraps over a few lines beside its title on a phone held upright";
    auto oneLine = std::make_shared<FormLabelElement>("Name", Value("Ann"));
    auto tall = std::make_shared<FormLabelElement>("Tall", Value("short"));
    // A height set on the element wins over the standard one: this row stays at 80 although its
    // text would fit in 44.
    tall->setHeight(80);
    auto beside = std::make_shared<FormLabelElement>("Note", Value(prose));
    auto kept = std::make_shared<FormLabelElement>("Kept", Value(prose));
    kept->setLabelingPolicy(1);
    auto opening = std::make_shared<FormLabelElement>("Opens", Value(prose));
    // The action brings a disclosure arrow, which takes width from the labels; the height has to
    // be worked out from what is left.
    opening->setControllerAction("onOpen:");
    // Titles that wrap upright only beside the switch, or the reorder control of a table that
    // edits.
    auto flag = std::make_shared<FormBooleanElement>("A switch whose title is long enough to wrap beside the switch", true);
    auto sorting = std::make_shared<FormSortingSection>();
    auto ordered = std::make_shared<FormLabelElement>("Rows are put in order by dragging", Value());
    sorting->addElement(ordered);
    struct Case {
        // The first element of wrapping has a special part: it is the one that must be taller than
        // 44 when upright, so it may not be a row whose text fits on one line.
        FormRootElementPtr root;
        std::vector<FormElementPtr> wrapping;
        // One-line rows keep their height, the element's own when it sets one.
        std::vector<std::pair<FormElementPtr, double>> kept;
    };
    // The switch in a section of its own: its long title would set the others' title column.
    for (const Case& c : {Case{rootOf({sectionOf({oneLine, tall, beside, kept, opening}), sectionOf({flag})}),
                               {beside, kept, opening, flag},
                               {{oneLine, 44}, {tall, 80}}},
                          Case{rootOf({sorting}), {ordered}, {}}}) {
        show(c.root, "iphone");
        // Dereferences the optional index path, so it may be called for visible elements of the
        // form now shown and no others.
        auto heightOf = [&](const FormElement& element) { return table().rectForRowAtIndexPath(*element.getIndexPath()).size.height; };
        // Upright, then turned: the rows are measured again at the table's new width.
        for (bool turned : {false, true}) {
            SCOPED_TRACE(turned ? "landscape" : "portrait");
            UIDevice::currentDevice().setOrientation(turned ? UIInterfaceOrientation::LandscapeLeft : UIInterfaceOrientation::Portrait);
            driver->settle();
            // Turned, the table is wider and the text may fit on one line, so no growth beyond 44
            // is expected there.
            if (!turned) {
                EXPECT_GT(heightOf(*c.wrapping.front()), 44);
            }
            for (const auto& [element, height] : c.kept) EXPECT_EQ(heightOf(*element), height);
            for (const FormElementPtr& element : c.wrapping) {
                const NSIndexPath path = *element->getIndexPath();
                // A cell exists while its row is on screen, so each row is scrolled to before its
                // cell is asked for.
                table().scrollToRowAtIndexPath(path, UITableViewScrollPosition::Top, false);
                driver->settle();
                const CGRect row = table().rectForRowAtIndexPath(path);
                UITableViewCellPtr cell = cellOf(*element);
                ASSERT_TRUE(cell) << path.description();
                for (UILabel* label : {cell->textLabel(), cell->detailTextLabel()}) {
                    // A missing or empty label has nothing that could be cut.
                    if (!label || label->text().empty()) continue;
                    SCOPED_TRACE(label->text().substr(0, 24));
                    const CGRect frame = label->convertRectToView(label->bounds(), &table());
                    // The height the label would want at its present width. A smaller frame would
                    // lose lines.
                    EXPECT_GE(frame.size.height, label->sizeThatFits({frame.size.width, 0}).height);
                    EXPECT_GE(frame.origin.y, row.origin.y);
                    EXPECT_LE(CGRectGetMaxY(frame), CGRectGetMaxY(row));
                }
            }
        }
        // The device object is shared, so a turn left in place would carry over into the next case
        // and into later tests.
        UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::Portrait);
    }
}

TEST_F(FormScreenTest, ABadgeThatWouldCrowdTheTitleShortensIt) {
    auto roomy = std::make_shared<FormBadgeElement>("Inbox", "3");
    // Sixty wide letters cannot fit on a phone's row, so the title must give way to the badge.
    auto crowded = std::make_shared<FormBadgeElement>(std::string(60, 'W'), "12345");
    show(rootOf({sectionOf({roomy, crowded})}), "iphone");
    auto a = std::dynamic_pointer_cast<FormBadgeTableCell>(cellOf(*roomy));
    auto b = std::dynamic_pointer_cast<FormBadgeTableCell>(cellOf(*crowded));
    ASSERT_TRUE(a && b);
    const double width = a->contentView()->bounds().size.width;
    // The badge label ends a third of its own height beyond a margin of 10. With a content width
    // of 320 and a label 18 high, its right edge lies at 320 - 10 + 6 = 316.
    EXPECT_NEAR(CGRectGetMaxX(a->badgeLabel()->frame()), width - 10 + a->badgeLabel()->frame().size.height / 3, 1.5);
    // The badge's text is measured in the label's own font, so the expected title width follows
    // the font. At a width of 320 and a text of 40, the title gets 320 - 24 - 40 = 256.
    const double badge = b->badgeLabel()->font().sizeOfString("12345").width;
    // The title had the row less 24 (no value shown), and gives up the badge's width.
    EXPECT_NEAR(b->textLabel()->frame().size.width, width - 24 - badge, 0.5);
}

// The type of the initial choice decides the kind of section: a single index makes one that keeps
// one choice, a vector of indexes makes one in which each row is chosen on its own.
TEST_F(FormScreenTest, SelectSectionsChooseOneOrSeveral) {
    auto single = FormSelectSection::initWithItems({Value("a"), Value("b"), Value("c")}, std::uint64_t(0), "One");
    single->setKey("one");
    auto several = FormSelectSection::initWithItems({Value("x"), Value("y")}, std::vector<std::uint64_t>{0, 1}, "Several");
    show(rootOf({single, several}));
    // Takes the section first and the row second, the reverse of indexPathForRow. The tap goes to
    // the middle of the row in window coordinates, through the same path as a finger.
    auto tapRow = [&](std::int64_t section, std::int64_t row) {
        const CGRect r = table().convertRectToView(table().rectForRowAtIndexPath(NSIndexPath::indexPathForRow(row, section)), nullptr);
        driver->tapAt(CGRectGetMidX(r), CGRectGetMidY(r));
    };
    tapRow(0, 0);  // the chosen one, without deselectAllowed: kept
    EXPECT_EQ(single->selectedIndexes(), (std::vector<std::uint64_t>{0}));
    // Choosing the third row drops the first without a tap on it; the two accessory checks below
    // make sure the cells already on screen were updated as well.
    tapRow(0, 2);
    EXPECT_EQ(single->selectedIndexes(), (std::vector<std::uint64_t>{2}));
    EXPECT_EQ(table().cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0))->accessoryType(), UITableViewCellAccessoryType::None);
    EXPECT_EQ(table().cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0))->accessoryType(), UITableViewCellAccessoryType::Checkmark);
    // With this set, a tap on the chosen row clears it, so a single-choice section can end up with
    // no choice at all.
    single->setDeselectAllowed(true);
    tapRow(0, 2);
    EXPECT_TRUE(single->selectedIndexes().empty());
    // With several choices allowed a tap toggles its row without deselectAllowed: x goes and y
    // stays.
    tapRow(1, 0);
    EXPECT_EQ(several->selectedItems(), (Array{Value("y")}));
    Value data{Dictionary()};
    single->fetchValueIntoObject(data);
    // With nothing chosen the key is still written, with an empty array.
    EXPECT_EQ(data["one"], Value(Array{}));
}

// A row given a check picture (by its name, as a description gives it) shows the picture
// where the checkmark would be; the name is not kept.
TEST_F(FormScreenTest, ASelectRowWithACheckPictureShowsItForTheCheckmark) {
    auto section = FormSelectSection::initWithItems({Value("a"), Value("b")}, std::uint64_t(0), "One");
    // The section makes an item element for each value itself; the picture is set on one of these
    // before the form is shown.
    auto pictured = std::dynamic_pointer_cast<FormSelectItemElement>(section->elements().at(0));
    ASSERT_TRUE(pictured);
    // The name is written through key-value coding and turned into an image at once. Reading the
    // same key gives nil, so code that needs the name must ask the image for it.
    pictured->setValueForKey("checkmarkImageNamed", Value("add"));
    ASSERT_TRUE(pictured->checkmarkImage());
    EXPECT_EQ(pictured->checkmarkImage()->name(), "add");
    EXPECT_TRUE(pictured->valueForKey("checkmarkImageNamed").isNil());
    show(rootOf({section}));
    UITableViewCellPtr cell = cellOf(*pictured);
    // The row is the chosen one, yet its accessory type is None: the picture stands in the
    // accessory view, and the checkmark is not set beside it.
    EXPECT_EQ(cell->accessoryType(), UITableViewCellAccessoryType::None);
    auto check = std::dynamic_pointer_cast<UIImageView>(cell->accessoryView());
    ASSERT_TRUE(check);
    EXPECT_EQ(check->image(), pictured->checkmarkImage());
}

// One section goes through its four states in turn: no data yet, an empty collection, a collection
// with a row, and data without a collection. Each bind replaces the rows left by the one before.
TEST(FormDynamicSections, TheLoadingRowGivesWayToTheBoundRowsOrTheEmptyMessage) {
    auto section = std::make_shared<FormDynamicDataSection>();
    section->setBind("iterate:rows");
    // The template is applied to each item of the collection: type names the class to build, and
    // bind copies the item's name into the row's title.
    section->setElementTemplate(Dictionary{{"type", Value("FormLabelElement")}, {"bind", Value("title:name")}});
    // Has to come before the bind that yields a row, since the template names its class by a
    // string.
    registerFormClasses();
    ASSERT_EQ(section->elements().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<FormLoadingElement>(section->elements()[0]));
    // An empty array is still an answer, so a row with a message takes the place of the loading
    // row.
    section->bindToObject(Value(Dictionary{{"rows", Value(Array{})}}));
    ASSERT_EQ(section->elements().size(), 1u);
    auto empty = std::dynamic_pointer_cast<FormEmptyListElement>(section->elements()[0]);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->title(), "Empty");
    section->bindToObject(Value(Dictionary{{"rows", Value(Array{Value(Dictionary{{"name", Value("Alpha")}})})}}));
    ASSERT_EQ(section->elements().size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<FormLabelElement>(section->elements()[0])->title(), "Alpha");
    // Without the rows key there is no collection, which differs from an empty one: no message is
    // shown, and the row of the previous bind goes too.
    section->bindToObject(Value(Dictionary{}));
    EXPECT_TRUE(section->elements().empty());
}

// Rows that read as empty once, then fail as told: the section's second look at its bound
// collection meets the failure.
class RowsFailingOnTheSecondRead : public Object {
public:
    explicit RowsFailingOnTheSecondRead(std::function<void()> fail) : fail_(std::move(fail)) {}
    Value valueForKey(const std::string& key) const override {
        // The count is compared before it grows: the first read of rows sees 0 and passes, the
        // second sees 1 and fails. Other keys neither count nor fail.
        if (key == "rows" && reads_++ > 0) fail_();
        return Value(Array{});
    }

private:
    std::function<void()> fail_;
    // Mutable because valueForKey is const, yet has to remember how often it was asked.
    mutable int reads_ = 0;
};

// An undefined key means the data has no such collection, and the bind carries on. Other failures
// point to something broken and must reach the caller, whether they are the platform's exceptions
// or standard ones.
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
        // A new object for each case, since the read count would otherwise carry over and the
        // first look would already fail.
        const Value data(std::make_shared<RowsFailingOnTheSecondRead>(c.fail));
        if (c.reachesTheCaller) {
            EXPECT_ANY_THROW(section->bindToObject(data));
        } else {
            EXPECT_NO_THROW(section->bindToObject(data));
            // The first look did find an empty array, which alone would give the empty row; the
            // failed second look has to win.
            EXPECT_TRUE(section->elements().empty()) << "no collection, no empty row";
        }
    }
}

// How the picture's place in the window matches the picture, point by point: of the points
// the picture covers, the share drawn in the ink; of those it leaves empty, the share not.
struct PictureMatch {
    // inked is a part of covered and clear is a part of empty, so both shares lie between 0 and 1.
    int covered = 0, inked = 0, empty = 0, clear = 0;
    // With nothing covered the share is 0, so a blank picture fails the test's threshold and there
    // is no division by zero.
    double inkedShare() const { return covered ? double(inked) / covered : 0; }
    double clearShare() const { return empty ? double(clear) / empty : 0; }
};

// Steps through the target rectangle in points and samples at their centres. Each centre maps to a
// pixel of the picture by its fraction of the size, and to a window pixel by the scale. With a
// width of 20, a bitmap 40 wide, an origin at 100 and a scale of 2, x = 0.5 reads column 1 of the
// picture and column 201 of the window.
PictureMatch matchPicture(const Bitmap& window, double windowScale, const UIImage& image, CGRect at, RGBA8 ink) {
    // Adds up the differences of the three colours and ignores alpha. Off by 15 in each gives 45
    // and matches; off by 20 in each gives 60 and does not.
    auto near = [](RGBA8 a, RGBA8 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 60; };
    PictureMatch match;
    for (double y = 0.5; y < at.size.height; y += 1) {
        for (double x = 0.5; x < at.size.width; x += 1) {
            // x stays below the width, so the fraction stays below 1 and the index inside the
            // bitmap.
            const std::uint8_t alpha =
                image.bitmap().pixel(int(x / at.size.width * image.bitmap().width()), int(y / at.size.height * image.bitmap().height())).a;
            if (alpha > 20 && alpha < 240) continue;  // the glyph's soft edge
            const bool drawn = near(window.pixel(int((at.origin.x + x) * windowScale), int((at.origin.y + y) * windowScale)), ink);
            if (alpha >= 240) {
                ++match.covered;
                match.inked += drawn;
            } else {
                ++match.empty;
                match.clear += !drawn;
            }
        }
    }
    return match;
}

// An item naming a picture of the bundle shows that picture in its segment; other items keep
// their text and no picture is looked for under their names. The control has the bar style.
TEST_F(FormScreenTest, ASegmentedChoiceShowsThePictureAnItemNames) {
    for (const std::string device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        auto segmented = FormSegmentedElement::initWithItems({Value("add"), Value("Grid"), Value("No such picture")}, 1, "View");
        show(rootOf({sectionOf({segmented}, "Choices")}), device);
        driver->snap("forms-segmented-picture-" + device + ".png");
        // The control is found by its tag within the cell's content and then cast, so a view of
        // another class under that tag would fail the check that follows.
        auto control = dynamic_cast<UISegmentedControl*>(cellOf(*segmented)->contentView()->viewWithTag(FormSegmentedElement::controlTag));
        ASSERT_NE(control, nullptr);
        UIImagePtr picture = control->imageForSegmentAtIndex(0);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->name(), "add");
        // The item itself has become the picture: the text "add" in the element's list is
        // replaced, so code reading items() must expect images among the strings.
        EXPECT_EQ(segmented->items()[0].asObjectOf<UIImage>(), picture);
        EXPECT_EQ(control->titleForSegmentAtIndex(1), "Grid");
        EXPECT_EQ(control->titleForSegmentAtIndex(2), "No such picture");
        EXPECT_EQ(control->selectedSegmentIndex(), 1);
        EXPECT_EQ(control->segmentedControlStyle(), UISegmentedControlStyle::Bar);
        // Names that were looked up without success are listed here, so "Grid" being absent means
        // that it was never tried as a picture.
        const std::vector<std::string> missing = UIImage::missingImageNames();
        EXPECT_EQ(std::count(missing.begin(), missing.end(), "Grid"), 0);

        // The picture, centred in the first segment, is drawn point for point in the tint.
        const Bitmap window = driver->render();
        // Pixels of the rendered picture per point of the window: 640 pixels over 320 points give
        // 2.
        const double scale = window.width() / driver->window().bounds().size.width;
        const CGRect segment = control->convertRectToView(control->rectForSegmentAtIndex(0), nullptr);
        const CGSize size = picture->size();
        // The picture must fit with 3 points to spare above and below. Were it scaled down to fit,
        // the centred rectangle computed next would not be where it is drawn.
        ASSERT_LE(size.height, segment.size.height - 6);
        const CGRect at = CGRectMake(CGRectGetMidX(segment) - size.width / 2, CGRectGetMidY(segment) - size.height / 2, size.width,
                                     size.height);
        double red = 0, green = 0, blue = 0, alpha = 0;
        control->tintColor().getRed(&red, &green, &blue, &alpha);
        // The components run from 0 to 1; adding a half rounds to the nearest byte, so 0.5 gives
        // 128.
        const RGBA8 tint{std::uint8_t(red * 255 + 0.5), std::uint8_t(green * 255 + 0.5), std::uint8_t(blue * 255 + 0.5), 255};
        const PictureMatch match = matchPicture(window, scale, *picture, at, tint);
        // Shares taken from a handful of points would prove little, so more than 40 covered ones
        // are required first.
        EXPECT_GT(match.covered, 40);
        EXPECT_GT(match.inkedShare(), 0.9);
        // Checking the empty points too keeps a segment filled entirely with the tint from
        // passing.
        EXPECT_GT(match.clearShare(), 0.9);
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
    // 0.25 and 0.75 have exact binary forms, so they survive the way from float to double and can
    // be compared strictly.
    EXPECT_DOUBLE_EQ(slider.value(), 0.25);
    EXPECT_GT(slider.frame().origin.x, CGRectGetMaxX(cell->textLabel()->frame()));
    slider.setValue(0.75);
    // Setting the value in code does not report a move by itself; sending the event does what a
    // drag would, and the single change counted below comes from it.
    slider.sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(changes, 1);
    Value data{Dictionary()};
    volume->fetchValueIntoObject(data);
    // Read from the data rather than from the slider: the move has to reach the element before it
    // can be fetched.
    EXPECT_DOUBLE_EQ(data["volume"].doubleValue(), 0.75);
}

// Loading ties three things together: the overlay, the table's deafness to touches and the network
// indicator. All three must come on at once and all be undone at the end.
TEST_F(FormScreenTest, TheLoadingOverlayFadesInAndOut) {
    show(rootOf({sectionOf({std::make_shared<FormLabelElement>("Row", Value())})}));
    form->loading(true);
    // The same pointer is read again after the fade, so the overlay has to be hidden and kept in
    // the table, not removed from it.
    UIView* overlay = table().viewWithTag(FormDialogController::loadingViewTag);
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_FALSE(table().isUserInteractionEnabled());
    EXPECT_TRUE(UIApplication::sharedApplication().isNetworkActivityIndicatorVisible());
    form->loading(false);
    // The fade runs on the fixture's clock, which stands still unless it is advanced. Without this
    // step the overlay would not yet count as hidden.
    clock.advance(0.31);
    driver->settle();
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_TRUE(table().isUserInteractionEnabled());
    EXPECT_FALSE(UIApplication::sharedApplication().isNetworkActivityIndicatorVisible());
}

}  // namespace
