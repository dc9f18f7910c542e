/*
 * Exercises the cloud container as a folder below the test's home: the account's state, the lookup
 * of the folder, moves in and out, and published links. The fixture starts each test signed in and
 * counts the identity notifications posted after that. Account state, notification centre and
 * clock are shared by the whole process, so TearDown puts them back before the next test. Refusals
 * are checked in two ways: by the result and, where it matters, by the files or records left as
 * they were.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/services/NSFileManager+Ubiquity.h"
#include "platform/services/UbiquityContainer.h"
#include "tests/platform/services/CloudTesting.h"

namespace {

struct ContainerFixture : CloudHome {
    NSFileManager& files = NSFileManager::defaultManager();
    int identityChanges = 0;
    NSNotificationCenter::Token token;

    void SetUp() override {
        CloudHome::SetUp();
        // Registered after the base has signed the account in, so that the count covers only
        // changes the test itself makes.
        token = NSNotificationCenter::defaultCenter().addObserverForName(NSUbiquityIdentityDidChangeNotification, nullptr,
                                                                         [this](const NSNotification&) { ++identityChanges; });
    }
    void TearDown() override {
        // Removed before the base lifts the account override, which may post the change once more;
        // the block captures this fixture and must not outlive it.
        NSNotificationCenter::defaultCenter().removeObserver(token);
        // Done here and not in the test that pins the clock, since a failed ASSERT there would
        // return early and leave the time fixed for later tests.
        Clock::unpin();
        CloudHome::TearDown();
    }
};

TEST_F(ContainerFixture, AccountSwitchPostsTheIdentityChangeOnlyWhenItChanges) {
    ASSERT_TRUE(ubiquityIdentityToken(files));
    EXPECT_EQ(ubiquityIdentityToken(files), ubiquityIdentityToken(files));

    UbiquityContainer::setAccountAvailableForTesting(false);
    EXPECT_EQ(identityChanges, 1);
    EXPECT_FALSE(ubiquityIdentityToken(files));
    EXPECT_FALSE(URLForUbiquityContainerIdentifier(files, std::nullopt));
    // Setting the same state again posts nothing, so the count stays at 1.
    UbiquityContainer::setAccountAvailableForTesting(false);
    EXPECT_EQ(identityChanges, 1);

    // Without the override the setting speaks; it is kept in the user defaults.
    UbiquityContainer::setAccountAvailableForTesting(std::nullopt);
    EXPECT_EQ(identityChanges, 2);
    UbiquityContainer::setAccountAvailable(false);
    EXPECT_EQ(identityChanges, 3);
    // Written out and then dropped from memory, so that the check below reads the stored setting
    // and not a cached one.
    NSUserDefaults::standardUserDefaults().synchronize();
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_FALSE(UbiquityContainer::isAccountAvailable());
    UbiquityContainer::setAccountAvailable(true);
    EXPECT_EQ(identityChanges, 4);
    EXPECT_TRUE(ubiquityIdentityToken(files));
}

TEST_F(ContainerFixture, LookupAnswersTheContainerFolderAndMakesIt) {
    const auto url = URLForUbiquityContainerIdentifier(files, std::nullopt);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(), NSURL::fileURLWithPath(home() + "/Cloud", true).absoluteString());
    EXPECT_TRUE(std::filesystem::is_directory(home() + "/Cloud"));
    // No identifier means the program's own container; one it does not have gives nothing, even
    // while signed in.
    EXPECT_FALSE(URLForUbiquityContainerIdentifier(files, std::string("iCloud.com.example.other")));
}

TEST_F(ContainerFixture, MovesFilesInAndOutOfTheContainerWithoutReplacingAny) {
    writeFile(localPath("a.txt"), "local a");
    NSError error;
    ASSERT_TRUE(setUbiquitous(files, true, NSURL::fileURLWithPath(localPath("a.txt")), NSURL::fileURLWithPath(cloudPath("a.txt")), &error))
        << error.description();
    EXPECT_FALSE(exists(localPath("a.txt")));
    EXPECT_EQ(readFile(cloudPath("a.txt")), "local a");

    // A second local file of the same name leaves both alone.
    writeFile(localPath("a.txt"), "newer a");
    // The error object is reused from call to call, so its code is read only after a call that
    // returned false.
    EXPECT_FALSE(setUbiquitous(files, true, NSURL::fileURLWithPath(localPath("a.txt")), NSURL::fileURLWithPath(cloudPath("a.txt")), &error));
    EXPECT_EQ(error.code(), NSFileWriteFileExistsError);
    EXPECT_EQ(readFile(localPath("a.txt")), "newer a");
    EXPECT_EQ(readFile(cloudPath("a.txt")), "local a");

    // The flag false moves out of the container. The target is b.txt because the newer a.txt still
    // holds the old name.
    ASSERT_TRUE(setUbiquitous(files, false, NSURL::fileURLWithPath(cloudPath("a.txt")), NSURL::fileURLWithPath(localPath("b.txt")), &error));
    EXPECT_EQ(readFile(localPath("b.txt")), "local a");
    EXPECT_FALSE(exists(cloudPath("a.txt")));

    // A move that does not cross the container's edge the way it says, or while signed out.
    EXPECT_FALSE(setUbiquitous(files, true, NSURL::fileURLWithPath(localPath("b.txt")), NSURL::fileURLWithPath(localPath("c.txt")), &error));
    EXPECT_EQ(error.code(), NSFileWriteInvalidFileNameError);
    // This target begins with the container's path but climbs out of it through "..", so comparing
    // the start of the text would wrongly accept it.
    EXPECT_FALSE(setUbiquitous(files, true, NSURL::fileURLWithPath(localPath("b.txt")),
                               NSURL::fileURLWithPath(UbiquityContainer::documentsPath() + "/../../Documents/c.txt"), &error));
    EXPECT_EQ(error.code(), NSFileWriteInvalidFileNameError);
    // The move itself would now be a proper one into the container, so the different error code
    // comes from the missing account alone.
    UbiquityContainer::setAccountAvailableForTesting(false);
    EXPECT_FALSE(setUbiquitous(files, true, NSURL::fileURLWithPath(localPath("b.txt")), NSURL::fileURLWithPath(cloudPath("b.txt")), &error));
    EXPECT_EQ(error.code(), NSUbiquitousFileUnavailableError);
    EXPECT_TRUE(exists(localPath("b.txt")));
}

TEST_F(ContainerFixture, PublishingRecordsALinkValidForThirtyDays) {
    // writeFile() does not create folders, and a stream that cannot open its file reports nothing,
    // so the folder has to exist first.
    makeCloudFolder();
    writeFile(cloudPath("Q3 report.pdf"), "%PDF-");
    // A fixed time allows an exact comparison: 30 days of 86400 seconds are 2,592,000, so the link
    // expires at 1,702,592,000.
    Clock::pin(Date{1'700'000'000});
    Date expiry;
    NSError error;
    const auto link = URLForPublishingUbiquitousItemAtURL(files, NSURL::fileURLWithPath(cloudPath("Q3 report.pdf")), &expiry, &error);
    ASSERT_TRUE(link) << error.description();
    EXPECT_EQ(link->scheme(), "https");
    // The link carries the space as %20, while the record below keeps the item's plain path.
    EXPECT_EQ(link->lastPathComponent(), "Q3%20report.pdf");
    EXPECT_EQ(expiry.secondsSince1970, 1'700'000'000 + 30 * 86400.0);
    const auto published = UbiquityContainer::publishedURLs();
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].url, link->absoluteString());
    EXPECT_EQ(published[0].itemPath, cloudPath("Q3 report.pdf"));

    // Nothing that is not a document of the container is published.
    writeFile(localPath("local.txt"), "x");
    // Three different reasons to refuse: a path in the container with no file, a file outside it,
    // and the documents folder itself, which exists but is no document.
    for (const std::string& path : {cloudPath("missing.pdf"), localPath("local.txt"), UbiquityContainer::documentsPath()})
        EXPECT_FALSE(URLForPublishingUbiquitousItemAtURL(files, NSURL::fileURLWithPath(path), &expiry, &error)) << path;
    // The refused calls added no record; the one left is the link made above, as the base fixture
    // clears the list before each test.
    EXPECT_EQ(UbiquityContainer::publishedURLs().size(), 1u);
}

}  // namespace
