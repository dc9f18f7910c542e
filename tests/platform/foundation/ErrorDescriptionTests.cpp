// An error's description is what a person reads: what could not be done and why, in
// sentences, never its domain, code and user info.

#include <gtest/gtest.h>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSFileManager.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// One row of the table. `what` only labels a failure, while `description` is compared in full, so
// the final stop, the single space between sentences and the curly quotes all count.
struct DescriptionCase {
    const char* what;
    NSError error;
    std::string description;
};

// The rows fix how the text is put together. A given description comes first, and the reason
// follows as a sentence of its own, with a capital and a stop added where they lack: "The store
// could not be migrated" and "disk I/O error" become "The store could not be migrated. Disk I/O
// error." Without a description the text follows from domain and code, with the last component of
// the path as the file's name.
TEST(ErrorDescription, SaysWhatFailedAndWhyInSentences) {
    // An underlying error can serve as the reason too: it is stored as a dictionary, and its POSIX
    // code 20 becomes "Not a directory."
    const DescriptionCase cases[] = {
        {"a damaged store, as the store reports it",
         NSError("NSCocoaErrorDomain", 259,
                 Dictionary{{NSLocalizedDescriptionKey,
                             Value("The file \u201CStelvane.sqlite\u201D couldn\u2019t be opened because it isn\u2019t in the correct format.")},
                            {NSFilePathErrorKey, Value("/home/a/Library/Private Documents/Stelvane.sqlite")},
                            {"NSSQLiteErrorDomain", Value(26)},
                            {NSLocalizedFailureReasonErrorKey, Value("file is not a database")}}),
         "The file \u201CStelvane.sqlite\u201D couldn\u2019t be opened because it isn\u2019t in the correct format. File is not a "
         "database."},
        {"a code the platform knows, with only a path",
         NSError("NSCocoaErrorDomain", 259, Dictionary{{NSFilePathErrorKey, Value("/data/Stelvane.sqlite")}}),
         "The file \u201CStelvane.sqlite\u201D couldn\u2019t be opened because it isn\u2019t in the correct format."},
        {"a store code without a description", NSError("NSCocoaErrorDomain", 134110), "The store couldn\u2019t be migrated."},
        {"a description without its stop, and a reason", NSError("NSCocoaErrorDomain", 134110,
                                                                   Dictionary{{NSLocalizedDescriptionKey, Value("The store could not be migrated")},
                                                                              {NSLocalizedFailureReasonErrorKey, Value("disk I/O error")}}),
         "The store could not be migrated. Disk I/O error."},
        {"a system error", NSError("NSPOSIXErrorDomain", 13), "The operation couldn\u2019t be completed. Permission denied."},
        {"a reason alone", NSError("StelvaneDomain", 7, Dictionary{{NSLocalizedFailureReasonErrorKey, Value("the disk is full")}}),
         "The operation couldn\u2019t be completed. The disk is full."},
        {"an underlying system error", NSError("NSCocoaErrorDomain", 512,
                                               Dictionary{{NSFilePathErrorKey, Value("/home/a/Library")},
                                                          {NSUnderlyingErrorKey, Value(Dictionary{{"domain", Value("NSPOSIXErrorDomain")},
                                                                                                   {"code", Value(20)}})}}),
         "The file \u201CLibrary\u201D couldn\u2019t be saved. Not a directory."},
        {"a URL code", NSError("NSURLErrorDomain", -1001), "The request timed out."},
        {"a lower-case fragment", NSError::withDescription("NSURLErrorDomain", -999, "cancelled"), "Cancelled."},
        {"a question stays one", NSError::withDescription("X", 1, "Is the bridge running?"), "Is the bridge running?"},
        {"a code nobody knows", NSError("StelvaneDomain", 42),
         "The operation couldn\u2019t be completed. (StelvaneDomain error 42.)"},
    };
    for (const DescriptionCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.error.description(), c.description);
        // The search is for "Domain=" and not "Domain", because the last row rightly shows
        // "StelvaneDomain error 42" when there is nothing better to say.
        EXPECT_EQ(c.error.description().find("Domain="), std::string::npos);
        // The technical form must stay available to developers, so it is checked for the same
        // errors.
        EXPECT_NE(c.error.debugDescription().find("Error Domain=" + c.error.domain()), std::string::npos);
    }
}

// A regular file stands where a folder is needed, so creating the folders has to stop halfway.
TEST(ErrorDescription, AFileManagerFailureNamesTheFileAndTheSystemsReason) {
    TemporaryDirectory folder;
    const std::string file = folder.string() + "/Library";
    ASSERT_TRUE(NSFileManager::defaultManager().writeData(file, Bytes{'x'}, false));
    NSError error;
    ASSERT_FALSE(NSFileManager::defaultManager().createDirectoryAtPath(file + "/Private Documents", true, &error));
    // The name is "Library", where the work stopped, not the requested "Private Documents". The
    // sentence already gives its cause, so no second one from the system error follows.
    EXPECT_EQ(error.description(),
              "The file \u201CLibrary\u201D couldn\u2019t be saved because a file with the same name already exists.");
}

}  // namespace
