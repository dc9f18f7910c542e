#include "foundation/StelvaneAppDelegate.h"

#include "foundation/MessageHelper.h"
#include "foundation/StelvaneModel.h"

std::shared_ptr<StelvaneAppDelegate> StelvaneAppDelegate::ApplicationDelegate() {
    return std::dynamic_pointer_cast<StelvaneAppDelegate>(QuorAppDelegate::ApplicationDelegate());
}

std::string StelvaneAppDelegate::helpUrl() { return getUrl("Products/Stelvane/Downloads/latest/Stelvane%20User%20Guide.pdf"); }

std::shared_ptr<const NSManagedObjectModel> StelvaneAppDelegate::managedObjectModel() {
    if (!managedObjectModel_) managedObjectModel_ = StelvaneModel::model();
    return managedObjectModel_;
}

NSPersistentStoreCoordinatorPtr StelvaneAppDelegate::persistentStoreCoordinator() {
    if (persistentStoreCoordinator_) return persistentStoreCoordinator_;
    const std::string path = applicationHiddenDocumentsDirectory() + "/" + storeFileName;
    auto coordinator = std::make_shared<NSPersistentStoreCoordinator>(managedObjectModel());
    const Dictionary options{{NSMigratePersistentStoresAutomaticallyOption, Value(true)},
                             {NSInferMappingModelAutomaticallyOption, Value(true)}};
    NSError error;
    if (!coordinator->addPersistentStore(NSSQLiteStoreType, "", path, options, &error))
        MessageHelper::ShowMessage(error.description(), true);
    persistentStoreCoordinator_ = std::move(coordinator);
    return persistentStoreCoordinator_;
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
