/*
 * Turns the bytes of an XML property list into a Value in a single pass. The XML parser sends its
 * events to a Reader, which keeps a stack of open elements and the text met since the last start
 * tag; each end tag makes a value and puts it into the element below, or makes it the result when
 * the stack is empty. Scalars are converted on the way, dates and Base64 by the two helpers. The
 * first problem aborts the parse, and propertyListWithData then picks the reason to report.
 */
#include "bridge/PropertyListSerialization.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "bridge/XMLParser.h"

namespace {

// Collects six bits per character and emits a byte whenever eight or more are waiting. "TWE="
// gives 19, 22 and 4: after two characters 12 bits hold 1238, and 1238 >> 4 is 77; after the
// third, 10 bits are waiting and yield 97. The last two bits are dropped. White space is skipped,
// as the data may be broken into lines.
std::optional<Bytes> base64Decoded(const std::string& text) {
    Bytes out;
    std::uint32_t buffer = 0;
    int bits = 0;
    bool padding = false;
    for (unsigned char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '+') value = 62;
        else if (c == '/') value = 63;
        else if (c == '=') {
            padding = true;
            continue;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        else return std::nullopt;
        // Once a "=" was met, only more of them or white space may follow.
        if (padding) return std::nullopt;
        buffer = (buffer << 6) | std::uint32_t(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // The buffer is never masked: at most 12 of its bits are still waiting, the cast keeps
            // the low eight after the shift, and older bits fall off the top.
            out.push_back(std::uint8_t(buffer >> bits));
        }
    }
    return out;
}

std::optional<Date> isoDate(const std::string& text) {
    std::tm parts{};
    int consumed = 0;
    // %n is reached only when the final "Z" matched, so without it consumed stays 0 and the length
    // test fails; text after the "Z" fails it too. "2024-03-05T10:20:30Z" consumes all 20
    // characters.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ%n", &parts.tm_year, &parts.tm_mon, &parts.tm_mday, &parts.tm_hour, &parts.tm_min,
                    &parts.tm_sec, &consumed) != 6 ||
        std::size_t(consumed) != text.size())
        return std::nullopt;
    if (parts.tm_mon < 1 || parts.tm_mon > 12 || parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_hour > 23 || parts.tm_min > 59 ||
        parts.tm_sec > 60)
        return std::nullopt;
    // std::tm counts years from 1900 and months from 0, so 2024-03 becomes 124 and 2. timegm then
    // reads the parts as UTC, whatever the local time zone.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    return Date{double(timegm(&parts))};
}

// Builds the value from the parser's events; the first problem ends the parse.
class Reader : public XMLParserDelegate {
public:
    // An open element. Keys and scalars get a frame too, with an unused value, so that an element
    // nested in one of them is noticed and refused. <plist> gets none.
    struct Frame {
        std::string element;
        Value value;                       // the array or dictionary being filled
        std::optional<std::string> key;    // a dict's pending key
    };

    void didStartElement(XMLParser& parser, const std::string& name, const XMLAttributes&) override {
        // Drops the white space between tags, which would otherwise run into the next value's
        // text.
        text_.clear();
        if (name == "plist") {
            if (!stack_.empty() || sawPlist_) return refuse(parser, "A <plist> inside the property list.");
            sawPlist_ = true;
            return;
        }
        if (done_) return refuse(parser, "More than one value at the top of the property list.");
        // Checked for each kind of value at once, so that a value's end can rely on its dict
        // having a key.
        if (!stack_.empty() && stack_.back().element == "dict" && name != "key" && !stack_.back().key)
            return refuse(parser, "A value without its key in a <dict>.");
        if (name == "dict" || name == "array") {
            // A container inside a <key> or a scalar would have no slot to land in.
            if (!stack_.empty() && !isContainer(stack_.back().element)) return refuse(parser, "<" + name + "> inside a value.");
            stack_.push_back(Frame{name, name == "dict" ? Value(Dictionary{}) : Value(Array{}), std::nullopt});
        } else if (name == "key") {
            // A second <key> before the first one got its value is refused here as well.
            if (stack_.empty() || stack_.back().element != "dict" || stack_.back().key) return refuse(parser, "A <key> out of place.");
            stack_.push_back(Frame{name, Value(), std::nullopt});
        } else if (name == "string" || name == "integer" || name == "real" || name == "true" || name == "false" || name == "date" ||
                   name == "data") {
            if (!stack_.empty() && !isContainer(stack_.back().element)) return refuse(parser, "<" + name + "> inside a value.");
            stack_.push_back(Frame{name, Value(), std::nullopt});
        } else {
            refuse(parser, "Unknown element <" + name + ">.");
        }
    }

    // Appended rather than assigned, so text that comes in several pieces is joined.
    void foundCharacters(XMLParser&, const std::string& text) override { text_ += text; }

    void didEndElement(XMLParser& parser, const std::string& name) override {
        if (name == "plist" || failed_) return;
        if (stack_.empty()) return refuse(parser, "</" + name + "> without its start.");
        Frame frame = std::move(stack_.back());
        // Popped before the value is placed, so that the top of the stack is now the parent.
        stack_.pop_back();
        if (name == "key") {
            // The parent is surely a dict without a pending key: the start tag was refused
            // otherwise.
            stack_.back().key = text_;
            text_.clear();
            return;
        }
        Value value;
        if (isContainer(name)) {
            if (name == "dict" && frame.key) return refuse(parser, "A key without a value in a <dict>.");
            value = std::move(frame.value);
        } else if (!scalar(name, value)) {
            return refuse(parser, "The text of <" + name + "> is not a valid " + name + ".");
        }
        text_.clear();
        // Nothing is open any more, so this is the top value; done_ makes a further one an error.
        if (stack_.empty()) {
            result_ = std::move(value);
            done_ = true;
            return;
        }
        Frame& parent = stack_.back();
        if (parent.element == "array") {
            parent.value.mutableArray().push_back(std::move(value));
        } else {
            parent.value.mutableDictionary().set(*parent.key, std::move(value));
            // The key is used up, so the next value needs its own.
            parent.key.reset();
        }
    }

    bool failed() const { return failed_; }
    const std::string& problem() const { return problem_; }
    const Value& result() const { return result_; }
    bool done() const { return done_; }

private:
    static bool isContainer(const std::string& element) { return element == "dict" || element == "array"; }

    void refuse(XMLParser& parser, const std::string& problem) {
        // Keeps the first problem, the one that stopped the parse.
        if (!failed_) problem_ = problem;
        failed_ = true;
        parser.abortParsing();
    }

    // Converts the collected text for the element's kind; false when it does not fit.
    bool scalar(const std::string& name, Value& value) const {
        const std::string& t = text_;
        if (name == "string") {
            value = Value(t);
        } else if (name == "true" || name == "false") {
            value = Value(name == "true");
        } else if (name == "integer") {
            char* end = nullptr;
            // strtoll and strtoull set errno on overflow but never clear it, so an old value would
            // look like a failure.
            errno = 0;
            const std::string trimmed = trim(t);
            if (trimmed.empty()) return false;
            if (trimmed[0] == '-') {
                const long long v = std::strtoll(trimmed.c_str(), &end, 10);
                if (errno || *end) return false;
                value = Value(v);
            } else {
                // Unsigned, to reach beyond the signed range: 42 is still stored signed, while
                // 18446744073709551615 stays unsigned.
                const unsigned long long v = std::strtoull(trimmed.c_str(), &end, 10);
                if (errno || *end || trimmed[0] == '+') return false;
                if (v <= 0x7fffffffffffffffULL) value = Value(static_cast<long long>(v));
                else value = Value(v);
            }
        } else if (name == "real") {
            char* end = nullptr;
            const std::string trimmed = trim(t);
            const double v = std::strtod(trimmed.c_str(), &end);
            // Text left over after the number, as in "1.5x", refuses it.
            if (trimmed.empty() || *end) return false;
            value = Value(v);
        } else if (name == "date") {
            const auto date = isoDate(trim(t));
            if (!date) return false;
            value = Value(*date);
        } else {
            // Only <data> can get here, as didStartElement lets no other name through.
            const auto bytes = base64Decoded(t);
            if (!bytes) return false;
            value = Value(*bytes);
        }
        return true;
    }

    static std::string trim(const std::string& text) {
        const std::size_t first = text.find_first_not_of(" \t\r\n");
        // Without this, substr would throw for a text of white space alone.
        if (first == std::string::npos) return "";
        return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    }

    std::vector<Frame> stack_;
    std::string text_;
    Value result_;
    bool sawPlist_ = false;
    bool done_ = false;
    bool failed_ = false;
    std::string problem_;
};

NSError unreadable(const std::string& reason) {
    return NSError("NSCocoaErrorDomain", 3840,
                   Dictionary{{NSLocalizedDescriptionKey, Value("The data couldn\u2019t be read because it isn\u2019t in the correct format.")},
                              {NSLocalizedFailureReasonErrorKey, Value(reason)}});
}

}  // namespace

Value PropertyListSerialization::propertyListWithData(const Bytes& data, std::uint64_t, std::uint64_t* format, NSError* error) {
    auto reader = std::make_shared<Reader>();
    XMLParser parser(data);
    parser.setDelegate(reader);
    const bool parsed = parser.parse();
    std::string reason;
    // The reader's problem goes first: it names the offending element, while the parser knows only
    // that it was stopped. An empty <plist> upsets neither, hence the third test.
    if (reader->failed()) reason = reader->problem();
    else if (!parsed) reason = parser.parserError() ? parser.parserError()->localizedDescription() : "Not XML.";
    else if (!reader->done()) reason = "The property list holds no value.";
    if (!reason.empty()) {
        if (error) *error = unreadable(reason);
        return Value();
    }
    if (format) *format = NSPropertyListXMLFormat_v1_0;
    return reader->result();
}
