#include "platform/graphics/ParagraphStretches.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/graphics/ParagraphBreaks.h"

using namespace paragraphstretches;

namespace {

// A place may start a stretch when a hash of the kWindow bytes before it has its top bits clear:
// this many at the start of a word (a word starts every few bytes), more inside a word, so that
// either kind comes about every kShortest bytes. Further apart, fewer stretches would start;
// nearer, more would be kept from starting by one less than kShortest before them.
constexpr std::size_t kWindow = 64;
constexpr int kWordStartBits = 9;
constexpr int kInsideWordBits = 12;

constexpr std::size_t kNone = SIZE_MAX;

// A random number for each byte value, the same on every run.
constexpr std::array<std::uint64_t, 256> gearTable() {
    std::array<std::uint64_t, 256> table{};
    std::uint64_t state = 0;
    for (std::uint64_t& value : table) {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        value = z ^ (z >> 31);
    }
    return table;
}
constexpr std::array<std::uint64_t, 256> kGear = gearTable();

std::uint64_t step(std::uint64_t hash, char byte) { return (hash << 1) + kGear[static_cast<unsigned char>(byte)]; }

// A letter, digit or sign of ASCII: no byte of a longer character, no blank, no control.
bool graphic(char byte) { return byte > ' ' && byte < '\x7F'; }

// Whether i, at least kWindow into the text, may start a stretch, given the hash of the kWindow
// bytes before it.
bool candidate(const std::string& text, std::size_t i, std::uint64_t hash) {
    if ((hash >> (64 - kWordStartBits)) != 0 || !graphic(text[i])) return false;
    const char before = text[i - 1];
    if (before == ' ') return true;
    // Inside a word, one with no blank in the bytes before it, where no word start is near.
    return graphic(before) && (hash >> (64 - kInsideWordBits)) == 0 && !std::memchr(text.data() + i - kWindow, ' ', kWindow);
}

// Calls f(i) for each place i in [from, to) that may start a stretch, in order, while f answers
// true.
template <class F>
void forEachCandidate(const std::string& text, std::size_t from, std::size_t to, F f) {
    from = std::max(from, kWindow);
    if (from >= to) return;
    std::uint64_t hash = 0;
    for (std::size_t i = from - kWindow; i < from; ++i) hash = step(hash, text[i]);
    for (std::size_t i = from; i < to; hash = step(hash, text[i]), ++i)
        if (candidate(text, i, hash) && !f(i)) return;
}

// The start of the paragraph that holds i when it is less than kParagraphBytes before i; else
// a place before i by as much, where no stretch can start.
std::size_t nearParagraphStart(const std::string& text, std::size_t i) {
    return paragraphStartBefore(text, i, i > kParagraphBytes ? i - kParagraphBytes : 0);
}

// The last stretch start in [from, to], else kNone, where no paragraph breaks and none can start
// before `from` (so that one less than kShortest before `from` is looked for too).
std::size_t lastStretchStartIn(const std::string& text, std::size_t from, std::size_t to) {
    std::size_t last = kNone, lastCandidate = kNone;
    forEachCandidate(text, from - kShortest, to + 1, [&](std::size_t i) {
        if (i >= from && (lastCandidate == kNone || i - lastCandidate > kShortest)) last = i;
        lastCandidate = i;
        return true;
    });
    return last;
}

}  // namespace

bool startsStretch(const std::string& text, std::size_t i) {
    if (i < kParagraphBytes || i >= text.size() || !graphic(text[i])) return false;
    std::uint64_t hash = 0;
    for (std::size_t j = i - kWindow; j < i; ++j) hash = step(hash, text[j]);
    if (!candidate(text, i, hash) || nearParagraphStart(text, i) + kParagraphBytes > i) return false;
    bool alone = true;
    forEachCandidate(text, i - kShortest, i, [&](std::size_t) { return alone = false; });
    return alone;
}

std::size_t nextStretchStart(const std::string& text, std::size_t from, std::size_t limit) {
    limit = std::min(limit, text.size());
    const std::size_t first = std::max(from + 1, nearParagraphStart(text, from) + kParagraphBytes);
    if (first >= limit) return limit;
    std::size_t found = limit, lastCandidate = kNone;
    forEachCandidate(text, first - kShortest, limit, [&](std::size_t i) {
        if (i >= first && (lastCandidate == kNone || i - lastCandidate > kShortest)) {
            found = i;
            return false;
        }
        lastCandidate = i;
        return true;
    });
    return found;
}

std::size_t lastStretchStart(const std::string& text, std::size_t floor, std::size_t i) {
    // A break less than kParagraphBytes before floor keeps stretches from starting after it.
    const std::size_t paragraph = paragraphStartBefore(text, i, floor > kParagraphBytes ? floor - kParagraphBytes : 0);
    const std::size_t lowest = std::max(floor, paragraph + kParagraphBytes);
    if (i < lowest) return floor;
    // Back from i a little further each time, so that the search costs about as much as the
    // distance to what it finds.
    for (std::size_t span = 4 * kShortest;; span *= 2) {
        const std::size_t from = i - lowest > span ? i - span : lowest;
        const std::size_t last = lastStretchStartIn(text, from, i);
        if (last != kNone) return last;
        if (from == lowest) return floor;
    }
}

std::vector<std::size_t> stretchStartsIn(const std::string& text, std::size_t from, std::size_t to) {
    std::vector<std::size_t> starts;
    to = std::min(to, text.size());
    if (from >= to) return starts;
    if (startsStretch(text, from)) starts.push_back(from);
    for (std::size_t at = from; at < to;) {
        const std::size_t end = nextBreak(text, at, to);
        // A paragraph too short for stretches, as most are, is passed over at once.
        if (end - at > kParagraphBytes || !startsParagraph(text, at))
            for (std::size_t start = nextStretchStart(text, at, end); start < end; start = nextStretchStart(text, start, end))
                starts.push_back(start);
        at = end < to ? end + breakAt(text, end) : to;
    }
    return starts;
}
