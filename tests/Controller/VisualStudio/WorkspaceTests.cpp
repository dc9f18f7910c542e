// The workspace walked as a person walks it: a solution opened, its explorer, source files in
// tabs, saving, decompiled code, the error list, and replies too short to read.

#include <gtest/gtest.h>

#include "foundation/ColorPalette.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/UIColor+Palette.h"
#include "platform/foundation/ActionTable.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIKeyboard.h"
#include "tests/Controller/VisualStudio/WorkspaceTesting.h"
#include "tests/support/ui/LongTextChecks.h"

namespace {

using Strings = std::vector<std::string>;

TEST_F(WorkspaceTest, OpeningASolutionAndAFileTwiceAsksTheMachineOnce) {
    UIDriver driver;
    showWorkspace(driver);
    openSolution(driver);
    ASSERT_EQ(calls("OpenSolution").size(), 1u);
    EXPECT_EQ(parametersOf(calls("OpenSolution")[0]), Strings{solutionPath});

    openProject(driver);
    ASSERT_EQ(calls("GetSolutionChild").size(), 1u);
    EXPECT_EQ(parametersOf(calls("GetSolutionChild")[0]), Strings{"p-1"});

    workspace->openFile(row(0));
    ASSERT_TRUE(waitForCall(driver, "DownloadFileContent"));
    ASSERT_EQ(sourcePages().size(), 1u);
    const SourceContentViewControllerPtr page = sourcePages()[0];
    EXPECT_EQ(page->sourceId(), "f-17");
    EXPECT_EQ(page->sourceFile(), "C:\\src\\Harbour\\Harbour.Core\\Program.cs");
    EXPECT_NE(page->source()->text().find("static int Main()"), std::string::npos);
    EXPECT_TRUE(page->source()->isEditable());

    // The second time the open tab is chosen; the machine is not asked again.
    workspace->openFile(row(0));
    settle(driver);
    EXPECT_EQ(calls("DownloadFileContent").size(), 1u);
    EXPECT_EQ(sourcePages().size(), 1u);
}

// A file whose text is one word of 2 MiB (a minified script, a blob of base64) opens as any
// other, wrapped at the page's edge to its end; the person scrolls to its end and types there.
TEST_F(WorkspaceTest, AFileOfOneLongWordOpensWrappedAtThePagesEdge) {
    UIDriver driver;
    showWorkspace(driver);
    openSolution(driver);
    openProject(driver);
    const std::string word = oneLongWord(2 << 20);
    bridge.setOverrideFor(VisualStudioWorkspace::service, "DownloadFileContent",
                          {.body = R"({"Success":true,"Message":null,"Rows":[")" + word +
                                   R"(","using\r\nclass\r\nint","//[^\\r\\n]*"]})"});
    workspace->openFile(row(0));
    ASSERT_TRUE(waitForCall(driver, "DownloadFileContent"));
    ASSERT_EQ(sourcePages().size(), 1u);
    UITextView& source = *sourcePages()[0]->source();
    ASSERT_EQ(source.text(), word);
    expectWrappedAtTheEdgeToTheEnd(driver, source, "visualstudio-one-long-word.png");
}

TEST_F(WorkspaceTest, SaveSendsTheTabsIdPathAndWholeTextAndClearsTheEdits) {
    UIDriver driver;
    ASSERT_NO_FATAL_FAILURE(openFirstFile(driver));
    const SourceContentViewControllerPtr page = sourcePages()[0];
    EXPECT_FALSE(page->isModified());

    const std::string edited = "// edited\r\n" + page->source()->text();
    page->source()->setText(edited);
    EXPECT_TRUE(page->isModified());
    performSelector(*workspace->dataController(), "saveTouched:");
    ASSERT_TRUE(waitForCall(driver, "SaveFile"));
    EXPECT_EQ(parametersOf(calls("SaveFile")[0]), (Strings{"f-17", "C:\\src\\Harbour\\Harbour.Core\\Program.cs", edited}));
    EXPECT_FALSE(page->isModified());
}

TEST_F(WorkspaceTest, TheEditorMakesRoomForOnScreenKeysOnlyAndNotesAHardwareKeyboard) {
    UIDriver driver;
    ASSERT_NO_FATAL_FAILURE(openFirstFile(driver));
    const SourceContentViewControllerPtr page = sourcePages()[0];
    const double fullHeight = page->source()->frame().size.height;

    for (const bool hardware : {false, true}) {
        UIKeyboard::setHardwareKeyboard(hardware);
        page->source()->becomeFirstResponder();
        settle(driver);
        EXPECT_EQ(page->hardwwareKeyboardPresent(), hardware) << "hardware keyboard " << hardware;
        if (hardware) EXPECT_EQ(page->source()->frame().size.height, fullHeight) << "nothing covers the editor";
        else EXPECT_LT(page->source()->frame().size.height, fullHeight) << "the editor ends above the keys";
        page->source()->resignFirstResponder();
        settle(driver);
        EXPECT_FALSE(page->hardwwareKeyboardPresent());
        EXPECT_EQ(page->source()->frame().size.height, fullHeight) << "the room is given back";
    }
    UIKeyboard::setHardwareKeyboard(false);
}

// Typing at the end of the file, on every device, started either way up and turned there and
// back while the keys stay up: after every step the caret's whole line is on screen, within the
// editor and above the keys (keyboard bar included).
TEST_F(WorkspaceTest, TheCaretsLineStaysWhollyAboveTheKeysWhileTypingAndThroughTurns) {
    struct Case {
        const char* device;
        const char* start;  // the orientation the file is opened in
        const char* turned;
    } cases[] = {{"iphone", "portrait", "landscape"},      {"iphone", "landscape", "portrait"},
                 {"iphone-notch", "portrait", "landscape"}, {"iphone-notch", "landscape", "portrait"},
                 {"ipad", "landscape", "portrait"},        {"ipad", "portrait", "landscape"}};
    for (const Case& c : cases) {
        const std::string name = std::string(c.device) + "-" + c.start;
        SCOPED_TRACE(name);
        UIDriver driver(c.device);
        ASSERT_TRUE(driver.runScript(std::string("rotate ") + c.start));
        ASSERT_NO_FATAL_FAILURE(openFirstFile(driver));
        const SourceContentViewControllerPtr page = sourcePages()[0];
        UITextView& source = *page->source();
        auto caretInSight = [&](const std::string& step) {
            SCOPED_TRACE(step);
            const UIKeyboard& keys = driver.window().keyboard();
            ASSERT_TRUE(keys.isVisible());
            const CGRect caret = source.convertRectToView(source.caretRectForPosition(source.selectedRange().location), nullptr);
            const CGRect editor = source.convertRectToView(source.bounds(), nullptr);
            EXPECT_LE(CGRectGetMaxY(caret), CGRectGetMinY(keys.frame())) << "caret " << CGRectGetMinY(caret) << "-" << CGRectGetMaxY(caret);
            EXPECT_GE(CGRectGetMinY(caret), CGRectGetMinY(editor)) << "caret " << CGRectGetMinY(caret);
            EXPECT_LE(CGRectGetMaxY(caret), CGRectGetMaxY(editor)) << "caret " << CGRectGetMaxY(caret);
        };
        // As a tap below the last line puts it: the caret at the end.
        source.becomeFirstResponder();
        source.setSelectedRange({utf16Length(source.text()), 0});
        ASSERT_TRUE(driver.type("\n// one\n// two\n// three"));
        settle(driver);
        caretInSight("typed");
        ASSERT_TRUE(driver.runScript(std::string("rotate ") + c.turned));
        settle(driver);
        caretInSight("turned");
        ASSERT_TRUE(driver.type(" and four"));
        settle(driver);
        caretInSight("typed after the turn");
        EXPECT_NE(source.text().find("// three and four"), std::string::npos);
        driver.snap("visualstudio-typing-" + name + ".png");
        ASSERT_TRUE(driver.runScript(std::string("rotate ") + c.start));
        settle(driver);
        caretInSight("turned back");
        source.resignFirstResponder();
        settle(driver);
        workspace.reset();
    }
}

// A file whose text never arrives opens no tab, and the explorer stays as it was, on the same
// level, with the file there to choose again; the failure is told once, naming what was
// missing. A file arrives only as a text: a reply said to succeed whose first value is anything
// else opens no page whose Save would write over the file.
TEST_F(WorkspaceTest, AFileThatDoesNotArriveOpensNothingAndLeavesTheExplorerAsItWas) {
    const auto firstValue = [](const char* value) {
        return FakeBridge::Override{.body = std::string(R"({"Success": true, "Message": null, "Rows": [)") + value +
                                            R"(, "class\r\nvoid", "//"]})"};
    };
    const char* notOpened = "The file was not opened: the bridge's answer holds no text for it.";
    struct Case {
        const char* name;
        std::uint64_t row;  // 1: the machine's reply holds one value of three
        std::optional<FakeBridge::Override> failure;
        const char* told;  // part of the alert's text
    } cases[] = {
        // The text came without the keywords and pattern the call answers beside it.
        {"too few values", 1, std::nullopt, "The answer to \"DownloadFileContent\" holds 1 of the 3 values expected."},
        {"no values", 0, FakeBridge::Override{.body = R"({"Success": true, "Rows": []})"}, notOpened},
        {"a null first value", 0, firstValue("null"), notOpened},
        {"a number", 0, firstValue("12345"), notOpened},
        {"an object", 0, firstValue(R"({"Token": "x"})"), notOpened},
        {"a list", 0, firstValue(R"(["x"])"), notOpened},
        {"refused", 0, FakeBridge::Override{.body = R"({"Success": false, "Message": "Access to the file is denied.", "Rows": null})"},
         "Access to the file is denied."},
        {"an HTTP error", 0, FakeBridge::Override{.status = 500, .body = "Server Error"}, ""},
        {"a dropped connection", 0, FakeBridge::Override{.closeConnection = true}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIDriver driver("iphone");
        showWorkspace(driver);
        openSolution(driver);
        openProject(driver);
        ASSERT_GE(rowCount(), 2u);
        const auto level = workspace->currentExplorer();
        const std::size_t before = alerts().size(), sent = calls("DownloadFileContent").size();
        if (c.failure) {
            FakeBridge::Override failure = *c.failure;
            failure.times = 1;
            bridge.setOverrideFor(VisualStudioWorkspace::service, "DownloadFileContent", failure);
        }
        workspace->openFile(row(c.row));
        ASSERT_TRUE(waitForCall(driver, "DownloadFileContent", sent + 1));
        EXPECT_TRUE(sourcePages().empty());
        EXPECT_TRUE(workspace->multiTab()->tabPages().empty());
        EXPECT_TRUE(workspace->explorerVisible());
        EXPECT_EQ(workspace->currentExplorer(), level);
        EXPECT_TRUE(driver.viewWithText("Program.cs"));
        // Home and Save belong to a source tab, and none opened.
        EXPECT_TRUE(navigation->isToolbarHidden());
        ASSERT_EQ(alerts().size(), before + 1);
        EXPECT_NE(alerts().back().message.find(c.told), std::string::npos) << alerts().back().message;
        // Save has no page to write.
        performSelector(*workspace->dataController(), "saveTouched:");
        settle(driver);
        EXPECT_TRUE(calls("SaveFile").empty());
        driver.snap(std::string("visualstudio-failed-open-") + c.name + ".png");
        workspace.reset();
    }
}

// The keywords and the comment pattern only colour the file: where either is not a text, the
// file opens all the same, coloured by the other alone, and what is typed in it is saved.
TEST_F(WorkspaceTest, AFileWhoseKeywordsOrPatternAreNotTextsOpensColouredByWhatCame) {
    const UIColor blue = colorFromComponents(ColorPalette::blue());
    const UIColor green = colorFromComponents(ColorPalette::officeGreen());
    struct Case {
        const char* name;
        const char* keywords;  // as JSON
        const char* pattern;   // as JSON
        bool keywordsBlue;
        bool commentGreen;
    } cases[] = {
        {"keywords null", "null", R"("//[^\\r\\n]*")", false, true},
        {"pattern null", R"("int\r\nreturn")", "null", true, false},
        {"both of other kinds", "12345", R"({"Token": "x"})", false, false},
        {"keywords empty", R"("")", R"("//[^\\r\\n]*")", false, true},
    };
    const std::string text = "int x; // note";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIDriver driver;
        showWorkspace(driver);
        openSolution(driver);
        openProject(driver);
        MessageHelper::recorder().clear();
        bridge.setOverrideFor(VisualStudioWorkspace::service, "DownloadFileContent",
                              {.body = std::string(R"({"Success": true, "Message": null, "Rows": [")") + text + R"(", )" + c.keywords +
                                       ", " + c.pattern + "]}",
                               .times = 1});
        const std::size_t opened = calls("DownloadFileContent").size(), saved = calls("SaveFile").size();
        workspace->openFile(row(0));
        ASSERT_TRUE(waitForCall(driver, "DownloadFileContent", opened + 1));
        EXPECT_TRUE(alerts().empty()) << alerts().front().message;
        ASSERT_EQ(sourcePages().size(), 1u);
        const SourceContentViewControllerPtr page = sourcePages()[0];
        UITextView& source = *page->source();
        ASSERT_EQ(source.text(), text);
        EXPECT_TRUE(source.isEditable());
        const NSAttributedString shown = source.attributedText();
        EXPECT_EQ(shown.attributesAtIndex(0).foregroundColor == blue, c.keywordsBlue) << "\"int\"";
        EXPECT_EQ(shown.attributesAtIndex(7).foregroundColor == green, c.commentGreen) << "the comment";

        source.becomeFirstResponder();
        source.setSelectedRange({utf16Length(source.text()), 0});
        ASSERT_TRUE(driver.type(" and more"));
        performSelector(*workspace->dataController(), "saveTouched:");
        ASSERT_TRUE(waitForCall(driver, "SaveFile", saved + 1));
        EXPECT_EQ(parametersOf(calls("SaveFile").back()).back(), text + " and more");
        workspace.reset();
    }
}

TEST_F(WorkspaceTest, DecompiledCodeOpensReadOnlyAndIsNeverSaved) {
    UIDriver driver;
    showWorkspace(driver);
    workspace->decompile("m-3", "a-1");
    ASSERT_TRUE(waitForCall(driver, "Decompile"));
    EXPECT_EQ(parametersOf(calls("Decompile")[0]), (Strings{"a-1", "m-3"}));
    ASSERT_EQ(sourcePages().size(), 1u);
    const SourceContentViewControllerPtr page = sourcePages()[0];
    EXPECT_FALSE(page->source()->isEditable());
    EXPECT_EQ(page->sourceFile(), SourceContentViewController::decompiledPath);
    EXPECT_FALSE(page->isModified());

    performSelector(*workspace->dataController(), "saveTouched:");
    settle(driver);
    EXPECT_TRUE(calls("SaveFile").empty());
    // Asked again, the open tab is chosen.
    workspace->decompile("m-3", "a-1");
    settle(driver);
    EXPECT_EQ(calls("Decompile").size(), 1u);
}

// The bar's entries act on every tap, not only when another entry was tapped in between.
TEST_F(WorkspaceTest, EveryTapOnAMenuBarEntryActsTheSameEntryTwiceToo) {
    UIDriver driver;
    showWorkspace(driver);
    openSolution(driver);
    ASSERT_TRUE(workspace->explorerVisible());
    UIView* explorerEntry = workspace->menuItems().front()->view();
    ASSERT_TRUE(explorerEntry);
    for (const bool visible : {false, true, false}) {
        ASSERT_TRUE(driver.tapView(explorerEntry));
        settle(driver);
        EXPECT_EQ(workspace->explorerVisible(), visible);
    }
    // Solution's menu opened, closed by a touch beside it, opened again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(driver.tap("Solution"));
        settle(driver);
        EXPECT_TRUE(workspace->menubarView()->popover());
        EXPECT_TRUE(driver.viewWithText("Add Solution Folder"));
        ASSERT_TRUE(driver.tapAt(700, 600));
        settle(driver);
        EXPECT_FALSE(workspace->menubarView()->popover());
        EXPECT_FALSE(driver.viewWithText("Add Solution Folder"));
    }
    // An entry of the menu runs its handler, then the menu opens again on one tap.
    ASSERT_TRUE(driver.tap("View"));
    settle(driver);
    ASSERT_TRUE(driver.tap("Solution Explorer"));
    settle(driver);
    EXPECT_TRUE(workspace->explorerVisible());
    EXPECT_FALSE(workspace->menubarView()->popover());
    ASSERT_TRUE(driver.tap("View"));
    settle(driver);
    EXPECT_TRUE(workspace->menubarView()->popover());
}

// The explorer hangs just under the menu bar however the screen was reached: opened sideways,
// or opened upright and turned (and back). A menu open during a turn that moves its entry is
// closed rather than left where the entry was; on the pad, where a turn moves nothing, it stays.
TEST_F(WorkspaceTest, TheExplorerHangsUnderTheMenuBarHoweverTheScreenWasReached) {
    struct Case {
        const char* device;
        std::vector<const char*> orientations;  // the first one the workspace opens in
        bool menuStays;
    } cases[] = {
        {"iphone-notch", {"landscape"}, false},
        {"iphone-notch", {"portrait", "landscape"}, false},
        {"iphone-notch", {"portrait", "landscape", "portrait"}, false},
        {"iphone", {"portrait", "landscape"}, false},
        {"iphone", {"landscape", "portrait"}, false},
        {"ipad", {"landscape", "portrait"}, true},
    };
    for (const Case& c : cases) {
        std::string name = c.device;
        for (const char* orientation : c.orientations) name += std::string("-") + orientation;
        SCOPED_TRACE(name);
        UIDriver driver(c.device);
        ASSERT_TRUE(driver.runScript(std::string("rotate ") + c.orientations.front()));
        showWorkspace(driver);
        openSolution(driver);
        for (std::size_t turn = 1; turn < c.orientations.size(); ++turn) {
            ASSERT_TRUE(driver.tap("View"));
            settle(driver);
            ASSERT_TRUE(workspace->menubarView()->popover());
            ASSERT_TRUE(driver.runScript(std::string("rotate ") + c.orientations[turn]));
            settle(driver);
            EXPECT_EQ(bool(workspace->menubarView()->popover()), c.menuStays);
            EXPECT_EQ(bool(driver.viewWithText("Solution Explorer")), c.menuStays);
            if (c.menuStays) {
                ASSERT_TRUE(driver.tapAt(700, 600));
                settle(driver);
            }
        }
        ASSERT_TRUE(workspace->explorerVisible());
        const CGRect panel = workspace->controller()->view()->frame();
        const CGRect bar = workspace->menubarView()->frame();
        EXPECT_EQ(panel.origin.y, CGRectGetMaxY(bar));
        EXPECT_EQ(CGRectGetMaxY(panel), workspace->view()->bounds().size.height);
        // Its toolbar stands on the home indicator's strip (or the bottom edge), not above a gap.
        UIToolbar& tools = *workspace->controller()->toolbar();
        const CGRect toolbar = tools.convertRectToView(tools.bounds(), nullptr);
        EXPECT_EQ(CGRectGetMaxY(toolbar), driver.window().bounds().size.height - driver.window().safeAreaInsets().bottom);
        driver.snap("visualstudio-explorer-" + name + ".png");
        workspace.reset();
    }
}

// A menu of the bar open across a turn hangs under its entry: where the turn moves the entry (a
// phone's status bar shown upright moves the bar down), or cuts it under the bar's chevron (a
// phone held upright cuts "Build"), the menu closes rather than hang under another entry; where
// the entry stays whole in its place (the pad, a phone without its status bar), the menu stays.
TEST_F(WorkspaceTest, AMenuOpenAcrossATurnClosesWhereTheTurnMovesOrCutsItsEntry) {
    struct Case {
        const char* device;
        bool statusBarHidden;
        const char* from;  // the workspace opens held so
        const char* to;
        const char* menu;
        const char* item;
        bool stays;
    } cases[] = {
        {"iphone", true, "landscape", "portrait", "Build", "Build Solution", false},
        {"iphone", false, "landscape", "portrait", "Build", "Build Solution", false},
        {"iphone", true, "landscape", "portrait", "View", "Solution Explorer", true},
        {"iphone", false, "landscape", "portrait", "View", "Solution Explorer", false},
        {"iphone-notch", false, "landscape", "portrait", "Build", "Build Solution", false},
        {"ipad", false, "landscape", "portrait", "Build", "Build Solution", true},
        {"ipad", false, "portrait", "landscape", "View", "Solution Explorer", true},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.device) + (c.statusBarHidden ? "-no-status-bar-" : "-") + c.from + "-" + c.menu;
        SCOPED_TRACE(name);
        UIDriver driver(c.device);
        UIApplication::sharedApplication().setStatusBarHidden(c.statusBarHidden);
        ASSERT_TRUE(driver.runScript(std::string("rotate ") + c.from));
        showWorkspace(driver);
        ASSERT_TRUE(driver.tap(c.menu));
        settle(driver);
        ASSERT_TRUE(workspace->menubarView()->popover());
        ASSERT_TRUE(driver.viewWithText(c.item));
        ASSERT_TRUE(driver.runScript(std::string("rotate ") + c.to));
        settle(driver);
        EXPECT_EQ(bool(workspace->menubarView()->popover()), c.stays);
        EXPECT_EQ(bool(driver.viewWithText(c.item)), c.stays);
        driver.snap("visualstudio-menu-turned-" + name + ".png");
        workspace.reset();
    }
}

}  // namespace

// On a notched phone the menu bar stands where the navigation bar would, and carries its colour
// under the notch as the navigation bar does: over the band above it upright (with the status
// bar shown or hidden, as the settings leave it), and beside it held sideways; below the bar the
// screen's background stays.
TEST_F(WorkspaceTest, OnANotchedPhoneTheMenuBarsColourReachesUnderTheNotch) {
    struct Case {
        const char* name;
        bool statusBarHidden, sideways;
    } cases[] = {{"upright", false, false}, {"upright-no-status-bar", true, false}, {"sideways", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIDriver driver("iphone-notch");
        UIApplication::sharedApplication().setStatusBarHidden(c.statusBarHidden);
        showWorkspace(driver);
        if (c.sideways) {
            ASSERT_TRUE(driver.runScript("rotate landscape"));
        }
        settle(driver);
        const CGRect bar = workspace->menubarView()->convertRectToView(workspace->menubarView()->bounds(), nullptr);
        const double width = driver.window().bounds().size.width;
        // The bar's own colour, left of its first entry.
        const RGBA8 barColour = driver.pixelAt(CGRectGetMinX(bar) + 2, CGRectGetMinY(bar) + 2);
        ASSERT_EQ(c.sideways ? CGRectGetMinX(bar) : CGRectGetMinY(bar), 44);
        for (const CGPoint& p : notchBandAround(bar, width, c.sideways)) EXPECT_EQ(driver.pixelAt(p.x, p.y), barColour) << p.x << ", " << p.y;
        EXPECT_NE(driver.pixelAt(c.sideways ? 2 : width / 2, CGRectGetMaxY(bar) + 40), barColour);
        driver.snap(std::string("visualstudio-notch-") + c.name + ".png");
    }
}
