/*
 * Checks replaceText, which builds a new attributed string where the first occurrence of a text is
 * replaced by a link text carrying the address. The tests compare the resulting string, then probe
 * single indices to find where the link starts and ends. They also cover percent-escaping of the
 * address and input where nothing matches.
 */
#include <string>

#include <gtest/gtest.h>

#include "foundation/NSAttributedString+Hyperlink.h"

namespace {

TEST(AttributedHyperlink, FirstOccurrenceBecomesALinkKeepingItsAttributes) {
    NSAttributedString original("See the site, then the site map", {UIColor::blueColor(), UIFont::systemFontOfSize(12), std::nullopt, false});
    // The range covers just "See", so the string has a red run and a blue run, and colours leaking
    // from one into the other would show.
    original.addAttributes({UIColor::redColor(), std::nullopt, std::nullopt, false}, {0, 3});

    NSAttributedString linked = replaceText(original, "site", "web site", "http://example.com/a b?x=1&y=%");
    EXPECT_EQ(linked.string(), "See the web site, then the site map");
    // The blank becomes %20 and the bare % becomes %25, while ?, & and = keep their role as
    // separators.
    EXPECT_EQ(linked.linkAtIndex(8), "http://example.com/a%20b?x=1&y=%25");
    EXPECT_EQ(linked.linkAtIndex(15), "http://example.com/a%20b?x=1&y=%25");
    // "web site" fills units 8 to 15, so 7 and 16 are its direct neighbours.
    for (std::size_t outside : {7u, 16u, 23u}) EXPECT_FALSE(linked.linkAtIndex(outside).has_value()) << outside;
    // The link text takes the replaced text's font and colour; the rest keeps its own.
    EXPECT_EQ(linked.attributesAtIndex(8).font, UIFont::systemFontOfSize(12));
    EXPECT_EQ(linked.attributesAtIndex(8).foregroundColor, UIColor::blueColor());
    EXPECT_EQ(linked.attributesAtIndex(0).foregroundColor, UIColor::redColor());
    EXPECT_EQ(linked.attributesAtIndex(30).foregroundColor, UIColor::blueColor());
    // The receiver is untouched.
    EXPECT_EQ(original.string(), "See the site, then the site map");
}

TEST(AttributedHyperlink, CountsInUTF16UnitsAndEscapesUTF8) {
    NSAttributedString original("Caf\xC3\xA9 \xF0\x9F\x98\x80 menu here");  // "Café 😀 menu here"
    // In bytes "menu" starts at 11, since é takes two and the emoji four; in UTF-16 units it
    // starts at 8.
    NSAttributedString linked = replaceText(original, "menu", "la carte", "http://caf\xC3\xA9.example/m#top");
    EXPECT_EQ(linked.string(), "Caf\xC3\xA9 \xF0\x9F\x98\x80 la carte here");
    // "Café " is 5 units, the emoji 2, the blank 1: the link starts at 8.
    EXPECT_FALSE(linked.linkAtIndex(7).has_value());
    EXPECT_EQ(linked.linkAtIndex(8), "http://caf%C3%A9.example/m#top");
    EXPECT_EQ(linked.linkAtIndex(15), "http://caf%C3%A9.example/m#top");
    EXPECT_FALSE(linked.linkAtIndex(16).has_value());
}

TEST(AttributedHyperlink, AbsentTextGivesAnUnchangedCopy) {
    NSAttributedString original("Nothing to link", {UIColor::blueColor(), std::nullopt, std::nullopt, true});
    EXPECT_EQ(replaceText(original, "absent", "x", "http://example.com"), original);
    // An empty search text counts as not found, rather than matching at index 0.
    EXPECT_EQ(replaceText(original, "", "x", "http://example.com"), original);
    EXPECT_EQ(replaceText(NSAttributedString(), "a", "x", "http://example.com"), NSAttributedString());
}

}  // namespace
