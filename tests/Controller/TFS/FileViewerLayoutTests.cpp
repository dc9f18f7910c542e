// The TFS file viewer's page on the phones, opened either way and turned: the text, the
// comment box and their caption bars stand whole between the title bar and the toolbar,
// clear of the notch and the home indicator's strip, and the page never scrolls sideways;
// the line being typed stands between the title bar and the keys.

#include <gtest/gtest.h>

#include "Controller/TFS/SourceViewController.h"
#include "platform/foundation/UTF16.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIToolbar.h"
#include "tests/Controller/TFS/TFSChainTesting.h"

namespace {

class FileViewerLayout : public TFSChainTest {
protected:
    // The file "Program.cs" of source control, or of the project's first label.
    SourceViewControllerPtr openFile(UIDriver& driver, bool ofALabel) {
        answer("Server", "DownloadFile", R"({"Success": true, "Message": null, "Rows": ["class Program {}"]})");
        ChainGridPtr list = ofALabel ? walk(driver, project(driver), {"Labels", "0"}) : openTile(driver, project(driver), "SourceControl");
        if (!list) return nullptr;
        openRow(driver, list, ofALabel ? list->dataController()->count() - 1 : 1);
        auto viewer = std::dynamic_pointer_cast<SourceViewController>(navigation->topViewController());
        if (viewer) { EXPECT_TRUE(runUntil([&] { return viewer->source()->text() == "class Program {}"; })); }
        driver.settle();
        return viewer;
    }
    // Source control's file, checked out, on a phone held sideways or upright.
    SourceViewControllerPtr openForEditing(UIDriver& driver, bool sideways) {
        turn(driver, sideways);
        SourceViewControllerPtr viewer = openFile(driver, false);
        if (viewer) viewer->enableEdit(true);
        return viewer;
    }
    // Each part of the page whole in the safe area and between the bars.
    static void expectPageInView(UIDriver& driver, SourceViewController& viewer, const std::string& when) {
        SCOPED_TRACE(when);
        const auto inWindow = [](const UIView& view) { return view.convertRectToView(view.bounds(), nullptr); };
        UINavigationController& stack = *viewer.navigationController();
        const double top = CGRectGetMaxY(inWindow(*stack.navigationBar()));
        const double bottom = CGRectGetMinY(inWindow(*stack.toolbar()));
        const CGRect safe = driver.safeFrame();
        std::vector<std::pair<const char*, const UIView*>> parts = {{"the text's caption", viewer.sourceLabel()->superview()},
                                                                   {"the text", viewer.source().get()}};
        const bool comments = !viewer.commentView()->isHidden();
        if (comments) {
            parts.push_back({"the comment's caption", viewer.commentlabel()->superview()});
            parts.push_back({"the comment", viewer.comment().get()});
        }
        for (const auto& [name, view] : parts) {
            ASSERT_TRUE(view) << name;
            const CGRect frame = inWindow(*view);
            const std::string shown = testing::PrintToString(frame);
            EXPECT_GT(frame.size.height, 20) << name;
            EXPECT_GE(frame.origin.x, safe.origin.x - 0.5) << name << " " << shown << " under the notch";
            EXPECT_LE(CGRectGetMaxX(frame), CGRectGetMaxX(safe) + 0.5) << name << " " << shown << " past the safe area";
            EXPECT_GE(frame.origin.y, top - 0.5) << name << " " << shown << " under the title bar";
            EXPECT_LE(CGRectGetMaxY(frame), bottom + 0.5) << name << " " << shown << " under the toolbar";
            EXPECT_LE(CGRectGetMaxY(frame), CGRectGetMaxY(safe) + 0.5) << name << " " << shown << " in the home strip";
        }
        // The text takes the larger part.
        if (comments) { EXPECT_GT(viewer.source()->frame().size.height, viewer.comment()->frame().size.height); }
        const UIScrollView& page = *viewer.scrollView();
        EXPECT_LE(page.contentSize().width, page.bounds().size.width) << "the page scrolls sideways";
    }
};

TEST_F(FileViewerLayout, ThePageStandsBetweenTheBarsClearOfTheNotchHoweverThePhoneTurns) {
    struct Case {
        const char* name;
        const char* device;
        bool ofALabel;  // no comment box
        bool openedSideways;
    };
    const Case cases[] = {
        {"notch-opened-upright", "iphone-notch", false, false},
        {"notch-opened-sideways", "iphone-notch", false, true},
        {"notch-label", "iphone-notch", true, false},
        {"iphone-opened-upright", "iphone", false, false},
        {"iphone-opened-sideways", "iphone", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIDriver driver(c.device);
        turn(driver, c.openedSideways);
        SourceViewControllerPtr viewer = openFile(driver, c.ofALabel);
        ASSERT_TRUE(viewer);
        ASSERT_EQ(viewer->commentView()->isHidden(), c.ofALabel);
        expectPageInView(driver, *viewer, c.openedSideways ? "opened sideways" : "opened upright");
        turn(driver, !c.openedSideways);
        expectPageInView(driver, *viewer, c.openedSideways ? "turned upright" : "turned sideways");
        driver.snap(std::string("tfs-viewer-") + c.name + "-turned.png");
        turn(driver, c.openedSideways);
        expectPageInView(driver, *viewer, "turned back");
        turn(driver, false);
    }
}

// A file checked out on a phone, typed in upright or sideways and turned with the keys up: the
// line being typed, in the comment or in the text, stays whole between the title bar and the
// keys after each turn and as more is typed.
TEST_F(FileViewerLayout, TheLineBeingTypedStaysBetweenTheTitleBarAndTheKeysThroughTurns) {
    struct Case {
        const char* name;
        const char* device;
        bool comment;  // else the file's text, typed at its end
        bool typedSideways;
    };
    const Case cases[] = {
        {"iphone-comment-upright", "iphone", true, false},      {"iphone-comment-sideways", "iphone", true, true},
        {"notch-comment-upright", "iphone-notch", true, false}, {"notch-comment-sideways", "iphone-notch", true, true},
        {"iphone-text-upright", "iphone", false, false},        {"notch-text-sideways", "iphone-notch", false, true},
    };
    // Lines enough to take the text's end below the keys either way the phone is held.
    std::string lines;
    for (int line = 1; line <= 16; ++line) lines += "\n// line " + std::to_string(line);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIDriver driver(c.device);
        SourceViewControllerPtr viewer = openForEditing(driver, c.typedSideways);
        ASSERT_TRUE(viewer);
        UITextView& box = c.comment ? *viewer->comment() : *viewer->source();
        ASSERT_TRUE(driver.tapView(&box));
        box.setSelectedRange({utf16Length(box.text()), 0});
        ASSERT_TRUE(driver.type(c.comment ? "Fixes the port check" : lines));
        expectTypingInSightThroughTurns(driver, c.typedSideways, c.comment ? "\nand names the port" : "\n// after the turn",
                                        std::string("tfs-viewer-typing-") + c.name + "-turned.png");
        viewer->ViewTouch();
        turn(driver, false);
    }
}

// Sideways on a phone the comment box and its caption fit between the title bar and the keys:
// typed upright and turned, or typed sideways, they stand there whole, neither the caption under
// the title bar nor the box's bottom under the keys' bar.
TEST_F(FileViewerLayout, SidewaysTheCommentBoxStandsWholeAboveTheKeys) {
    struct Case {
        const char* name;
        const char* device;
        bool typedSideways;
    };
    const Case cases[] = {
        {"iphone-typed-upright", "iphone", false},
        {"iphone-typed-sideways", "iphone", true},
        {"notch-typed-upright", "iphone-notch", false},
        {"notch-typed-sideways", "iphone-notch", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIDriver driver(c.device);
        SourceViewControllerPtr viewer = openForEditing(driver, c.typedSideways);
        ASSERT_TRUE(viewer);
        UITextView& box = *viewer->comment();
        const UIView& caption = *viewer->commentlabel()->superview();
        ASSERT_TRUE(driver.tapView(&box));
        const auto expectWhole = [&](const char* when) {
            SCOPED_TRACE(when);
            driver.settle();
            const CGRect shown = CGRectUnion(caption.convertRectToView(caption.bounds(), nullptr), box.convertRectToView(box.bounds(), nullptr));
            UINavigationBar& bar = *viewer->navigationController()->navigationBar();
            const double top = CGRectGetMaxY(bar.convertRectToView(bar.bounds(), nullptr));
            const double keys = CGRectGetMinY(driver.window().keyboard().frame());
            ASSERT_LE(shown.size.height, keys - top) << "the caption and the box do not fit";
            EXPECT_GE(shown.origin.y, top - 0.5) << NSStringFromCGRect(shown) << " under the title bar at " << top;
            EXPECT_LE(CGRectGetMaxY(shown), keys + 0.5) << NSStringFromCGRect(shown) << " under the keys at " << keys;
        };
        ASSERT_TRUE(driver.type("Fixes the port check"));
        if (!c.typedSideways) {
            turn(driver, true);
            expectWhole("turned");
        }
        ASSERT_TRUE(driver.type("\nand names the port"));
        expectWhole("typed sideways");
        driver.snap(std::string("tfs-viewer-comment-whole-") + c.name + ".png");
        viewer->ViewTouch();
        turn(driver, false);
    }
}

}  // namespace
