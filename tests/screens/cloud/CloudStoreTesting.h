#pragma once

// A cloud document store of its own for each test, in a fresh home with the account signed
// in, a delegate that records what it hears and alerts kept instead of shown.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

#include "foundation/MessageHelper.h"
#include "foundation/MessageRecorder.h"
#include "platform/services/NSMetadataQuery.h"
#include "screens/cloud/CloudDocumentStore.h"
#include "tests/platform/services/CloudTesting.h"

class RecordingDelegate : public CloudDocumentStoreDelegate {
public:
    struct Report {
        bool available;
        std::optional<std::string> token;
        std::optional<NSURL> container;
    };
    struct FileList {
        std::vector<std::string> items;  // the items' names
        std::vector<std::string> names;
    };

    std::vector<Report> reports;
    std::vector<FileList> lists;
    std::vector<std::pair<Dictionary, Dictionary>> conflicts;
    std::vector<std::pair<Dictionary, Dictionary>> olderConflicts;
    std::optional<std::string> extension;
    bool takesConflicts = true;
    bool takesOlderConflicts = false;

    void cloudAvailabilityDidChangeToState(bool available, const std::optional<std::string>& token,
                                           const std::optional<NSURL>& container) override {
        EXPECT_TRUE(DispatchQueue::isMainThread());
        reports.push_back({available, token, container});
    }
    std::optional<std::string> cloudQueryLimitedToFileExtension() override { return extension; }
    void cloudFilesDidChange(const std::vector<NSMetadataItemPtr>& files, const std::vector<std::string>& names) override {
        EXPECT_TRUE(DispatchQueue::isMainThread());
        FileList list;
        for (const auto& item : files) list.items.push_back(item->fileSystemName());
        list.names = names;
        lists.push_back(std::move(list));
    }
    bool implementsCloudFileConflict() const override { return takesConflicts; }
    void cloudFileConflictBetweenCloudFile(const Dictionary& cloud, const Dictionary& local) override {
        conflicts.emplace_back(cloud, local);
    }
    bool implementsCloudFileUploadConflict() const override { return takesOlderConflicts; }
    void cloudFileUploadConflictWithCloudFile(const Dictionary& cloud, const Dictionary& local) override {
        olderConflicts.emplace_back(cloud, local);
    }
};

// What one completion call carried.
struct Heard {
    int calls = 0;
    std::optional<NSError> error;
    bool onMain = true;

    CloudDocumentStore::ErrorCompletion completion() {
        return [this](const std::optional<NSError>& e) {
            ++calls;
            error = e;
            onMain = onMain && DispatchQueue::isMainThread();
        };
    }
};

class StoreFixture : public CloudHome {
protected:
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<MessageRecorder> alerts = std::make_shared<MessageRecorder>();
    CloudDocumentStorePtr store;

    void SetUp() override {
        CloudHome::SetUp();
        MessageHelper::setPresenter(alerts);
    }
    void TearDown() override {
        settle();
        if (store && store->query()) store->query()->stopQuery();
        store.reset();
        CloudDocumentStore::resetSharedCloudForTesting();
        MessageHelper::setPresenter(nullptr);
        CloudHome::TearDown();
    }

    // A new store with the delegate set, once its container is known and its first list is in.
    void open() {
        store = CloudDocumentStore::init();
        store->setDelegate(delegate);
        ASSERT_TRUE(runUntil([this] { return store->ubiquitousContainerURL().has_value() && delegate->lists.size() == 1; }));
    }
    // Waits for the delegate's list number `count` (from 1) and answers its names.
    std::vector<std::string> list(std::size_t count) {
        EXPECT_TRUE(runUntil([&] { return delegate->lists.size() >= count; }));
        return delegate->lists.size() >= count ? delegate->lists[count - 1].names : std::vector<std::string>{};
    }
    // Starts an operation with an error completion, waits for the completion and lets any
    // second call arrive.
    Heard finish(const std::function<void(CloudDocumentStore::ErrorCompletion)>& operation) {
        Heard heard;
        operation(heard.completion());
        EXPECT_TRUE(runUntil([&] { return heard.calls > 0; }));
        settle();
        return heard;
    }
    template <class Condition>
    void waitFor(Condition condition) {
        ASSERT_TRUE(runUntil(condition));
    }
};
