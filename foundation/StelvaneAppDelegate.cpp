#include "foundation/StelvaneAppDelegate.h"

#include "foundation/DebugHelper.h"
#include "foundation/DeviceHelper.h"
#include "foundation/MessageHelper.h"
#include "foundation/RatingPrompt.h"
#include "foundation/StelvaneModel.h"
#include "foundation/Theme.h"
#include "foundation/UncaughtExceptionHandler.h"
#include "foundation/LocalizedStrings.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"

namespace {

// The settings left out of the file as it was read (a number in them beyond what they can hold):
// the rest were kept, and the person hears which started over.
void tellOfDroppedSettings(const std::vector<std::string>& keys) {
    if (keys.empty()) return;
    std::string names;
    for (const std::string& key : keys) names += (names.empty() ? "" : ", ") + ("“" + key + "”");
    if (keys.size() == 1)
        return MessageHelper::ShowMessage(
            LocalizedStrings::getMessageWithFormat(
                "The setting %@ in the settings file holds a number out of range, so it started over; the other settings were kept.",
                {Value(names)}),
            true);
    MessageHelper::ShowMessage(
        LocalizedStrings::getMessageWithFormat(
            "The settings %@ in the settings file hold numbers out of range, so they started over; the other settings were kept.",
            {Value(names)}),
        true);
}

}  // namespace

std::shared_ptr<StelvaneAppDelegate> StelvaneAppDelegate::ApplicationDelegate() {
    return std::dynamic_pointer_cast<StelvaneAppDelegate>(QuorAppDelegate::ApplicationDelegate());
}

std::string StelvaneAppDelegate::helpUrl() { return getUrl("Products/Stelvane/Downloads/latest/Stelvane%20User%20Guide.pdf"); }

void StelvaneAppDelegate::openHelp() { UIApplication::sharedApplication().openURL(helpUrl()); }

void StelvaneAppDelegate::launchStep(const char* step) {
    if (launchObserver_) launchObserver_(step);
}

bool StelvaneAppDelegate::didFinishLaunchingWithOptions(UIApplication& application) {
    launchStep("crash handlers");
    installCrashHandlers();

    launchStep("rating prompt");
    RatingPrompt::setAppId(Value(getAppid()));
    RatingPrompt::setDaysUntilPrompt(15.0);
    RatingPrompt::setUsesUntilPrompt(10);
    RatingPrompt::setSignificantEventsUntilPrompt(-1);
    RatingPrompt::setTimeBeforeReminding(2.0);

    // Before anything reads a preference.
    launchStep("preferences");
    setCurrentPreferences(std::make_shared<Preferences>());
    // The default page size and tile count fit the screen of the device the program runs as.
    Preferences::setScreenSource([] {
        return Preferences::Screen{DeviceHelper::isIPHONE() ? Preferences::phoneIdiom : Preferences::padIdiom,
                                   DeviceHelper::getScreenSize().size.height};
    });
    Preferences::registerDefaults();

    launchStep("theme");
    setCurrentStyle(Theme::getDefaultTheme());

    launchStep("launch counted");
    RatingPrompt::appLaunched(true);

    // The launch screen stays up for this long; nothing else runs meanwhile.
    launchStep("launch screen");
    ProgramTime::sleepFor(1.0);

    launchStep("status bar");
    application.setStatusBarHidden(!currentPreferences()->statusbar());
    application.setStatusBarStyle(UIStatusBarStyle::LightContent, true);

    launchStep("version");
    setVestionInSettings();
    NSUserDefaults::standardUserDefaults().synchronize();

    // A settings file that did not parse was moved aside when first read: the settings
    // started over, and the person hears where the old file is, once the first screen is up.
    if (std::optional<std::string> aside = NSUserDefaults::standardUserDefaults().takeSetAsidePath())
        MessageHelper::ShowMessage(
            LocalizedStrings::getMessageWithFormat(
                "The settings file could not be read, so the settings started over; the old file was kept as “%@”.",
                {Value(*aside)}),
            true);
    tellOfDroppedSettings(NSUserDefaults::standardUserDefaults().takeDroppedKeys());

    launchStep("debug log");
    if (currentPreferences()->debug()) DebugHelper::singleton().logToFile();

    launchStep("help videos");
    getVideoLinks();
    return true;
}

void StelvaneAppDelegate::applicationWillEnterForeground(UIApplication&) { RatingPrompt::appEnteredForeground(true); }

UIWindowPtr StelvaneAppDelegate::window() const {
    if (!window_ && interfaceLoader_) window_ = interfaceLoader_();
    return window_;
}

void StelvaneAppDelegate::showShareMenu(const std::shared_ptr<TableDataController>& dataController) {
    if (!exportMenuMaker_ || !dataController) return;
    reportDataSource_ = exportMenuMaker_->makeDataSource(dataController);
    reportController_ = exportMenuMaker_->makeController(dataController, reportDataSource_);
    if (reportController_) exportMenuMaker_->showMenu(*reportController_);
}

std::shared_ptr<const NSManagedObjectModel> StelvaneAppDelegate::managedObjectModel() {
    if (!managedObjectModel_) managedObjectModel_ = StelvaneModel::model();
    return managedObjectModel_;
}

NSPersistentStoreCoordinatorPtr StelvaneAppDelegate::persistentStoreCoordinator() {
    if (persistentStoreCoordinator_) return persistentStoreCoordinator_;
    auto coordinator = std::make_shared<NSPersistentStoreCoordinator>(managedObjectModel());
    std::string folder;
    try {
        folder = applicationHiddenDocumentsDirectory();
    } catch (const NSException& exception) {
        // The first use of the store may come in the middle of drawing the first screen, where
        // the crash alert's own loop could never draw: the folder's failure is told as a store
        // that cannot be opened is, and the application goes on without a store.
        MessageHelper::ShowMessage(folderFailure(exception), true);
        persistentStoreCoordinator_ = std::move(coordinator);
        return persistentStoreCoordinator_;
    }
    const std::string path = folder + "/" + storeFileName;
    const Dictionary options{{NSMigratePersistentStoresAutomaticallyOption, Value(true)},
                             {NSInferMappingModelAutomaticallyOption, Value(true)}};
    NSError error;
    if (!coordinator->addPersistentStore(NSSQLiteStoreType, "", path, options, &error))
        MessageHelper::ShowMessage(error.description(), true);
    persistentStoreCoordinator_ = std::move(coordinator);
    return persistentStoreCoordinator_;
}

std::string StelvaneAppDelegate::folderFailure(const NSException& exception) const {
    const std::string folder = directoryPath(NSLibraryDirectory) + "/Private Documents";
    const Value& why = exception.userInfo().get(NSUnderlyingErrorKey);
    if (why.isString())
        return LocalizedStrings::getMessageWithFormat(
            "The folder “%@”, where the saved bridges and servers are kept, could not be made. %@", {Value(folder), why});
    return LocalizedStrings::getMessageWithFormat(
        // One literal: the strings check reads the key as the code writes it.
        "The folder “%@”, where the saved bridges and servers are kept, could not be made: a file of that name is in its place.",
        {Value(folder)});
}

NSManagedObjectContextPtr StelvaneAppDelegate::managedObjectContext() {
    if (managedObjectContext_) return managedObjectContext_;
    auto coordinator = persistentStoreCoordinator();
    if (!coordinator) return nullptr;
    managedObjectContext_ = std::make_shared<NSManagedObjectContext>();
    managedObjectContext_->setPersistentStoreCoordinator(std::move(coordinator));
    return managedObjectContext_;
}

std::shared_ptr<ScreenData> StelvaneAppDelegate::GetScreen(const std::string& screenId, const std::shared_ptr<Parent>& parent) {
    return screenRegistry_ ? screenRegistry_->GetScreen(screenId, parent) : nullptr;
}

void StelvaneAppDelegate::getVideoLinks() {
    if (!simpleJSONGet_) return;
    // The answer may come after the delegate is gone (a test's, at least).
    std::weak_ptr<QuorAppDelegate> weak = weak_from_this();
    simpleJSONGet_(getProcessUrl("api/link/videos"), [weak](const Value& answer) {
        auto delegate = weak.lock();
        if (delegate && answer.isArray() && answer.count() > 0) delegate->setVideoLinks(answer);
    });
}

void StelvaneAppDelegate::setAsyncQueryViewController(std::shared_ptr<QueryStudioViewController> controller) {
    if (!controller) {
        asyncQueryViewControllers_.clear();
        return;
    }
    for (const auto& held : asyncQueryViewControllers_)
        if (held == controller) return;
    asyncQueryViewControllers_.push_back(std::move(controller));
}

void StelvaneAppDelegate::releaseAsyncQueryViewController(const QueryStudioViewController* controller) {
    // Taken out of the list before it goes, so a studio released here may end in peace.
    std::shared_ptr<QueryStudioViewController> releasing;
    for (auto held = asyncQueryViewControllers_.begin(); held != asyncQueryViewControllers_.end(); ++held)
        if (held->get() == controller) {
            releasing = std::move(*held);
            asyncQueryViewControllers_.erase(held);
            break;
        }
}
