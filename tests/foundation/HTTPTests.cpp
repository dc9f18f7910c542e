#include <gtest/gtest.h>

#include "foundation/HTTP.h"
#include "foundation/NSString+Extras.h"

namespace {

TEST(HTTP, UrlEncodingEscapesEverythingButUnreservedCharactersAndTheApostrophe) {
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"a b/c'", "a%20b%2Fc'"},
        {":/?#[]@", "%3A%2F%3F%23%5B%5D%40"},
        {"!$&()*+,;=", "%21%24%26%28%29%2A%2B%2C%3B%3D"},
        {"AZaz09-._~'", "AZaz09-._~'"},
        {"100%", "100%25"},
        {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"é€", "%C3%A9%E2%82%AC"},
        {"’", "%E2%80%99"},  // the typographic apostrophe is escaped, the plain one is not
        {"line\r\n", "line%0D%0A"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HTTP::urlEncodedString(c.text), c.encoded) << c.text;
        EXPECT_EQ(UrlEncode(c.text), c.encoded) << c.text;
        EXPECT_EQ(HTTP::urlDecodedString(c.encoded), c.text) << c.encoded;
    }
}

TEST(HTTP, UrlDecodingRefusesBrokenEscapesAndBrokenUTF8) {
    EXPECT_EQ(HTTP::urlDecodedString("%e2%82%AC and a+b"), "€ and a+b");
    EXPECT_EQ(HTTP::urlDecodedString("plain"), "plain");
    for (const char* bad : {"%", "%4", "abc%", "%zz", "%4g", "%C3", "%FF", "%C3%28", "%ED%A0%80"})
        EXPECT_EQ(HTTP::urlDecodedString(bad), std::nullopt) << bad;
}

TEST(HTTP, SplitURLNamesThePartsTheAddressHas) {
    const struct {
        const char* text;
        Dictionary parts;
    } cases[] = {
        {"https://joe:s3cret@bridge.example.com:8443/api/Bridge?x=1",
         {{"protocol", "https"},
          {"user", "joe"},
          {"password", "s3cret"},
          {"host", "bridge.example.com"},
          {"port", "8443"},
          {"path", "/api/Bridge?x=1"}}},
        {"http://localhost", {{"protocol", "http"}, {"host", "localhost"}}},
        {"http://joe@host/a/b", {{"protocol", "http"}, {"user", "joe"}, {"host", "host"}, {"path", "/a/b"}}},
        {"Bridge at http://10.0.0.5:8080 is up", {{"protocol", "http"}, {"host", "10.0.0.5"}, {"port", "8080"}}},
        {"first http://one.test then https://two.test", {{"protocol", "http"}, {"host", "one.test"}}},
        {"no address here", {}},
        {"ftp://files.example.com", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const Dictionary parts = HTTP::SplitURL(c.text);
        EXPECT_EQ(parts, c.parts) << c.text << " gave " << Value(parts).description();
        if (!c.parts.empty()) {
            EXPECT_EQ(parts.keys().front(), "protocol");
        }
    }
}

TEST(HTTP, SplitURLGivesUpOnTextThatMakesTheMatchBacktrack) {
    // Every ":" restarts the search for an "@" that never comes: the work grows with the
    // square of the text from each "http://".
    std::string contrived;
    for (int i = 0; i < 20; ++i) {
        contrived += "http://";
        for (int j = 0; j < 2000; ++j) contrived += "a:";
    }
    EXPECT_TRUE(HTTP::SplitURL(contrived).empty());
    // The pattern is still usable afterwards, for the same text shape in small.
    EXPECT_EQ(HTTP::SplitURL("http://a:a:a"), (Dictionary{{"protocol", "http"}, {"host", "a"}}));
}

}  // namespace
