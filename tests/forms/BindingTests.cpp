/*
 * Exercises bind strings, the comma separated "property:key" items that tie form elements to data.
 * bindToObject copies from the data into the element, and fetchValueUsingBindingsIntoObject writes
 * the element's values back. The two directions treat errors differently: an unknown name raises
 * while binding, but a write that fails while fetching is only logged. The iterate and
 * iterateproperties items name no property; they make sections or rows from a collection and a
 * template. Binding again replaces what was generated before.
 */
#include <gtest/gtest.h>

#include "forms/FormBindingEvaluator.h"
#include "forms/FormEntryElement.h"
#include "forms/FormLabelElement.h"
#include "forms/FormRootElement.h"
#include "forms/FormSection.h"
#include "forms/FormTextElement.h"
#include "platform/foundation/NSException.h"
#include "tests/forms/FormTesting.h"

namespace {

// An entry that also carries a number, as the number rows do.
class NumberRow : public FormEntryElement {
public:
    // Passing the base class's table on keeps textValue bindable beside numberValue. The local
    // static is built once, on first use.
    static const PropertyTable& classProperties() {
        static const PropertyTable table = PropertyTable::declare<NumberRow>(FormEntryElement::classProperties())
                                               .property("numberValue", &NumberRow::numberValue);
        return table;
    }
    const PropertyTable& properties() const override { return classProperties(); }
    // Optional, so that a number never bound can be told from a bound 0.
    std::optional<double> numberValue;
};

// A model object with one property, to show a key it lacks.
class Connection : public Object {
public:
    // Only "server" is declared, so a write to "port" or a read of "missing" fails on this object,
    // where a dictionary would accept the one and give nothing for the other.
    static const PropertyTable& classProperties() {
        static const PropertyTable table =
            PropertyTable::declare<Connection>(Object::classProperties()).property("server", &Connection::server);
        return table;
    }
    const PropertyTable& properties() const override { return classProperties(); }
    std::optional<std::string> server;
};

// Starts with neither text nor number, so whatever a test finds there was put in by the binding or
// by the test itself.
std::shared_ptr<NumberRow> row(std::string bind) {
    auto r = std::make_shared<NumberRow>();
    r->setBind(std::move(bind));
    return r;
}

TEST(Bindings, ItemsPairElementPropertiesWithDataKeys) {
    const Value data = Value::dictionary({{"server", "db.example"}, {"port", 1433}, {"nested", Value::dictionary({{"name", "n"}})}});
    // The cases cover, in order: blanks around names, a third part after a second colon, a dotted
    // path into a nested dictionary with line breaks around it, a key the data lacks, a blank bind
    // string and a trailing comma. None of them may raise.
    struct Case {
        const char* bind;
        std::optional<std::string> text;
        std::optional<double> number;
    } cases[] = {
        {"  textValue : server , numberValue:port", "db.example", 1433},
        {"textValue:server:ignored", "db.example", std::nullopt},
        {"textValue:\n nested.name\t", "n", std::nullopt},
        {"textValue:absent", std::nullopt, std::nullopt},
        {"   ", std::nullopt, std::nullopt},
        {"numberValue:port,", std::nullopt, 1433},
    };
    for (const Case& c : cases) {
        // A fresh row for each case, so a value bound by an earlier one can't hide a failure.
        auto r = row(c.bind);
        r->bindToObject(data);
        EXPECT_EQ(r->textValue(), c.text) << c.bind;
        EXPECT_EQ(r->numberValue, c.number) << c.bind;
    }
    EXPECT_TRUE(FormBindingEvaluator::stringIsEmpty(" \r\n\t"));
    EXPECT_FALSE(FormBindingEvaluator::stringIsEmpty(" a "));
}

TEST(Bindings, SelfBindsTheWholeDataAndIsSkippedWhenFetching) {
    auto label = std::make_shared<FormLabelElement>();
    // One item takes the whole dictionary and the other a single key of it, from the same bind
    // call.
    label->setBind("value:self, title:name");
    const Value data = Value::dictionary({{"name", "Orders"}});
    label->bindToObject(data);
    EXPECT_EQ(label->value(), data);
    EXPECT_EQ(label->title(), "Orders");

    label->setTitle("Renamed");
    // Starts empty to show that only "name" is written; the "value:self" item leaves no key
    // behind.
    Value out = Value::dictionary();
    label->fetchValueUsingBindingsIntoObject(out);
    EXPECT_EQ(out, Value::dictionary({{"name", "Renamed"}}));
}

// Three rows tell the cases apart: an empty string counts as a value and is written, an unset text
// leaves "kept" untouched, and an iterate item is passed over without stopping the textValue item
// after it.
TEST(Bindings, FetchingWritesOnlyValuesThatAreThere) {
    auto form = std::make_shared<FormRootElement>();
    auto section = std::make_shared<FormSection>();
    auto empty = row("textValue:name");
    empty->setTextValue("");
    auto absent = row("textValue:user");
    auto iterate = row("iterate:rows, textValue:server");
    iterate->setTextValue("s1");
    for (auto& r : {empty, absent, iterate}) section->addElement(r);
    form->addSection(section);

    Value out = Value::dictionary({{"user", "kept"}});
    // Called on the form alone; the fetch has to go down through the section to each row.
    form->fetchValueUsingBindingsIntoObject(out);
    EXPECT_EQ(out, Value::dictionary({{"user", "kept"}, {"name", ""}, {"server", "s1"}}));
}

TEST(Bindings, AFailingItemIsLoggedAndTheNextOnesStillRun) {
    // The failing item stands first on purpose: "server" can only be written if the loop carries
    // on after "port".
    auto r = row("numberValue:port, textValue:server");
    r->numberValue = 5432;
    r->setTextValue("pg.example");
    auto connection = std::make_shared<Connection>();
    // The Value shares the connection and doesn't copy it, so the write can be checked on the
    // connection itself.
    Value data(connection);
    std::string logged = stderrOf([&] { r->fetchValueUsingBindingsIntoObject(data); });
    // A result of 0 from rfind with start 0 means the log begins with this text. What follows the
    // class name is left unchecked.
    EXPECT_EQ(logged.rfind("Couldn't set property port on object <Connection: ", 0), 0u) << logged;
    EXPECT_EQ(connection->server, "pg.example");
}

TEST(Bindings, TheBindDirectionRaisesForNamesTheFormLacks) {
    auto r = row("noSuchProperty:server");
    EXPECT_THROW(r->bindToObject(Value::dictionary({{"server", "x"}})), NSException);
    // Here the element's property exists and the key is the wrong one. A model object raises for a
    // key it lacks, unlike a dictionary, where an absent key just leaves the text unset.
    auto toObject = row("textValue:missing");
    EXPECT_THROW(toObject->bindToObject(Value(std::make_shared<Connection>())), NSException);
}

TEST(Bindings, AnItemWithoutAColonIsSkippedWithALogLine) {
    auto r = row("textValue, numberValue:port");
    std::string logged = stderrOf([&] { r->bindToObject(Value::dictionary({{"port", 7}})); });
    // The log quotes the faulty item, and the number checked next shows that the item after it was
    // still bound.
    EXPECT_NE(logged.find("'textValue'"), std::string::npos) << logged;
    EXPECT_EQ(r->numberValue, 7);
    Value out = Value::dictionary();
    logged = stderrOf([&] { r->fetchValueUsingBindingsIntoObject(out); });
    EXPECT_NE(logged.find("'textValue'"), std::string::npos) << logged;
    // The integer 7 went into a double property, so it comes back as 7.0. The faulty item adds no
    // key.
    EXPECT_EQ(out, Value::dictionary({{"port", 7.0}}));
}

// Two levels of iteration: the root makes a section from the template for each item of the data
// itself, and each section then binds its title to "name" and makes a label for each entry of
// "rows". With "title:self" the label takes the entry, a plain string, as its title.
FormRootElementPtr iteratingRoot(std::string emptyMessage) {
    auto form = std::make_shared<FormRootElement>();
    form->setBind("iterate:self");
    form->setEmptyMessage(std::move(emptyMessage));
    form->setSectionTemplate(Dictionary{{"bind", "title:name, iterate:rows"},
                                        {"elementTemplate", Value::dictionary({{"type", "FormLabelElement"}, {"bind", "title:self"}})}});
    return form;
}

// The first item gives section "A" with rows "a1" and "a2", the second gives "B" with the single
// row "b1".
TEST(Bindings, IterateGeneratesSectionsAndRowsFromCollections) {
    auto form = iteratingRoot("");
    const Value data = Value::array({Value::dictionary({{"name", "A"}, {"rows", Value::array({"a1", "a2"})}}),
                                     Value::dictionary({{"name", "B"}, {"rows", Value::array({"b1"})}})});
    form->bindToObject(data);
    // Twice: the generated children are replaced, not piled up.
    form->bindToObject(data);
    ASSERT_EQ(form->numberOfSections(), 2u);
    EXPECT_EQ(form->sections()[0]->title(), "A");
    ASSERT_EQ(form->sections()[0]->elements().size(), 2u);
    auto second = std::dynamic_pointer_cast<FormLabelElement>(form->sections()[0]->elements()[1]);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->title(), "a2");
    // Generated rows must be linked to their section just like rows added by hand.
    EXPECT_EQ(second->parentSection(), form->sections()[0]);
    EXPECT_EQ(form->sections()[1]->elements().size(), 1u);
}

TEST(Bindings, AnEmptyCollectionShowsTheEmptyMessageWhenThereIsOne) {
    auto withMessage = iteratingRoot("Nothing here");
    withMessage->bindToObject(Value::array());
    ASSERT_EQ(withMessage->numberOfSections(), 1u);
    ASSERT_EQ(withMessage->sections()[0]->elements().size(), 1u);
    auto text = std::dynamic_pointer_cast<FormTextElement>(withMessage->sections()[0]->elements()[0]);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "Nothing here");
    // The message section is generated content too, so a second bind must replace it and not add
    // another.
    withMessage->bindToObject(Value::array());
    EXPECT_EQ(withMessage->numberOfSections(), 1u);

    // An empty message means there is none: the form is left without sections and shows no blank
    // row.
    auto silent = iteratingRoot("");
    silent->bindToObject(Value::array());
    EXPECT_EQ(silent->numberOfSections(), 0u);
}

TEST(Bindings, FixedRowsGoBeforeAndAfterTheGeneratedOnes) {
    auto section = std::make_shared<FormSection>();
    section->setBind("iterate:names");
    section->setElementTemplate(Dictionary{{"type", "FormLabelElement"}, {"bind", "title:self"}});
    // This description serves twice: it says which element to make and is also the data that
    // element binds to, so "title:label" finds "First" in it.
    section->setBeforeTemplateElements(Array{Value::dictionary({{"type", "FormLabelElement"}, {"key", "head"}, {"bind", "title:label"}, {"label", "First"}})});
    section->setAfterTemplateElements(Array{Value::dictionary({{"type", "FormButtonElement"}, {"key", "tail"}})});
    section->bindToObject(Value::dictionary({{"names", Value::array({"x", "y"})}}));
    // Bound twice so that fixed rows would show up as duplicates if only the generated ones were
    // cleared.
    section->bindToObject(Value::dictionary({{"names", Value::array({"x", "y"})}}));
    std::vector<std::string> titles;
    // The cast isn't checked at run time, so it relies on each element being a FormLabelElement,
    // the button at the end included. That button has no title, hence the empty last entry.
    for (auto& e : section->elements()) titles.push_back(std::static_pointer_cast<FormLabelElement>(e)->title());
    // The fixed row before is bound to its own description.
    EXPECT_EQ(titles, (std::vector<std::string>{"First", "x", "y", ""}));
    EXPECT_EQ(section->elements()[3]->key(), "tail");
}

TEST(Bindings, IteratePropertiesMakesOneRowPerKey) {
    auto section = std::make_shared<FormSection>();
    section->setBind("iterateproperties:settings");
    // Each row is bound to one pair, whose name is under "key" and whose content is under "value".
    // For the second pair that gives the title "b" and the value "two".
    section->setElementTemplate(Dictionary{{"type", "FormLabelElement"}, {"bind", "title:key, value:value"}});
    section->bindToObject(Value::dictionary({{"settings", Value::dictionary({{"a", 1}, {"b", "two"}, {"c", true}})}}));
    ASSERT_EQ(section->elements().size(), 3u);
    auto second = std::static_pointer_cast<FormLabelElement>(section->elements()[1]);
    EXPECT_EQ(second->title(), "b");
    EXPECT_EQ(second->value(), Value("two"));
    // Null leaves the evaluator's rows alone; a section bound again has already let go of
    // its generated rows, so it ends empty.
    FormBindingEvaluator().bindSectionToProperties(*section, Value::null());
    EXPECT_EQ(section->elements().size(), 3u);
    section->bindToObject(Value::dictionary({{"settings", Value::null()}}));
    EXPECT_EQ(section->elements().size(), 0u);
}

}  // namespace
