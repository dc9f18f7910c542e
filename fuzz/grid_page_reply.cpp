// A grid screen reads a page reply from the bridge: its pages (the page picker "page/pages",
// First, Next, Previous, Last), its tables (the table picker) and its columns (one label per
// shown column, tagged by its Order, and one cell per row). Whatever the reply, the screen
// lays out and pages without a crash, and the user hears of it at most once: the reader's
// failure, or the bridge's own message.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/MatrixResponse.h"
#include "foundation/BitManager.h"
#include "foundation/JSONConverter.h"
#include "foundation/MessageHelper.h"
#include "foundation/MessageRecorder.h"
#include "foundation/Preferences.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NSException.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UIWindow.h"
#include "screens/BridgeScreenData.h"
#include "screens/MainCollectionViewController.h"
#include "screens/ScreenClasses.h"
#include "screens/ScreenConstants.h"
#include "screens/TableDataController.h"
#include "toolkit/HorizontalPickerView.h"

// fontconfig's caches, made on first use, live for the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// The reply every page request of the screen gets.
std::string reply;

// Answers each page request with the reply, read as the bridge caller reads it and handed
// over on the main queue.
class ReplyTable : public TableDataController {
public:
    std::string className() const override { return "ReplyTable"; }
    bool loadPageData(const Dictionary&) override {
        auto response = std::make_shared<BridgeResponse>();
        try {
            auto matrix = std::make_shared<MatrixResponse>();
            matrix->FromDictionary(JSONConverter::FromJSON(reply));
            response->matrixResponse = matrix;
            if (!matrix->Success && matrix->Message) MessageHelper::ShowMessage(*matrix->Message, true);
        } catch (const NSException& exception) {
            MessageHelper::ShowMessage(exception.reason(), true);
        }
        DispatchQueue::main()->asyncFor(std::weak_ptr<ReplyTable>(std::static_pointer_cast<ReplyTable>(shared_from_this())),
                                        [response](ReplyTable& self) { self.receivePage(response); });
        return true;
    }
};

struct Screen {
    std::shared_ptr<MessageRecorder> messages = std::make_shared<MessageRecorder>();
    std::shared_ptr<UIWindow> window;

    Screen() {
        static char home[] = "/tmp/stelvane-fuzz-home-XXXXXX";
        if (mkdtemp(home)) {
            setenv("STELVANE_HOME", home, 1);
            std::atexit([] { std::filesystem::remove_all(home); });
        }
        Preferences::registerDefaults();
        MessageHelper::setPresenter(messages);
        auto delegate = QuorAppDelegate::ApplicationDelegate();
        delegate->setCurrentStyle(Theme::getDefaultTheme());
        auto preferences = std::make_shared<Preferences>();
        preferences->setRows(Value(10));
        delegate->setCurrentPreferences(preferences);
        registerScreenClasses();
        registerClass(Class<Object>::of<ReplyTable>("ReplyTable"));
        registerScreenScenes(*UIStoryboard::mainStoryboard());
        UIApplication::sharedApplication().reset();
        UIDevice::currentDevice().setProfile(*DeviceProfile::named("ipad"));
        window = std::make_shared<UIWindow>();
        window->makeKeyAndVisible();
    }

    static BridgeScreenDataPtr description() {
        auto screen = std::make_shared<BridgeScreenData>();
        screen->id = "SCREEN_REPLY";
        screen->title = "Reply";
        screen->brigeType = "Fuzz.Table, Fuzz";
        screen->bridgeMethod = "GetRows";
        screen->dataController = Class<BaseDataController>::named("ReplyTable");
        screen->rowView = Class<RowViewContoller>::named("ColumnsRowViewController");
        screen->buttonBits = BitManager::createButtonVector({1, 2, 3, 4});
        screen->disclosure = true;
        return screen;
    }

    void settle() { RunLoop::main().runUntilIdle(60); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Screen screen;
    reply.assign(reinterpret_cast<const char*>(data), size);
    screen.messages->clear();
    auto grid = std::make_shared<MainCollectionViewController>();
    grid->setScreen(Screen::description());
    screen.window->setRootViewController(std::make_shared<UINavigationController>(grid));
    screen.settle();
    if (screen.messages->messages().size() > 1) __builtin_trap();

    auto table = std::dynamic_pointer_cast<TableDataController>(grid->dataController());
    if (table) {
        HorizontalPickerView picker(CGRectMake(0, 0, 200, 44));
        const std::int64_t pages = table->numberOfItemsInPickerView(picker);
        for (const std::int64_t item : {std::int64_t(0), std::max<std::int64_t>(pages, 1) - 1}) (void)table->titleForItem(picker, item);
        for (const char* paging : {PAGE_NEXT, PAGE_LAST, PAGE_PREVIOUS, PAGE_FIRST}) {
            table->navigatePage(paging);
            screen.settle();
        }
        if (pages > 1) {
            table->didSelectItem(picker, pages - 1);
            screen.settle();
        }
        table->selectTable(1);
        screen.settle();
    }
    screen.window->setRootViewController(nullptr);
    screen.settle();
    return 0;
}
