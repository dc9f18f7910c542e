#include <atomic>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/ErrorLog.h"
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

RXLookupCounts countsSince(const RXLookupCounts& before) {
    const RXLookupCounts now = RXRegexCache::shared().lookupCounts();
    return {now.lastUsed - before.lastUsed, now.lookaside - before.lookaside, now.setScan - before.setScan,
            now.compiled - before.compiled};
}

TEST(RegexCache, LookupsTryTheLastSlotThenTheLookasideHintThenTheSet) {
    clearStringCache();
    auto& cache = RXRegexCache::shared();
    // Neighbouring objects: their lookaside entries differ.
    const std::string patterns[2] = {"a+b", "c+d"};
    const RXLookupCounts start = cache.lookupCounts();
    EXPECT_TRUE(isMatchedByRegex("aab", patterns[0]));  // compiled
    EXPECT_TRUE(isMatchedByRegex("xab", patterns[0]));  // the last slot
    EXPECT_TRUE(isMatchedByRegex("ccd", patterns[1]));  // compiled
    EXPECT_TRUE(isMatchedByRegex("aab", patterns[0]));  // the hint its object left
    const std::string copy = patterns[0];
    EXPECT_TRUE(isMatchedByRegex("aab", copy));         // the last slot: the same text
    EXPECT_TRUE(isMatchedByRegex("ccd", patterns[1]));  // the hint
    const RXLookupCounts counted = countsSince(start);
    EXPECT_EQ(counted.lastUsed, 2u);
    EXPECT_EQ(counted.lookaside, 2u);
    EXPECT_EQ(counted.setScan, 0u);
    EXPECT_EQ(counted.compiled, 2u);
    // Each hint names a slot of its pattern's set.
    EXPECT_EQ(cache.lookasideSlot(patterns[0], 0) / RXRegexCache::kWays, RXRegexCache::setIndex("a+b", 0));
    EXPECT_EQ(cache.lookasideSlot(patterns[1], 0) / RXRegexCache::kWays, RXRegexCache::setIndex("c+d", 0));
    // Another object with the same text is found without compiling again.
    const std::string other = "a+b";
    EXPECT_TRUE(isMatchedByRegex("aab", other));
    const RXLookupCounts after = countsSince(start);
    EXPECT_EQ(after.lookaside + after.setScan, 3u);
    EXPECT_EQ(after.compiled, 2u);
}

// A string object may change its text: neither the last slot nor the lookaside hint its address
// left may answer for the new text.
TEST(RegexCache, AStringWhoseTextChangedIsNotTakenForItsOldPattern) {
    clearStringCache();
    std::string objects[2] = {"x+", "q"};
    std::string& pattern = objects[0];
    EXPECT_TRUE(isMatchedByRegex("xx", pattern));
    pattern = "y+";
    EXPECT_FALSE(isMatchedByRegex("xx", pattern));
    EXPECT_TRUE(isMatchedByRegex("yy", pattern));
    // With another pattern used in between, the hint (naming y+'s slot) is checked and passed over.
    EXPECT_TRUE(isMatchedByRegex("q", objects[1]));
    pattern = "x+";
    const RXLookupCounts start = RXRegexCache::shared().lookupCounts();
    EXPECT_FALSE(isMatchedByRegex("yy", pattern));
    EXPECT_TRUE(isMatchedByRegex("xx", pattern));
    EXPECT_EQ(countsSince(start).setScan, 1u);  // x+ is still cached, in its set
    EXPECT_TRUE(RXRegexCache::shared().contains("y+", 0));
}

// Lists of more ranges than the stack area holds, long patterns and replacements borrow the
// cache's scratch slots, and every operation gives them back.
TEST(RegexCache, ScratchSlotsAreBorrowedAndGivenBack) {
    auto& cache = RXRegexCache::shared();
    std::string subject;
    for (int i = 0; i < 5000; ++i) subject += "w" + std::to_string(i) + " ";
    const auto words = componentsMatchedByRegex(subject, "w(\\d+)");
    ASSERT_TRUE(words);
    ASSERT_EQ(words->size(), 5000u);
    EXPECT_EQ(words->back(), "w4999");
    const auto captured = arrayOfCaptureComponentsMatchedByRegex(subject, "w(\\d)(\\d*)");
    ASSERT_TRUE(captured);
    ASSERT_EQ(captured->size(), 5000u);
    EXPECT_EQ((*captured)[4321], (std::vector<std::string>{"w4321", "4", "321"}));
    EXPECT_EQ(cache.scratchBytes(), 0u);

    const std::string longPattern(70000, 'a');
    EXPECT_TRUE(isMatchedByRegex("b" + longPattern, longPattern));
    EXPECT_EQ(stringByReplacingOccurrencesOfRegex(subject, "w(\\d+) ", "$1,")->substr(0, 8), "0,1,2,3,");
    EXPECT_EQ(cache.scratchBytes(), 0u);
}

TEST(RegexCache, ARangeListGrowsByHalfOrToWhatTheSubjectNeeds) {
    RXScratchSlot slot;
    RXFindAllStackArea stack;
    RXFindAll findAll(stack, slot, {0, 100000});
    for (std::int64_t i = 0; i < 2036; ++i) stack[std::size_t(i)] = {std::uint64_t(i) * 4, 3};
    findAll.found = 2036;
    // 2037 matches in the first 10000 units: about 20370 in all 100000.
    ASSERT_TRUE(rx_growFindRanges(findAll, 9999, 100000, 0));
    EXPECT_EQ(findAll.capacity, (20370 + 3072) / 2 + 12);
    EXPECT_EQ(findAll.size, std::uint64_t(findAll.capacity) * sizeof(RXRange));
    EXPECT_EQ(findAll.ranges, slot.memory());
    EXPECT_EQ(findAll.ranges[2035], (RXRange{2035 * 4, 3}));
    // A sparse subject: half as large again, and room for each match's captures.
    const std::int64_t before = findAll.capacity;
    ASSERT_TRUE(rx_growFindRanges(findAll, 99999, 100000, 2));
    EXPECT_EQ(findAll.capacity, 8 + (before + before / 2) + 12);
    EXPECT_EQ(findAll.ranges[2035], (RXRange{2035 * 4, 3}));
}

// The lock-status guard: a function left, by an exception, with the lock it took still held
// lets go of it; a status word that says so while the lock is free is only told. Each text is
// logged once per process.
TEST(RegexCache, TheLockStatusGuardReleasesALockLeftHeldAndSaysSoOnce) {
    const std::string stillLocked =
        "[StringRegex] Unusual condition detected: Recorded that rx_cacheSpinLock was locked, but for some reason it was "
        "not unlocked.  Forcibly unlocking rx_cacheSpinLock. Set a breakpoint at rx_debugCacheSpinLock to debug. This "
        "warning is only printed once.";
    const std::string notLocked =
        "[StringRegex] Unusual condition detected: Recorded that rx_cacheSpinLock was locked, but for some reason it was "
        "not unlocked, yet rx_cacheSpinLock is currently not locked? Set a breakpoint at rx_debugCacheSpinLock to debug. "
        "This warning is only printed once.";
    auto& cache = RXRegexCache::shared();
    RXCacheLock& lock = cache.lock();
    const std::uint64_t recovered = rx_lockRecoveryCount.load();
    ErrorLogCapture log;
    EXPECT_THROW(
        {
            RXCacheLockScope locked(cache);
            throw std::runtime_error("out of memory");
        },
        std::runtime_error);
    EXPECT_FALSE(lock.isLocked());
    // A word left inconsistent (recorded locked, never unlocked), with the lock held and free.
    lock.lock();
    rx_lockStatusCleanup(RXLockStatusLocked);
    EXPECT_FALSE(lock.isLocked());
    rx_lockStatusCleanup(RXLockStatusLocked);
    rx_lockStatusCleanup(RXLockStatusLocked);
    // Consistent words say nothing.
    rx_lockStatusCleanup(0);
    rx_lockStatusCleanup(RXLockStatusLocked | RXLockStatusUnlocked);
    EXPECT_EQ(rx_lockRecoveryCount.load() - recovered, 4u);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{stillLocked, notLocked}));
    EXPECT_TRUE(isMatchedByRegex("ab", "b"));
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
