/*
 * Checks that new NSUUID objects are distinct and well formed, and that the text form is parsed
 * strictly but in either letter case.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/NSUUID.h"

namespace {

TEST(UUID, NewOnesAreRandomVersion4InUpperCase) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string text = NSUUID().UUIDString();
        ASSERT_EQ(text.size(), 36u);
        EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF-"), std::string::npos) << text;
        // Character 14 opens the third group and holds the version; character 19 opens the fourth
        // and holds the variant, whose top bits 10 allow just 8, 9, A or B.
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(UUID, ParsesTheTextForm) {
    const auto parsed = NSUUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->UUIDString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(parsed->bytes()[0], 0xE6);
    EXPECT_EQ(parsed->bytes()[15], 0x5F);
    EXPECT_EQ(NSUUID::fromString(parsed->UUIDString()), parsed);

    // Several of these have the right 36 characters, so the hyphen positions and the hex digits
    // must be checked, not just the length.
    for (const char* bad : {"", "E621E1F8-C36C-495A-93FC-0C247A3E6E5", "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF",
                            "E621E1F8C36C-495A-93FC-0C247A3E6E5F0", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                            "E621E1F-8C36C-495A-93FC-0C247A3E6E5F", "{E621E1F8-C36C-495A-93FC-0C247A3E6E}"}) {
        EXPECT_FALSE(NSUUID::fromString(bad).has_value()) << bad;
    }
}

}  // namespace
