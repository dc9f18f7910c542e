#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "support/regex/NSString+StringRegexAdditions.h"
#include "support/regex/RXRegexCache.h"

namespace {

TEST(RegexCache, RecencyWordsPickTheLeastRecentlyUsedWay) {
    std::uint16_t word = 0x0137;
    EXPECT_EQ(rx_leastRecentlyUsed(word), 3u);
    word = rx_touchWay(word, 3);
    EXPECT_EQ(rx_leastRecentlyUsed(word), 2u);
    word = rx_touchWay(word, 2);
    word = rx_touchWay(word, 1);
    word = rx_touchWay(word, 0);
    EXPECT_EQ(rx_leastRecentlyUsed(word), 3u);
    word = rx_touchWay(word, 3);
    EXPECT_EQ(rx_leastRecentlyUsed(word), 2u);
}

TEST(RegexCache, AFullSetEvictsItsLeastRecentlyUsedPattern) {
    clearStringCache();
    // Five patterns that land in one set.
    std::vector<std::string> patterns;
    const std::size_t set = RXRegexCache::setIndex("p0", 0);
    for (int i = 0; patterns.size() < 5; ++i) {
        const std::string pattern = "p" + std::to_string(i);
        if (RXRegexCache::setIndex(pattern, 0) == set) patterns.push_back(pattern);
    }
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(isMatchedByRegex("x", patterns[i]));
    // The first becomes the most recent again, so the second is now the oldest.
    EXPECT_FALSE(isMatchedByRegex("x", patterns[0]));
    EXPECT_FALSE(isMatchedByRegex("x", patterns[4]));
    auto& cache = RXRegexCache::shared();
    EXPECT_TRUE(cache.contains(patterns[0], 0));
    EXPECT_FALSE(cache.contains(patterns[1], 0));
    EXPECT_TRUE(cache.contains(patterns[2], 0));
    EXPECT_TRUE(cache.contains(patterns[3], 0));
    EXPECT_TRUE(cache.contains(patterns[4], 0));
    // The same text with other options is another entry.
    EXPECT_TRUE(isMatchedByRegex("P0", patterns[0], UREGEX_CASE_INSENSITIVE, RXRange::whole(), nullptr));
    EXPECT_FALSE(isMatchedByRegex("P0", patterns[0]));
    clearStringCache();
    EXPECT_FALSE(cache.contains(patterns[0], 0));
}

TEST(RegexCache, ResultsStayRightAcrossFlushesAndChangedSubjects) {
    std::string subject = "abc 123";
    EXPECT_EQ(rangeOfRegex(subject, "\\d+"), (RXRange{4, 3}));
    EXPECT_EQ(stringByMatching(subject, "\\d+"), "123");
    flushCachedRegexData(subject);
    EXPECT_EQ(stringByMatching(subject, "\\d+"), "123");
    subject[4] = '9';
    EXPECT_EQ(stringByMatching(subject, "\\d+"), "923");
    subject = "no digits";
    EXPECT_EQ(stringByMatching(subject, "\\d+"), std::nullopt);
    // Long subjects go through the other pool.
    const std::string longSubject = std::string(5000, 'a') + "42";
    EXPECT_EQ(rangeOfRegex(longSubject, "\\d+"), (RXRange{5000, 2}));
}

// A flush and heavy use of the cache from another thread while an enumeration is still
// reading its subject: the enumeration keeps the text it reads alive (checked by
// AddressSanitizer) and still sees every match.
TEST(RegexCache, FlushFromAnotherThreadDuringAnEnumerationIsSafe) {
    std::string subject;
    for (int i = 0; i < 200; ++i) subject += "word" + std::to_string(i) + " ";
    std::atomic<int> stage{0};
    int matches = 0;
    std::thread other([&] {
        while (stage.load() == 0) std::this_thread::yield();
        clearStringCache();
        for (int i = 0; i < 40; ++i) {
            // New subjects of both sizes push every pooled buffer out.
            isMatchedByRegex(std::string(10 + i, 'x'), "y");
            isMatchedByRegex(std::string(3000 + i, 'x'), "y");
            isMatchedByRegex(subject, "pattern" + std::to_string(i));
        }
        clearStringCache();
        stage = 2;
    });
    EXPECT_TRUE(enumerateStringsMatchedByRegex(subject, "word(\\d+)", [&](auto, std::span<const std::string> s,
                                                                          auto, bool&) {
        if (matches == 0) {
            stage = 1;
            while (stage.load() != 2) std::this_thread::yield();
        }
        EXPECT_EQ(s[0], "word" + std::to_string(matches));
        ++matches;
    }));
    other.join();
    EXPECT_EQ(matches, 200);
}

}  // namespace
