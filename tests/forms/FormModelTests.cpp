/*
 * Exercises the tree of roots, sections and elements mostly without a screen. Small helpers build
 * trees of keyed labels, and keysOf turns the visible part into a string, so that a change of
 * order or visibility shows in one comparison. Later tests send selections to a recording
 * controller, which keeps what it was sent and shown, and move values between entries and data.
 * Parents own their children while children refer back weakly, so a test has to hold on to its
 * root for index paths to exist.
 */
#include <gtest/gtest.h>

#include "forms/FormButtonElement.h"
#include "forms/FormEntryElement.h"
#include "forms/FormLabelElement.h"
#include "forms/FormRadioElement.h"
#include "forms/FormRootElement.h"
#include "forms/FormSection.h"
#include "forms/FormSegmentedElement.h"
#include "forms/NSMutableArray+ArrayExtensions.h"
#include "tests/forms/FormTesting.h"

namespace {

// Labels are used as they are the plain rows of a form; the key serves to tell them apart in
// keysOf.
FormElementPtr element(std::string key, bool hidden = false) {
    auto e = std::make_shared<FormLabelElement>();
    e->setKey(std::move(key));
    e->setHidden(hidden);
    return e;
}

FormSectionPtr section(std::vector<FormElementPtr> elements, bool hidden = false) {
    auto s = std::make_shared<FormSection>();
    // Adding through the section, rather than storing a list, is what gives each element its way
    // back to its parent.
    for (auto& e : elements) s->addElement(e);
    s->setHidden(hidden);
    return s;
}

// The caller must keep the returned root: the sections do not keep it alive, and without it they
// have no visible index.
FormRootElementPtr root(std::vector<FormSectionPtr> sections) {
    auto r = std::make_shared<FormRootElement>();
    for (auto& s : sections) r->addSection(s);
    return r;
}

// Brackets stand for visible sections and the keys within them for visible rows. A section with
// rows a, b and c where b is hidden gives "[ac]", and a visible section whose rows are all hidden
// gives "[]".
std::string keysOf(const FormRootElement& form) {
    std::string keys;
    for (std::size_t s = 0; s < form.visibleNumberOfSections(); ++s) {
        auto section = form.getVisibleSectionForIndex(s);
        keys += "[";
        for (std::size_t r = 0; r < section->visibleNumberOfElements(); ++r) keys += section->getVisibleElementForIndex(r)->key();
        keys += "]";
    }
    return keys;
}

TEST(VisibleIndexing, HiddenSectionsAndRowsTakeNoPlace) {
    auto a = element("a"), b = element("b", true), c = element("c");
    auto inHidden = element("x");
    auto first = section({a, b, c});
    auto middle = section({inHidden}, true);
    auto allHidden = section({element("h", true)});
    auto third = section({element("d")});
    auto form = root({first, middle, allHidden, third});

    // Four sections less the hidden one. The section whose only row is hidden still counts, as it
    // is not hidden itself, and appears as "[]".
    EXPECT_EQ(form->visibleNumberOfSections(), 3u);
    EXPECT_EQ(keysOf(*form), "[ac][][d]");
    EXPECT_EQ(form->getVisibleSectionForIndex(2), third);
    // Just past the last visible section the answer is null, not an error.
    EXPECT_EQ(form->getVisibleSectionForIndex(3), nullptr);
    EXPECT_EQ(form->numberOfSections(), 4u);

    // Visible rows count only the shown elements before; a hidden one still has its place.
    EXPECT_EQ(c->visibleIndex(), 1u);
    // The hidden b and the c after it share index 1, since a is the one shown element before
    // either. An index alone therefore does not tell whether an element is visible; the index path
    // does.
    EXPECT_EQ(b->visibleIndex(), 1u);
    EXPECT_EQ(c->getIndexPath(), NSIndexPath::indexPathForRow(1, 0));
    EXPECT_EQ(b->getIndexPath(), std::nullopt);
    // An element of a hidden section keeps its row index but has no index path.
    EXPECT_EQ(inHidden->visibleIndex(), 0u);
    EXPECT_EQ(inHidden->getIndexPath(), std::nullopt);
    // Section 2 because first and allHidden come before it; the hidden middle takes no number.
    EXPECT_EQ(third->elements()[0]->getIndexPath(), NSIndexPath::indexPathForRow(0, 2));

    // Foreign sections and elements are not found.
    auto foreign = section({element("f")});
    EXPECT_EQ(form->getVisibleIndexForSection(foreign.get()), NSNotFound);
    EXPECT_EQ(first->getVisibleIndexForElement(foreign->elements()[0].get()), NSNotFound);
    EXPECT_EQ(first->indexOfElement(foreign->elements()[0].get()), NSNotFound);
    EXPECT_EQ(std::make_shared<FormSection>()->indexOfElement(a.get()), NSNotFound);
}

TEST(VisibleIndexing, FollowsChangesOfVisibilityAndOfTheLists) {
    auto a = element("a"), b = element("b"), c = element("c");
    auto s = section({a, b, c});
    auto form = root({s});
    EXPECT_EQ(keysOf(*form), "[abc]");
    b->setHidden(true);
    EXPECT_EQ(keysOf(*form), "[ac]");
    EXPECT_EQ(c->getIndexPath(), NSIndexPath::indexPathForRow(1, 0));
    // The list is now z, a, b, c with b still hidden, so c has two shown rows before it and moves
    // to index 2.
    s->insertElement(element("z"), 0);
    EXPECT_EQ(keysOf(*form), "[zac]");
    EXPECT_EQ(c->visibleIndex(), 2u);
    // Positions here count hidden elements too: z goes from 0 to 3 in the full list and ends up
    // behind c.
    EXPECT_TRUE(s->moveElement(0, 3));
    EXPECT_EQ(keysOf(*form), "[acz]");
    auto second = section({element("q")});
    form->addSection(second);
    // Hiding the first section moves the second up to index 0 with no change to the second itself.
    s->setHidden(true);
    EXPECT_EQ(keysOf(*form), "[q]");
    EXPECT_EQ(second->visibleIndex(), 0u);
    // A list stored directly is indexed as it is.
    s->setHidden(false);
    // b comes first but is still hidden, so a has index 0 even though it stands second in the
    // list.
    s->setElements({b, a});
    EXPECT_EQ(keysOf(*form), "[a][q]");
    EXPECT_EQ(a->visibleIndex(), 0u);
}

TEST(VisibleIndexing, RowHeightsBelowOneAreStandard) {
    struct Case {
        double height, expected;
    } cases[] = {{0, 44}, {-5, 44}, {0.5, 0.5}, {60, 60}};
    for (const Case& c : cases) {
        FormElement e;
        e.setHeight(c.height);
        // A plain element does not need the table to know its height, so null will do here.
        EXPECT_EQ(e.getRowHeightForTableView(nullptr), c.expected) << c.height;
    }
}

// Children outlive their parents here on purpose: first the root goes, then the section, and each
// time the references left behind must read as null and the indexes as not found.
TEST(FormTree, BackReferencesDoNotOwn) {
    auto e = element("a");
    auto s = section({e});
    {
        auto form = root({s});
        EXPECT_EQ(s->rootElement(), form);
        EXPECT_EQ(e->parentSection(), s);
    }
    EXPECT_EQ(s->rootElement(), nullptr);
    EXPECT_EQ(s->visibleIndex(), NSNotFound);
    std::weak_ptr<FormSection> weak = s;
    // The element still refers to its section, but this was the last owner, so the section must
    // go. An owning back reference would form a cycle and keep it alive.
    s.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(e->parentSection(), nullptr);
    EXPECT_EQ(e->visibleIndex(), NSNotFound);
    EXPECT_EQ(e->getIndexPath(), std::nullopt);
}

TEST(FormTree, ARootHasNoSectionsUntilOneIsAdded) {
    FormRootElement empty;
    EXPECT_FALSE(empty.hasSections());
    EXPECT_EQ(empty.visibleNumberOfSections(), 0u);
    EXPECT_EQ(empty.getSectionForIndex(0), nullptr);
    // A section without elements is enough; what counts is that a section is there.
    auto form = root({section({})});
    EXPECT_TRUE(form->hasSections());
}

TEST(FormTree, ElementWithKeySearchesDepthFirstHiddenOnesToo) {
    // A label with sections is itself a root, so the search can go down into it as it does into
    // the form.
    auto nested = std::make_shared<FormLabelElement>("Sub-form", Value());
    nested->addSection(section({element("deep"), element("twice")}));
    auto laterTwice = element("twice");
    auto hiddenOne = element("hidden", true);
    auto form = root({section({element("top"), nested, laterTwice}), section({hiddenOne}, true)});
    form->sections()[0]->setKey("first");

    EXPECT_EQ(form->elementWithKey("deep"), nested->sections()[0]->elements()[0]);
    // The nested root is searched before the rows after it.
    EXPECT_EQ(form->elementWithKey("twice"), nested->sections()[0]->elements()[1]);
    EXPECT_EQ(form->elementWithKey("hidden"), hiddenOne);
    EXPECT_EQ(form->elementWithKey("none"), nullptr);
    // A lookup for roots finds plain rows too: "deep" has no sections, yet both lookups give the
    // same element.
    EXPECT_EQ(form->rootWithKey("deep"), form->elementWithKey("deep"));
    EXPECT_EQ(form->sectionWithKey("first"), form->sections()[0]);
    EXPECT_EQ(form->sectionWithKey("none"), nullptr);
}

TEST(FormTree, FocusGoesOverEntriesThatCanTakeIt) {
    auto first = std::make_shared<FormEntryElement>();
    auto disabled = std::make_shared<FormEntryElement>();
    disabled->setEnabled(false);
    auto hidden = std::make_shared<FormEntryElement>();
    hidden->setHidden(true);
    auto label = std::make_shared<FormLabelElement>();
    auto fifth = std::make_shared<FormEntryElement>();
    // A hidden section is walked too.
    auto form = root({section({first, disabled}), section({hidden, label}, true), section({fifth})});

    // Null as the starting point means the beginning, so this gives the first field of the form.
    EXPECT_EQ(form->findElementToFocusOnAfter(nullptr), first);
    // On the way to fifth the walk passes a disabled entry, a hidden entry and a label, none of
    // which can take the focus.
    EXPECT_EQ(form->findElementToFocusOnAfter(first.get()), fifth);
    // The starting point need not be an entry itself, nor be visible; it just has to be in the
    // tree.
    EXPECT_EQ(form->findElementToFocusOnAfter(label.get()), fifth);
    EXPECT_EQ(form->findElementToFocusOnAfter(fifth.get()), nullptr);
    EXPECT_EQ(form->findElementToFocusOnBefore(first.get()), nullptr);
    EXPECT_EQ(form->findElementToFocusOnBefore(fifth.get()), first);
    // Going backwards, null does not stand for the end: there is nothing before it, and the last
    // entry is not returned.
    EXPECT_EQ(form->findElementToFocusOnBefore(nullptr), nullptr);
    auto stranger = std::make_shared<FormEntryElement>();
    EXPECT_EQ(form->findElementToFocusOnBefore(stranger.get()), nullptr);
    // An element from outside the form gives null rather than a start from the top, though null as
    // a start does just that.
    EXPECT_EQ(form->findElementToFocusOnAfter(stranger.get()), nullptr);
}

// Adds nothing to the button; it exists to have a type that is derived from it without being
// exactly it.
class SubmitButton : public FormButtonElement {};

TEST(Dispatch, ActionsGoToTheControllerByName) {
    auto controller = std::make_shared<RecordingController>();
    controller->editing = true;
    int selectedRuns = 0;

    auto save = std::make_shared<FormButtonElement>("Save");
    save->setKey("save");
    save->setControllerAction("onSave:");
    auto label = std::make_shared<FormLabelElement>("Name", Value("x"));
    label->setKey("label");
    label->setControllerAction("onSave:");
    label->setOnSelected([&] { ++selectedRuns; });
    auto subclass = std::make_shared<SubmitButton>();
    subclass->setControllerAction("onSave:");

    // Editing: only an exact button acts; a label's block still runs.
    save->handleElementSelected(*controller);
    label->handleElementSelected(*controller);
    subclass->handleElementSelected(*controller);
    // Of three rows with the same action just the button got through. The recorded text is the
    // action followed by the key of the sender.
    EXPECT_EQ(controller->sent, std::vector<std::string>{"onSave: save"});
    EXPECT_EQ(selectedRuns, 1);

    controller->editing = false;
    label->handleElementSelected(*controller);
    EXPECT_EQ(controller->sent.back(), "onSave: label");
    EXPECT_EQ(selectedRuns, 2);

    // An accessory action goes by name too, whatever the editing state.
    controller->editing = true;
    label->setControllerAccessoryAction("onDefaults:");
    label->selectedAccessory(*controller, NSIndexPath::indexPathForRow(0, 0));
    EXPECT_EQ(controller->sent.back(), "onDefaults: label");
}

TEST(Dispatch, AnUnknownActionIsLoggedAndSkipped) {
    auto controller = std::make_shared<RecordingController>();
    auto row = std::make_shared<FormButtonElement>("Go");
    row->setControllerAction("onFoo:");
    // Two things at once: the unknown name must not throw, and the one line it logs must carry
    // both the action and the controller's class.
    std::string logged = stderrOf([&] { EXPECT_NO_THROW(row->handleElementSelected(*controller)); });
    EXPECT_EQ(logged, "No method 'onFoo:' was found on controller RecordingController\n");
    row->setControllerAccessoryAction("onBar:");
    logged = stderrOf([&] { row->selectedAccessory(*controller, NSIndexPath::indexPathForRow(0, 0)); });
    EXPECT_EQ(logged, "No method 'onBar:' was found on controller RecordingController\n");
    EXPECT_TRUE(controller->sent.empty());
}

// Both rows are selected in the same way; having sections of its own is what makes the second one
// open, and the sub-form displayed is the row itself.
TEST(Dispatch, ASelectedRowWithSectionsOpensThemAsASubForm) {
    auto controller = std::make_shared<RecordingController>();
    auto plain = std::make_shared<FormLabelElement>("Plain", Value());
    auto opener = std::make_shared<FormLabelElement>("More", Value());
    opener->addSection(section({element("inner")}));
    plain->selected(*controller, NSIndexPath::indexPathForRow(0, 0));
    opener->selected(*controller, NSIndexPath::indexPathForRow(1, 0));
    ASSERT_EQ(controller->displayed.size(), 1u);
    EXPECT_EQ(controller->displayed[0], opener);
}

TEST(EntryElement, InitialisersSetTheirTraits) {
    FormEntryElement plain;
    EXPECT_EQ(plain.autocapitalizationType(), 2);
    EXPECT_TRUE(plain.isEnabled());
    EXPECT_FALSE(plain.keepSelected());

    FormEntryElement titled("Server", Value("value"));
    EXPECT_EQ(titled.autocapitalizationType(), 0);
    EXPECT_EQ(titled.title(), "Server");
    EXPECT_EQ(titled.value(), Value("value"));
    // A general value given to this initialiser stays a value and does not become the field's
    // text; the next initialiser is the one that sets the text.
    EXPECT_EQ(titled.textValue(), std::nullopt);
    EXPECT_TRUE(titled.keepSelected());

    FormEntryElement placeholder("User", "sa", "user name");
    EXPECT_EQ(placeholder.autocapitalizationType(), 2);
    EXPECT_EQ(placeholder.textValue(), "sa");
    EXPECT_EQ(placeholder.placeholder(), "user name");

    FormButtonElement button("Save");
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.title(), "Save");
}

// Each initialiser here leaves the choice at -1, and the number passed to it does not show up as
// one. The table then checks that images, values and title reach the getters, or stay empty where
// none were given.
TEST(RadioElement, TheUnchosenInitialisersKeepTheirImagesValuesAndTitle) {
    const Array items{Value("Tiles"), Value("Grid")};
    // The order of insertion matters: the keys become the items, and these are compared with Tiles
    // before Grid, which is not alphabetical.
    Dictionary dict;
    dict.set("Tiles", Value("t"));
    dict.set("Grid", Value("g"));
    const std::vector<std::string> images{"TilesIcon", "GridIcon"};
    struct Case {
        const char* name;
        FormRadioElementPtr element;
        std::vector<std::string> images;
        // No values at all is kept apart from an empty list: plain items have none, while a
        // dictionary supplies one for each item in the same order.
        std::optional<Array> values;
        std::string title;
    };
    const Case cases[] = {
        {"items", FormRadioElement::initWithItems(items, 1), {}, std::nullopt, ""},
        {"items and images", FormRadioElement::initWithItems(items, 1, images), images, std::nullopt, ""},
        {"dictionary", FormRadioElement::initWithDict(dict, 1, "View"), {}, Array{Value("t"), Value("g")}, "View"},
        {"dictionary and images", FormRadioElement::initWithDict(dict, 1, "View", images), images,
         Array{Value("t"), Value("g")}, "View"},
        {"segmented", FormSegmentedElement::initWithItems(items, 1), {}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.element->selected(), -1);
        EXPECT_EQ(c.element->items(), items);
        EXPECT_EQ(c.element->itemsImageNames(), c.images);
        EXPECT_EQ(c.element->values(), c.values);
        EXPECT_EQ(c.element->title(), c.title);
    }
}

TEST(EntryElement, FetchesItsTextUnderItsKey) {
    auto entry = std::make_shared<FormEntryElement>("Name", "db1", std::nullopt);
    entry->setKey("name");
    // Without a key it has nowhere to write its "x", so the data must come out with no trace of
    // it.
    auto unkeyed = std::make_shared<FormEntryElement>("Other", "x", std::nullopt);
    auto form = root({section({entry, unkeyed})});

    Value data = Value::dictionary({{"name", "old"}, {"kept", 1}});
    form->fetchValueIntoObject(data);
    // Fetching writes into the data it is given: "name" is overwritten, and "kept", which no
    // element owns, is left alone.
    EXPECT_EQ(data, Value::dictionary({{"name", "db1"}, {"kept", 1}}));
    // Nil goes in as nil: the key leaves the dictionary.
    entry->setTextValue(std::nullopt);
    form->fetchValueIntoObject(data);
    EXPECT_EQ(data, Value::dictionary({{"kept", 1}}));
}

TEST(EntryElement, EndingAnEditRunsTheSelectionWithTheRememberedController) {
    auto controller = std::make_shared<RecordingController>();
    auto entry = std::make_shared<FormEntryElement>();
    entry->setKey("port");
    entry->setControllerAction("onSave:");
    // fieldDidEndEditing takes no controller, so the entry has to know it beforehand; this is the
    // one the action goes to.
    entry->setController(controller);
    int changes = 0;
    // Adds 1 only if the element handed over is the entry itself. The final count of 1 also shows
    // that ending the edit did not report a change of its own.
    entry->setOnValueChanged([&](FormElement& e) { changes += &e == entry.get(); });
    entry->fieldDidEndEditing();
    EXPECT_EQ(controller->sent, std::vector<std::string>{"onSave: port"});
    entry->handleEditingChanged();
    EXPECT_EQ(changes, 1);
}

// The target is counted after the removal. Moving 0 to 2 takes the 1 out, leaving 2, 3, 4, and
// puts it back at index 2: 2, 3, 1, 4. A target past the end, such as 9, appends; the same index
// twice changes nothing and returns false.
TEST(ArrayExtensions, MoveObjectFromIndexToIndex) {
    struct Case {
        std::size_t from, to;
        std::vector<int> expected;
        bool moved;
    } cases[] = {
        {0, 2, {2, 3, 1, 4}, true},
        {0, 3, {2, 3, 4, 1}, true},  // the last index appends
        {3, 0, {4, 1, 2, 3}, true},
        {1, 1, {1, 2, 3, 4}, false},
        {1, 9, {1, 3, 4, 2}, true},
    };
    for (const Case& c : cases) {
        std::vector<int> items{1, 2, 3, 4};
        EXPECT_EQ(moveObjectFromIndex(items, c.from, c.to), c.moved) << c.from << "->" << c.to;
        EXPECT_EQ(items, c.expected) << c.from << "->" << c.to;
    }
    // A source index equal to the size is already out of range: the list stays as it was, the
    // result is false and the log names the index.
    std::vector<int> items{1, 2};
    std::string logged = stderrOf([&] { EXPECT_FALSE(moveObjectFromIndex(items, 2, 0)); });
    EXPECT_EQ(items, (std::vector<int>{1, 2}));
    EXPECT_NE(logged.find("index 2"), std::string::npos) << logged;
}

}  // namespace
