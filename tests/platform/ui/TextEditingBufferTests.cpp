// The editing buffer keeps its length and the selection's place across edits: after any
// sequence of selections and edits it answers as the whole text counted afresh would.

#include <gtest/gtest.h>

#include <random>

#include "platform/ui/TextEditingBuffer.h"
#include "platform/ui/UITextView.h"

namespace {

// What the buffer should answer, from the whole text.
void expectCountedAfresh(const TextEditingBuffer& buffer) {
    const std::string& text = buffer.text();
    const std::size_t length = utf16Length(text);
    ASSERT_EQ(buffer.wholeRange(), (NSRange{0, length}));
    ASSERT_EQ(buffer.selectedText(), substringWithUTF16Range(text, buffer.selectedRange()));
    for (std::size_t units = 0; units <= length + 1; ++units)
        ASSERT_EQ(buffer.byteOffsetOf(units), byteOffsetForUTF16Offset(text, units)) << "at " << units;
    const NSRange selected = buffer.selectedRange();
    std::optional<NSRange> backspace;
    if (selected.length > 0) {
        backspace = selected;
    } else if (selected.location > 0) {
        // The character before the caret, both of a CR LF; the whole first character when the
        // caret is inside it.
        const std::size_t end = byteOffsetForUTF16Offset(text, selected.location);
        std::size_t lead = end == 0 ? 0 : end - 1;
        while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
        if (end > 0 && text[lead] == '\n' && lead > 0 && text[lead - 1] == '\r') --lead;
        const std::size_t start = utf16OffsetForByteOffset(text, lead);
        backspace = NSRange{start, selected.location - start};
    }
    ASSERT_EQ(buffer.rangeForBackspace(), backspace);
}

TEST(TextEditingBuffer, AfterAnyEditsAndSelectionsItAnswersAsTheWholeTextCountedAfresh) {
    // Pieces of one to four bytes, pairs of UTF-16 units, CR LF, and ill-formed bytes that
    // can join with their neighbours when an edit brings them together.
    const std::vector<std::string> pieces = {"a", "é", "€", "😀", "\r\n", "\n", "\r", "\x80", "\xE2\x82", "\xF0\x9F", "\xFF"};
    std::mt19937 random(11);
    const auto piecesOf = [&](std::size_t count) {
        std::string out;
        for (; count > 0; --count) out += pieces[random() % pieces.size()];
        return out;
    };
    for (int text = 0; text < 20; ++text) {
        TextEditingBuffer buffer;
        buffer.setText(piecesOf(random() % 12));
        SCOPED_TRACE("text " + std::to_string(text));
        expectCountedAfresh(buffer);
        for (int step = 0; step < 40; ++step) {
            const std::string before = buffer.text();
            const std::size_t length = buffer.wholeRange().length;
            const NSRange range{random() % (length + 2), random() % 4};
            switch (random() % 3) {
            case 0: buffer.setSelectedRange(range); break;
            case 1: {
                const std::string replacement = piecesOf(random() % 3);
                const ByteRange bytes = byteRangeForUTF16Range(before, range);
                buffer.replace(range, replacement);
                std::string expected = before;
                expected.replace(bytes.offset, bytes.length, replacement);
                ASSERT_EQ(buffer.text(), expected) << "step " << step;
                ASSERT_EQ(buffer.selectedRange(), (NSRange{utf16OffsetForByteOffset(expected, bytes.offset + replacement.size()), 0}));
                break;
            }
            default:
                if (auto taken = buffer.rangeForBackspace()) buffer.replace(*taken, "");
                break;
            }
            expectCountedAfresh(buffer);
        }
    }
}

// With the caret between the two units of the text's first character, the backspace key takes
// that character; it read before the start of the text and took nothing.
TEST(TextEditingBuffer, TheBackspaceKeyWithTheCaretInsideTheFirstCharacterTakesIt) {
    auto view = std::make_shared<UITextView>(CGRectMake(0, 0, 200, 100));
    view->setText("😀b");
    view->setSelectedRange({1, 0});
    view->deleteBackward();
    EXPECT_EQ(view->text(), "b");
    EXPECT_EQ(view->selectedRange(), (NSRange{0, 0}));
}

}  // namespace
