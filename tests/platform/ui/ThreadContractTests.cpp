// Views live on the main thread; offscreen drawing may happen on any.

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// Runs the block on a global queue and waits for it there.
void onGlobalQueue(const std::function<void()>& block) {
    std::promise<void> done;
    DispatchQueue::global()->async([&] {
        block();
        done.set_value();
    });
    done.get_future().wait();
}

TEST(ThreadContractDeathTest, AViewChangedFromAGlobalQueueEndsTheProcessNamingTheCall) {
    if (!UIView::checksMainThread()) GTEST_SKIP() << "built without the main-thread checks";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
    EXPECT_DEATH(onGlobalQueue([&] { view->setFrame(CGRectMake(0, 0, 20, 20)); }),
                 "UIView::setFrame called off the main thread \\(on com.apple.root.default-qos\\)");
    EXPECT_DEATH(onGlobalQueue([&] { view->addSubview(std::make_shared<UIView>()); }), "UIView::insertSubview called off");
}

TEST(ThreadContract, AnOffscreenPictureIsDrawnOnAGlobalQueueWhileTheMainThreadDrawsToo) {
    TemporaryDirectory dir;
    const std::string path = (dir.path() / "export.png").string();
    const auto red = UIImage::imageWithColor({1, 0, 0, 1}, {10, 10});
    // A global queue draws text and an image into a context of its own, as an export does.
    std::promise<bool> written;
    DispatchQueue::global()->async([&] {
        UIGraphicsBeginImageContextWithOptions({120, 40}, true, 1);
        red->drawInRect({0, 0, 10, 10});
        TextStyle style;
        style.font = {"DejaVu Sans", false, 14};
        TextLayout::draw(*UIGraphicsGetCurrentContext(), "Exported", {14, 10, 100, 20}, style);
        UIImagePtr picture = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        written.set_value(picture && picture->bitmap().writePNG(path));
    });
    // Meanwhile the main thread draws into its own context: the stacks do not mix.
    UIGraphicsBeginImageContextWithOptions({10, 10}, false, 1);
    CGContext* mine = UIGraphicsGetCurrentContext();
    for (int i = 0; i < 50; ++i) TextLayout::size("Measured on the main thread", TextStyle{});
    EXPECT_EQ(UIGraphicsGetCurrentContext(), mine);
    UIGraphicsEndImageContext();

    ASSERT_TRUE(written.get_future().get());
    auto back = UIImage::imageWithContentsOfFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bitmap().pixel(5, 5), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(back->bitmap().pixel(110, 35), (RGBA8{255, 255, 255, 255})) << "an opaque context starts white";
    bool inked = false;
    for (int x = 14; x < 100 && !inked; ++x)
        for (int y = 10; y < 30 && !inked; ++y) inked = back->bitmap().pixel(x, y).r < 128;
    EXPECT_TRUE(inked) << "the text was drawn";
}

}  // namespace
