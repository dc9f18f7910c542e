/*
 * Tests whether one text occurs in another by bringing both to the same folded UTF-16 form and
 * searching that. containsText folds the needle and hands it to containsFolded, which a caller
 * testing many texts can use directly to fold the needle once. When both sides are ASCII the
 * search skips ICU altogether.
 */
#include "platform/store/StringSearch.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <vector>

namespace {

bool isASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isASCII(const std::u16string& text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

char16_t lowerASCII(char16_t c) { return (c >= 'A' && c <= 'Z') ? char16_t(c - 'A' + 'a') : c; }

// Most names are ASCII: compare without converting, lower-casing on the fly when asked.
bool containsASCII(std::string_view text, const std::u16string& needle, bool caseInsensitive) {
    if (needle.size() > text.size()) return false;
    // Only the text's side is lower-cased, since the needle arrives folded. An upper-case letter
    // left in the needle would match nothing here when case is ignored.
    auto same = [caseInsensitive](char a, char16_t b) {
        const char16_t ca = static_cast<unsigned char>(a);
        return caseInsensitive ? lowerASCII(ca) == b : ca == b;
    };
    return std::search(text.begin(), text.end(), needle.begin(), needle.end(), same) != text.end();
}

}  // namespace

std::u16string foldForComparison(std::string_view text, TextComparison comparison) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // This first call only measures. It reports a buffer overflow through status, which has to be
    // cleared because ICU functions return at once when handed a failure. Malformed UTF-8 becomes
    // U+FFFD instead of failing.
    u_strFromUTF8WithSub(nullptr, 0, &length, text.data(), int32_t(text.size()), 0xFFFD, nullptr, &status);
    std::u16string utf16(std::size_t(length), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(utf16.data(), length, nullptr, text.data(), int32_t(text.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return {};

    status = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    // The size is an estimate; if it falls short, ICU returns the length it needs and the second
    // attempt uses exactly that.
    std::u16string decomposed(utf16.size() * 3 + 4, u'\0');
    status = U_ZERO_ERROR;
    int32_t decomposedLength = unorm2_normalize(nfd, utf16.data(), int32_t(utf16.size()), decomposed.data(),
                                                int32_t(decomposed.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        decomposed.assign(std::size_t(decomposedLength), u'\0');
        status = U_ZERO_ERROR;
        decomposedLength = unorm2_normalize(nfd, utf16.data(), int32_t(utf16.size()), decomposed.data(),
                                            int32_t(decomposed.size()), &status);
    }
    if (U_FAILURE(status)) return utf16;
    decomposed.resize(std::size_t(decomposedLength));

    // Works only because decomposition came first: "é" is now "e" followed by U+0301, and dropping
    // the mark leaves "e".
    if (comparison.diacriticInsensitive) {
        std::u16string kept;
        kept.reserve(decomposed.size());
        for (int32_t i = 0; i < int32_t(decomposed.size());) {
            UChar32 c;
            const int32_t start = i;
            // U16_NEXT moves i past a whole code point, so a surrogate pair is kept or dropped as
            // one.
            U16_NEXT(decomposed.data(), i, int32_t(decomposed.size()), c);
            if (u_charType(c) != U_NON_SPACING_MARK) kept.append(decomposed, std::size_t(start), std::size_t(i - start));
        }
        decomposed.swap(kept);
    }
    if (comparison.caseInsensitive) {
        // Folding can lengthen the text, as "ß" becomes "ss", hence the larger buffer.
        std::u16string folded(decomposed.size() * 3 + 4, u'\0');
        status = U_ZERO_ERROR;
        const int32_t foldedLength = u_strFoldCase(folded.data(), int32_t(folded.size()), decomposed.data(),
                                                   int32_t(decomposed.size()), U_FOLD_CASE_DEFAULT, &status);
        if (U_FAILURE(status)) return decomposed;
        folded.resize(std::size_t(foldedLength));
        return folded;
    }
    return decomposed;
}

bool containsFolded(std::string_view text, const std::u16string& foldedNeedle, TextComparison comparison) {
    // This also covers a needle that folds to nothing, such as a lone accent under [d]; find()
    // would report an empty needle at position 0.
    if (foldedNeedle.empty()) return false;
    // Both sides must be ASCII, because a text such as "é" can still fold to an ASCII match.
    if (isASCII(text) && isASCII(foldedNeedle)) return containsASCII(text, foldedNeedle, comparison.caseInsensitive);
    const std::u16string folded = foldForComparison(text, comparison);
    return folded.find(foldedNeedle) != std::u16string::npos;
}

bool containsText(std::string_view text, std::string_view needle, TextComparison comparison) {
    return containsFolded(text, foldForComparison(needle, comparison), comparison);
}
