/*
 * Turns the header block of one part into a map of fields. initWithData walks the bytes once,
 * joins folded lines in a buffer and passes each finished line to MultipartMessageHeaderField,
 * which splits it into name, value and parameters. The map's comparison folds case, so storing and
 * lookup treat differently spelled names as one.
 */
#include "webserver/http/MultipartMessageHeader.h"

#include <algorithm>
#include <vector>

#include "webserver/http/HTTPLog.h"

namespace {

// Folds ASCII letters only and does not depend on the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

}  // namespace

// The map takes two names as equal when neither is less, so "content-type" and "Content-Type"
// share one entry.
bool MultipartMessageHeader::NameLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); });
}

std::optional<MultipartMessageHeader> MultipartMessageHeader::initWithData(std::span<const std::uint8_t> data,
                                                                           std::uint64_t formEncoding) {
    MultipartMessageHeader header;
    std::vector<std::uint8_t> line;
    auto takeLine = [&] {
        if (line.empty()) return;
        auto field = MultipartMessageHeaderField::initWithData(line, formEncoding);
        if (!field) {
            HTTPLogWarn("MultipartFormDataParser: Failed to parse MIME header field. Input ASCII string:" + asASCII(line));
        } else if (auto existing = header.fields_.find(field->name()); existing != header.fields_.end()) {
            // Only the mapped field is replaced: the key keeps its first spelling, while the
            // field's own name() has the later one.
            existing->second = std::move(*field);
        } else {
            // The name is copied out first because the field that owns it is moved in the same
            // call.
            std::string name = field->name();
            header.fields_.emplace(std::move(name), std::move(*field));
        }
        line.clear();
    };

    std::size_t i = 0;
    while (i < data.size()) {
        if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') {
            // The CR LF is dropped but the blank after it stays in the line: "A: b" CR LF " c"
            // becomes "A: b c".
            i += 2;
            // A line end followed by a blank or tab folds the next line into this one.
            if (i < data.size() && (data[i] == ' ' || data[i] == '\t')) continue;
            takeLine();
            continue;
        }
        line.push_back(data[i++]);
    }
    // Takes a last line that has no CR LF. After a block that ends in one the buffer is empty and
    // this does nothing.
    takeLine();

    // Reached for an empty block and also when none of its lines parsed.
    if (header.fields_.empty()) {
        const std::string_view plain = "Content-Type: text/plain";
        auto field = MultipartMessageHeaderField::initWithData(
            std::span(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()), formEncoding);
        header.fields_.emplace("Content-Type", std::move(*field));
    }
    return header;
}

// The pointer refers into this header's map, so it must not outlive the header; null means there
// is no such field.
const MultipartMessageHeaderField* MultipartMessageHeader::field(std::string_view name) const {
    const auto found = fields_.find(name);
    return found == fields_.end() ? nullptr : &found->second;
}

std::string MultipartMessageHeader::description() const {
    std::string text = "{";
    for (const auto& [name, field] : fields_) text += "\n    " + name + " = \"" + field.description() + "\";";
    text += fields_.empty() ? "}" : "\n}";
    return text;
}
