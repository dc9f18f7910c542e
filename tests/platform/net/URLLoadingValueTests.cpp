/*
 * Pins down the value types that URL loading rests on: URLs, response metadata, header fields,
 * text encodings and errors. Most checks run tables of input and expected result through one loop,
 * where SCOPED_TRACE names the row that failed. Input that cannot be understood is expected to
 * give an empty optional, not a best guess, and the tests keep apart what is normalised, such as
 * the case of a scheme, from what keeps its spelling, such as a charset name.
 */
#include <gtest/gtest.h>

#include "platform/net/HTTPHeaderFields.h"
#include "platform/net/NSHTTPURLResponse.h"
#include "platform/net/NSStringEncoding.h"
#include "platform/net/NSURL.h"
#include "platform/net/NSURLError.h"

namespace {

TEST(NSURL, ReferencesResolveAgainstABase) {
    // The trailing slash matters: "items" is added below /api/Bridge/, whereas without the slash
    // it would replace "Bridge". The query is there to show that only the empty reference keeps
    // it.
    const NSURL base = *NSURL::URLWithString("http://host:8080/api/Bridge/?q=1");
    struct Case {
        const char* reference;
        const char* resolved;
    };
    // In "./a/./b/../c" the single dots vanish and ".." takes back "b", which leaves a/c below the
    // base folder. "//elsewhere/x" takes only the scheme from the base, so port 8080 is gone too.
    const std::vector<Case> cases = {
        {"/api/Bridge", "http://host:8080/api/Bridge"},
        {"items", "http://host:8080/api/Bridge/items"},
        {"../other", "http://host:8080/api/other"},
        {"./a/./b/../c", "http://host:8080/api/Bridge/a/c"},
        {"", "http://host:8080/api/Bridge/?q=1"},
        {"?page=2", "http://host:8080/api/Bridge/?page=2"},
        {"//elsewhere/x", "http://elsewhere/x"},
        {"https://secure:1/y", "https://secure:1/y"},
        {"items?a[]=1#top", "http://host:8080/api/Bridge/items?a[]=1#top"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        const auto resolved = NSURL::URLWithString(c.reference, base);
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(resolved);
        EXPECT_EQ(resolved->absoluteString(), c.resolved);
    }
    // A base with a host but no path needs a slash put in, or the name would run into the host.
    EXPECT_EQ(NSURL::URLWithString("items", *NSURL::URLWithString("http://host"))->absoluteString(), "http://host/items");
}

TEST(NSURL, ComponentsAndRefusedText) {
    // The parts come back decoded: the scheme in lower case, the IPv6 host without its brackets,
    // and %40 in the password as "@".
    const NSURL url = *NSURL::URLWithString("HTTPS://user:p%40ss@[::1]:8443/data/list.json?x=1#f");
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.host(), "::1");
    EXPECT_EQ(url.port(), 8443);
    EXPECT_EQ(url.user(), "user");
    EXPECT_EQ(url.password(), "p@ss");
    EXPECT_EQ(url.path(), "/data/list.json");
    EXPECT_EQ(url.query(), "x=1");
    EXPECT_EQ(url.pathExtension(), "json");
    EXPECT_TRUE(url.hostIsNumericAddress());
    EXPECT_FALSE(NSURL::URLWithString("http://bridge.local/")->hostIsNumericAddress());
    // A missing path stays empty and is not turned into "/".
    EXPECT_EQ(NSURL::URLWithString("http://host:8080")->path(), "");

    // Refused in turn: no text, no scheme, a raw space, raw quotes, a scheme that starts with a
    // digit, and a host with non-ASCII bytes. Empty text is refused only for want of a base; the
    // test above resolves it against one.
    for (const char* text : {"", "no scheme", "http://host/a b", "http://host/\"q\"", "1http://host/", "http://h\xc3\xa9/"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(NSURL::URLWithString(text));
    }
}

TEST(NSHTTPURLResponse, ContentTypeAndLengthComeFromTheHeaderFields) {
    struct Case {
        const char* contentType;
        std::optional<std::string> MIMEType;
        std::optional<std::string> encoding;
    };
    // The MIME type is lowered and cut at the first semicolon, while the charset keeps its case
    // and loses only its quotes. Another parameter before the charset is passed over, and an empty
    // header gives no type at all instead of an empty one.
    const std::vector<Case> cases = {
        {"application/json; charset=utf-8", "application/json", "utf-8"},
        {"Text/HTML;Charset=\"ISO-8859-1\"", "text/html", "ISO-8859-1"},
        {"text/plain; format=flowed; charset=windows-1252", "text/plain", "windows-1252"},
        {"application/octet-stream", "application/octet-stream", std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentType);
        const NSHTTPURLResponse response(*NSURL::URLWithString("http://host/"), 200,
                                         HTTPHeaderFields{{"content-type", c.contentType}, {"Content-Length", "12"}});
        EXPECT_EQ(response.MIMEType(), c.MIMEType);
        EXPECT_EQ(response.textEncodingName(), c.encoding);
        EXPECT_EQ(response.expectedContentLength(), 12);
        EXPECT_EQ(response.valueForHTTPHeaderField("CONTENT-LENGTH"), "12");
    }
    // A negative length is no length: it must read as unknown, not as -3.
    const NSHTTPURLResponse unknown(*NSURL::URLWithString("http://host/"), 200, HTTPHeaderFields{{"Content-Length", "-3"}});
    EXPECT_EQ(unknown.expectedContentLength(), NSURLResponseUnknownLength);
}

TEST(HTTPHeaderFields, NamesCompareWithoutCaseAndKeepTheirFirstSpellingAndPlace) {
    // The value comes first in these calls, then the name. Setting "ACCEPT" replaces "a" with "b"
    // in the first place and keeps the spelling "Accept"; adding "c" joins it with a comma to
    // "b,c"; a new name goes to the end.
    HTTPHeaderFields fields{{"Accept", "a"}, {"User-Agent", "u"}};
    fields.setValue("b", "ACCEPT");
    fields.addValue("c", "accept");
    fields.setValue("x", "X-Extra");
    EXPECT_EQ(fields.fields(), (std::vector<HTTPHeaderFields::Field>{{"Accept", "b,c"}, {"User-Agent", "u"}, {"X-Extra", "x"}}));
    // Setting no value removes the field, so three fields become two.
    fields.setValue(std::nullopt, "user-agent");
    EXPECT_FALSE(fields.valueForHTTPHeaderField("User-Agent"));
    EXPECT_EQ(fields.size(), 2u);
}

TEST(NSStringEncoding, DecodingIsStrictAndNamesAreKnownWithoutCase) {
    EXPECT_EQ(NSStringEncodingFromIANACharSetName("UTF-8"), NSUTF8StringEncoding);
    EXPECT_EQ(NSStringEncodingFromIANACharSetName("iso-8859-1"), NSISOLatin1StringEncoding);
    EXPECT_EQ(NSStringEncodingFromIANACharSetName("Windows-1252"), NSWindowsCP1252StringEncoding);
    EXPECT_FALSE(NSStringEncodingFromIANACharSetName("klingon"));
    EXPECT_EQ(IANACharSetNameFromNSStringEncoding(NSUTF8StringEncoding), "utf-8");
    EXPECT_EQ(localizedNameOfStringEncoding(NSISOLatin1StringEncoding), "Western (ISO Latin 1)");
    EXPECT_EQ(localizedNameOfStringEncoding(999), "");

    struct Case {
        std::string bytes;
        NSStringEncoding encoding;
        std::optional<std::string> text;
    };
    // The byte e9 alone opens a UTF-8 sequence that never continues, so it is refused there, yet
    // it is a whole letter in Latin-1. The UTF-16 row gives its length of 4 because its text
    // starts with a zero byte, at which a plain literal would end.
    const std::vector<Case> cases = {
        {"caf\xc3\xa9", NSUTF8StringEncoding, "caf\u00e9"},
        {"caf\xe9", NSUTF8StringEncoding, std::nullopt},
        {"\xc0\xaf", NSUTF8StringEncoding, std::nullopt},        // overlong "/"
        {"\xed\xa0\x80", NSUTF8StringEncoding, std::nullopt},    // a lone surrogate
        {"\xe2\x82", NSUTF8StringEncoding, std::nullopt},        // cut short
        {"caf\xe9", NSISOLatin1StringEncoding, "caf\u00e9"},
        {"\x80", NSWindowsCP1252StringEncoding, "\u20ac"},
        {std::string("\x00h\x00i", 4), NSUTF16BigEndianStringEncoding, "hi"},
        {"\xff", NSASCIIStringEncoding, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const Bytes bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(stringFromBytes(bytes, c.encoding), c.text);
    }
    EXPECT_EQ(bytesFromString("\u00e9", NSISOLatin1StringEncoding), Bytes{0xe9});
    // The euro sign has no place in Latin-1, so the conversion fails as a whole and puts no
    // substitute in.
    EXPECT_FALSE(bytesFromString("\u20ac", NSISOLatin1StringEncoding));
}

TEST(NSURLError, CarriesTheFailingURLAndAnEnglishDescription) {
    const NSError error = NSURLErrorWithCode(NSURLErrorServerCertificateUntrusted, "https://10.0.0.5:8080/api/Bridge");
    EXPECT_EQ(error.domain(), "NSURLErrorDomain");
    EXPECT_EQ(error.code(), -1202);
    EXPECT_EQ(error.userInfo().get(NSURLErrorFailingURLErrorKey), Value("https://10.0.0.5:8080/api/Bridge"));
    // The description names just the host, in curly quotes, without the scheme, port or path of
    // the failing URL.
    EXPECT_NE(error.localizedDescription().find("\u201c10.0.0.5\u201d"), std::string::npos);
    EXPECT_EQ(NSURLErrorWithCode(NSURLErrorTimedOut, "http://x/").localizedDescription(), "The request timed out.");
}

}  // namespace
