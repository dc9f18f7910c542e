/*
 * Checks how plain values become form objects: one property at a time through trySetProperty,
 * whole trees through buildWithObject, and JSON resources through rootForJSON and the
 * initWithJSONFile helpers. The tests share one piece of process-wide state, the word table that
 * turns names such as "Popover" into numbers, and the first build in the process creates it. Tests
 * that need the table therefore build an empty dictionary first, and tests about its creation run
 * in a child process. FrenchBundle supplies translations and resource files for the length of a
 * test, and stderrOf returns the log lines a call writes.
 */
#include <thread>

#include <gtest/gtest.h>

#include "forms/FormButtonElement.h"
#include "forms/FormEntryElement.h"
#include "forms/FormRootBuilder.h"
#include "forms/FormRootElement+JsonBuilder.h"
#include "forms/FormSection.h"
#include "tests/forms/FormTesting.h"

namespace {

// The third key has the form of a bind string. If a bind were ever translated it would come out as
// "traduit", and the checks on bind would fail.
const char* kTranslations = R"({"Server": "Serveur", "Port": "Port réseau", "textValue:server": "traduit"})";

TEST(TrySetProperty, StoresEachKindOfValue) {
    FormRootBuilder().buildWithObject(Value::dictionary());  // the word table exists from here on
    FrenchBundle bundle(kTranslations);
    auto entry = std::make_shared<FormEntryElement>();
    // Gives the null below something to clear; on a fresh entry the check could pass without the
    // call doing anything.
    entry->setTextValue("old");

    FormRootBuilder::trySetProperty("textValue", *entry, Value::null(), false);
    EXPECT_EQ(entry->textValue(), std::nullopt);

    // Each row sets one property and reads it back. Words become numbers with or without
    // localization, so "ASCIICapable" with the flag on still gives 1. Titles are translated only
    // with the flag on, and text without a translation passes through. Arrays are translated item
    // by item, so {"Server", 3, "Port"} keeps its 3, while a dictionary keeps both its keys and
    // its values.
    struct Case {
        const char* property;
        Value value;
        bool localized;
        Value expected;
    } cases[] = {
        {"keyboardType", "Alphabet", false, 1},
        {"keyboardType", "ASCIICapable", true, 1},
        {"returnKeyType", "Done", false, 9},
        {"labelingPolicy", "trimTitle", true, 1},
        {"title", "Server", true, "Serveur"},
        {"title", "Server", false, "Server"},
        {"title", "Unknown words", true, "Unknown words"},
        {"bind", "textValue:server", true, "textValue:server"},
        {"maxLength", 12, true, 12},
        {"object", Value::array({"Server", 3, "Port"}), true, Value::array({"Serveur", 3, "Port réseau"})},
        {"object", Value::array({"Server", 3}), false, Value::array({"Server", 3})},
        {"object", Value::dictionary({{"Server", "Port"}}), true, Value::dictionary({{"Server", "Port"}})},
    };
    // All rows act on the same entry, so a later row for a property overwrites what an earlier one
    // left.
    for (const Case& c : cases) {
        FormRootBuilder::trySetProperty(c.property, *entry, c.value, c.localized);
        EXPECT_EQ(entry->valueForKey(c.property), c.expected) << c.property << " " << c.value.description();
    }

    // A key path reaches through the element.
    auto section = std::make_shared<FormSection>();
    // Adding the entry to the section is what gives it a parentSection; the key path below needs
    // that link for its first step.
    section->addElement(entry);
    FormRootBuilder::trySetProperty("parentSection.title", *entry, "Servers", false);
    EXPECT_EQ(section->title(), "Servers");
}

// The 7 set beforehand shows that an unknown word neither resets the number nor stores something
// else. The log has to name both the property and the word, so that the faulty description can be
// found.
TEST(TrySetProperty, AWordTheTableLacksLeavesThePropertyAndIsLogged) {
    FormRootBuilder().buildWithObject(Value::dictionary());
    auto entry = std::make_shared<FormEntryElement>();
    entry->setKeyboardType(7);
    std::string logged = stderrOf([&] { FormRootBuilder::trySetProperty("keyboardType", *entry, "Klingon", false); });
    EXPECT_EQ(entry->keyboardType(), 7);
    EXPECT_NE(logged.find("keyboardType"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Klingon"), std::string::npos) << logged;
}

TEST(TrySetProperty, WordsAreMappedOnlyOnceTheFirstBuildMadeTheTable) {
    // A process of its own, where no form has been built yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style starts the test program afresh for the child, so tests that ran earlier
    // in this process can't have made the table there. Both roots get the same bind and the same
    // object, and only the build between them differs: the first stays at 0, the second maps
    // "Popover" to 1. The result travels back as the exit code.
    EXPECT_EXIT(
        {
            auto before = std::make_shared<FormRootElement>();
            before->setBind("presentationMode:mode");
            before->bindToObject(Value::dictionary({{"mode", "Popover"}}));
            FormRootBuilder().buildWithObject(Value::dictionary({{"title", "x"}}));
            auto after = std::make_shared<FormRootElement>();
            after->setBind("presentationMode:mode");
            after->bindToObject(Value::dictionary({{"mode", "Popover"}}));
            std::exit(before->presentationMode() == 0 && after->presentationMode() == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Also needs a fresh process, since after any earlier build the threads would find the table ready
// and no longer compete to create it.
TEST(TrySetProperty, FirstBuildsOnManyThreadsShareOneTable) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atomic<int> mapped{0};
            std::vector<std::thread> threads;
            for (int i = 0; i < 8; ++i)
                threads.emplace_back([&] {
                    // Each thread may be the one that creates the table or may arrive while
                    // another does; either way its own form must come out with "ModalPage" mapped
                    // to 5.
                    auto form = FormRootBuilder().buildWithObject(Value::dictionary({{"presentationMode", "ModalPage"}}));
                    if (form->presentationMode() == 5) ++mapped;
                });
            for (auto& t : threads) t.join();
            std::exit(mapped == 8 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(FormRootBuilder, BuildsTreesFromDescriptions) {
    FrenchBundle bundle(kTranslations);
    // Mixes usable parts with three that can't be built: an element of unknown type, a section of
    // unknown type, and a section whose type is a known class but an element's.
    const Value description = Value::dictionary({
        {"title", "Server"},
        {"grouped", true},
        {"presentationMode", "Popover"},
        {"sections",
         Value::array({
             Value::dictionary({{"title", "Port"},
                                {"key", "main"},
                                {"elements", Value::array({
                                                 Value::dictionary({{"type", "FormEntryElement"},
                                                                    {"key", "server"},
                                                                    {"title", "Server"},
                                                                    {"bind", "textValue:server"},
                                                                    {"keyboardType", "URL"}}),
                                                 Value::dictionary({{"type", "Nope"}, {"key", "lost"}}),
                                                 Value::dictionary({{"type", "FormLabelElement"},
                                                                    {"key", "more"},
                                                                    {"sections", Value::array({Value::dictionary(
                                                                                     {{"elements", Value::array({Value::dictionary(
                                                                                                       {{"type", "FormButtonElement"},
                                                                                                        {"key", "inner"}})})}})})}}),
                                             })}}),
             Value::dictionary({{"type", "Nope"}, {"title", "skipped"}}),
             Value::dictionary({{"type", "FormEntryElement"}}),
         })},
    });
    FormRootElementPtr form;
    std::string logged = stderrOf([&] { form = FormRootBuilder().buildWithObject(description); });
    // The exact text also fixes the order: the first section's elements are built before the next
    // section is looked at, and each failure costs one line.
    EXPECT_EQ(logged,
              "Couldn't build element for type Nope\n"
              "Couldn't build section for type Nope\n"
              "Couldn't build section for type FormEntryElement\n");

    EXPECT_EQ(form->title(), "Serveur");
    EXPECT_TRUE(form->grouped());
    EXPECT_EQ(form->presentationMode(), 1);
    // Three sections were described and one is left; of its three elements two remain, with "more"
    // moving up to index 1 behind the dropped one.
    ASSERT_EQ(form->numberOfSections(), 1u);
    auto section = form->sections()[0];
    EXPECT_EQ(section->className(), "FormSection");
    EXPECT_EQ(section->title(), "Port réseau");
    ASSERT_EQ(section->elements().size(), 2u);
    auto entry = std::dynamic_pointer_cast<FormEntryElement>(section->elements()[0]);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->title(), "Serveur");
    EXPECT_EQ(entry->bind(), "textValue:server");
    EXPECT_EQ(entry->keyboardType(), 3);
    EXPECT_EQ(entry->parentSection(), section);
    // A root kind with sections opens a sub-form of its own.
    EXPECT_TRUE(std::dynamic_pointer_cast<FormRootElement>(section->elements()[1])->hasSections());
    // The button sits in the sub-form under "more", so this lookup from the outer form has to
    // descend into nested roots.
    EXPECT_TRUE(std::dynamic_pointer_cast<FormButtonElement>(form->elementWithKey("inner")));
}

TEST(FormRootBuilder, AKeyTheObjectLacksCostsThatKeyOnly) {
    FormRootElementPtr form;
    std::string logged = stderrOf([&] {
        form = FormRootBuilder().buildWithObject(Value::dictionary({{"noSuchProperty", 1}, {"title", "Kept"}}));
    });
    // A position of 0 from rfind with start 0 means the log begins with this prefix. The failure
    // is caught for the single key, so the build goes on and the title is still set.
    EXPECT_EQ(logged.rfind("Exception: ", 0), 0u) << logged;
    EXPECT_NE(logged.find("noSuchProperty"), std::string::npos) << logged;
    EXPECT_EQ(form->title(), "Kept");
}

TEST(JsonForms, ReadsBundleResources) {
    FrenchBundle bundle(kTranslations);
    bundle.write("server.json", R"({"title": "Server", "presentationMode": "Popover", "sections": [
        {"elements": [{"type": "FormEntryElement", "key": "host", "bind": "textValue:server"}]}]})");
    bundle.write("server-data.json", R"({"server": "db.example"})");
    // Cut off after the colon, so that the file is found and read but fails in the parser.
    bundle.write("broken.json", R"({"title": )");

    // The object is kept on the root as given. A plain string has no "server" to offer, so the
    // entry's text stays unset.
    FormRootElementPtr plain = rootForJSON("server", Value("owner"));
    EXPECT_EQ(plain->presentationMode(), 1);
    EXPECT_EQ(plain->title(), "Serveur");
    EXPECT_EQ(plain->object(), Value("owner"));
    EXPECT_EQ(std::static_pointer_cast<FormEntryElement>(plain->elementWithKey("host"))->textValue(), std::nullopt);

    // Here the second file's dictionary becomes the bound object, and "textValue:server" carries
    // its "db.example" into the entry.
    FormRootElementPtr bound = initWithJSONFileAndDataJSONFile("server", "server-data");
    EXPECT_EQ(std::static_pointer_cast<FormEntryElement>(bound->elementWithKey("host"))->textValue(), "db.example");

    // Both failures still hand back a root, without sections, so callers get an empty form rather
    // than null.
    FormRootElementPtr missing, broken;
    EXPECT_EQ(stderrOf([&] { missing = initWithJSONFile("x"); }), "Couldn't read any data for JSON file named: x\n");
    EXPECT_EQ(missing->numberOfSections(), 0u);
    std::string logged = stderrOf([&] { broken = initWithJSONFile("broken", Value::dictionary()); });
    EXPECT_EQ(logged.rfind("Parsing error: ", 0), 0u) << logged;
    EXPECT_EQ(broken->numberOfSections(), 0u);
    EXPECT_EQ(broken->title(), "");
}

}  // namespace
