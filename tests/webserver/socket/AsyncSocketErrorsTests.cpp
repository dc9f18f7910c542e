// The socket's texts for codes 3 to 7 come from the "AsyncSocket" strings table of the user's
// language; a language without an entry gives the English text.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/Value.h"
#include "tests/support/FileText.h"
#include "tests/support/SavedLanguage.h"
#include "tests/support/TemporaryDirectory.h"
#include "webserver/socket/AsyncSocketErrors.h"

namespace {

// Ties one error factory to the code, table key and English text it must produce. The English text
// serves twice: as the expected entry of the shipped table and as the fallback for other
// languages.
struct SocketText {
    std::function<NSError()> make;
    AsyncSocketError code;
    const char* key;
    const char* english;
};

// Built once, on the first call. The order matters, because the German test pairs its expected
// texts with these entries by index.
const std::vector<SocketText>& socketTexts() {
    static const std::vector<SocketText> texts = {
        {AsyncSocketErrors::connectTimeoutError, AsyncSocketConnectTimeoutError, "AsyncSocketConnectTimeoutError",
         "Attempt to connect to host timed out"},
        {AsyncSocketErrors::readTimeoutError, AsyncSocketReadTimeoutError, "AsyncSocketReadTimeoutError",
         "Read operation timed out"},
        {AsyncSocketErrors::writeTimeoutError, AsyncSocketWriteTimeoutError, "AsyncSocketWriteTimeoutError",
         "Write operation timed out"},
        {AsyncSocketErrors::readMaxedOutError, AsyncSocketReadMaxedOutError, "AsyncSocketReadMaxedOutError",
         "Read operation reached set maximum length"},
        {AsyncSocketErrors::connectionClosedError, AsyncSocketClosedError, "AsyncSocketClosedError",
         "Socket closed by remote peer"},
    };
    return texts;
}

// Sets the locale of messages and the bundle folder for one test, and puts both back.
class AsyncSocketErrorTexts : public testing::Test {
protected:
    SavedLanguage language_;
    // Read from language_, which must be declared first because members are initialised in order
    // of declaration.
    const std::string savedResources_ = language_.shippedResources();
};

TEST_F(AsyncSocketErrorTexts, TheShippedTableHoldsTheEnglishTexts) {
    // LC_ALL overrides LANG and the single LC_ variables, so the language does not depend on the
    // host's settings.
    setenv("LC_ALL", "en_US.UTF-8", 1);
    // The file is read directly. Asking only the errors would hide a missing table, since the
    // fallback gives the same English text.
    const Value table = Value::fromJSON(fileText(savedResources_ + "/Strings/AsyncSocket/en.json"));
    ASSERT_TRUE(table.isDictionary()) << "the English table is missing or unreadable";
    for (const SocketText& text : socketTexts()) {
        SCOPED_TRACE(text.key);
        const Value* entry = table.asDictionary().find(text.key);
        // find gives null for a missing key, so the pointer is tested before it is used.
        ASSERT_TRUE(entry && entry->isString());
        EXPECT_EQ(entry->asString(), text.english);
        const NSError error = text.make();
        EXPECT_EQ(error.domain(), AsyncSocketErrorDomain);
        EXPECT_EQ(error.code(), text.code);
        EXPECT_EQ(error.localizedDescription(), text.english);
    }
}

// A German table translating three texts, one entry blank and one missing: those two stay
// English, as the table's other languages would.
TEST_F(AsyncSocketErrorTexts, TextsComeFromTheTableOfTheUsersLanguage) {
    TemporaryDirectory bundle;
    std::filesystem::create_directories(bundle.path() / "Strings" / "AsyncSocket");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the bundle is pointed at it.
    std::ofstream(bundle.path() / "Strings" / "AsyncSocket" / "de.json") << R"({
  "AsyncSocketConnectTimeoutError": "Zeitüberschreitung beim Verbinden mit dem Host",
  "AsyncSocketReadTimeoutError": "Zeitüberschreitung beim Lesen",
  "AsyncSocketWriteTimeoutError": "",
  "AsyncSocketClosedError": "Socket von der Gegenseite geschlossen"
})";
    NSBundle::mainBundle().setResourcePath(bundle.string());
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    const std::vector<std::string> expected = {"Zeitüberschreitung beim Verbinden mit dem Host", "Zeitüberschreitung beim Lesen",
                                               "Write operation timed out", "Read operation reached set maximum length",
                                               "Socket von der Gegenseite geschlossen"};
    // Index 2 is the blank entry and index 3 the missing one; both must come out in English, while
    // 0, 1 and 4 are German.
    for (std::size_t i = 0; i < socketTexts().size(); ++i) {
        SCOPED_TRACE(socketTexts()[i].key);
        EXPECT_EQ(socketTexts()[i].make().localizedDescription(), expected[i]);
    }
}

}  // namespace
