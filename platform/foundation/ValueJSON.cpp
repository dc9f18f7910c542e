// The program's only bridge between Value and JSON text. The JSON library's headers are
// heavy: keep them in this file.

#include <algorithm>
#include <cmath>
#include <ctime>
#include <exception>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/foundation/JSONElementReader.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace {

using json = nlohmann::json;

// Builds a Value straight from the parser's events; no intermediate document. With a reader,
// the elements of the arrays it chooses go to it instead of into their arrays.
class ValueBuilder final : public nlohmann::json_sax<json> {
public:
    // `leftOut`: the nulls of the text, counted from 0, that stand for numbers left out, with
    // their texts.
    explicit ValueBuilder(JSONElementReader* reader = nullptr, std::map<std::size_t, std::string> leftOut = {})
        : reader_(reader), leftOut_(std::move(leftOut)) {}

    // Set by add when no container is open, that is, once the outermost value is complete.
    Value result;
    std::string error;
    // What the reader raised; the parse stopped there.
    std::exception_ptr readerFailure;

    // Each null event takes the next number, left out or not, to stay in step with the count
    // withNumbersOutOfRangeAsNull keeps over the same text. A left-out number is only reported;
    // its container gets nothing in its place. reader_ needs no check there, because parse fills
    // the map only when it has a reader.
    bool null() override {
        const auto number = leftOut_.find(nulls_++);
        if (number == leftOut_.end()) return add(Value::null());
        return askReader([&] { reader_->numberLeftOut(path(frames_.size()), number->second); });
    }
    bool boolean(bool b) override { return add(Value(b)); }
    bool number_integer(number_integer_t i) override { return add(Value(std::int64_t(i))); }
    // The parser reports integers without a minus sign as unsigned. Those that fit become Integer,
    // so 5 and -5 have the same type and only values above INT64_MAX stay Unsigned.
    bool number_unsigned(number_unsigned_t u) override {
        if (u <= std::uint64_t(INT64_MAX)) return add(Value(std::int64_t(u)));
        return add(Value(std::uint64_t(u)));
    }
    bool number_float(number_float_t d, const string_t& text) override {
        // Returning false from an event stops the parse; parse then hands this text to the caller.
        if (!std::isfinite(d)) {
            error = "Number " + text + " is out of range.";
            return false;
        }
        return add(Value(double(d)));
    }
    // The parser passes its string by mutable reference, so the text can be moved out without a
    // copy.
    bool string(string_t& s) override { return add(Value(std::move(s))); }
    bool binary(binary_t&) override {
        error = "Binary values are not JSON.";
        return false;
    }
    bool start_object(std::size_t) override {
        if (!enter()) return false;
        frames_.push_back(Frame{true, {}, {}, {}, false, 0});
        return true;
    }
    bool key(string_t& k) override {
        // Held until the value arrives. While that value is itself an open container, the key
        // stays here for path to read.
        frames_.back().key = std::move(k);
        return true;
    }
    bool end_object() override { return finish(); }
    bool start_array(std::size_t) override {
        if (!enter()) return false;
        bool handsOver = false;
        // Asked only while no open array hands over its elements. An array inside such an element
        // is part of that element and is built whole. The new frame is not pushed yet, so the path
        // leads to where this array goes.
        if (reader_ && handingFrames_ == 0) {
            if (!askReader([&] { handsOver = reader_->readsElementsOf(path(frames_.size())); })) return false;
        }
        frames_.push_back(Frame{false, {}, {}, {}, handsOver, 0});
        handingFrames_ += handsOver;
        return true;
    }
    bool end_array() override { return finish(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        error = e.what();
        return false;
    }

private:
    // One open container. Only the member that isObject selects, array or dictionary, is filled,
    // and key is the one waiting for its value.
    struct Frame {
        bool isObject;
        Array array;
        Dictionary dictionary;
        std::string key;
        bool handsOver = false;     // an array whose elements go to the reader
        std::size_t handedOver = 0;  // how many did
    };

    // Values are destroyed recursively: bound the nesting so hostile text cannot exhaust the stack.
    bool enter() {
        // 512 containers may be open at once; opening one more fails the parse.
        if (frames_.size() >= 512) {
            error = "JSON text is nested too deeply.";
            return false;
        }
        return true;
    }

    // Puts a finished value where it belongs: the result when nothing is open, otherwise under the
    // pending key, to the reader, or at the end of the array. Scalars come straight from their
    // events and containers through finish.
    bool add(Value v) {
        if (frames_.empty()) {
            result = std::move(v);
        } else if (Frame& top = frames_.back(); top.isObject) {
            // A repeated key replaces the earlier value but keeps its position:
            // {"a":1,"b":2,"a":3} gives a = 3, then b = 2.
            top.dictionary.set(std::move(top.key), std::move(v));
        } else if (top.handsOver) {
            ++top.handedOver;
            // The depth leaves out the last frame, so the reader gets the path of the array
            // itself, without the element's index.
            return askReader([&] { reader_->readElement(path(frames_.size() - 1), std::move(v)); });
        } else {
            top.array.push_back(std::move(v));
        }
        return true;
    }

    // The frame is popped before add runs, because add looks at the last frame to find the parent.
    // An array that handed its elements over arrives there empty.
    bool finish() {
        Frame frame = std::move(frames_.back());
        frames_.pop_back();
        handingFrames_ -= frame.handsOver;
        return frame.isObject ? add(Value(std::move(frame.dictionary))) : add(Value(std::move(frame.array)));
    }

    // The steps from the top through the first `depth` frames: to where the next value of the
    // last of them goes.
    JSONElementReader::Path path(std::size_t depth) {
        steps_.clear();
        // Within {"a":[10,{"b": the steps are key a, index 1, key b: the index is the number of
        // elements already placed, and so the place of the one being read.
        for (std::size_t i = 0; i < depth; ++i) {
            const Frame& frame = frames_[i];
            if (frame.isObject) steps_.push_back({false, frame.key, 0});
            else steps_.push_back({true, {}, frame.handsOver ? frame.handedOver : frame.array.size()});
        }
        return steps_;
    }

    template <class Call>
    bool askReader(Call&& call) {
        // Nothing the reader throws passes through the parser. It is kept and the parse is
        // stopped; left to fly, a std::exception would be caught in parse and reported as bad
        // JSON.
        try {
            call();
            return true;
        } catch (...) {
            readerFailure = std::current_exception();
            return false;
        }
    }

    JSONElementReader* reader_;
    std::map<std::size_t, std::string> leftOut_;
    std::size_t nulls_ = 0;
    std::size_t handingFrames_ = 0;
    std::vector<Frame> frames_;
    std::vector<JSONElementReader::Step> steps_;
};

std::string base64(const Bytes& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap for fewer than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned n = unsigned(bytes[i]) << 16 | unsigned(bytes[i + 1]) << 8 | bytes[i + 2];
        out += alphabet[n >> 18];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    // One or two bytes remain and are padded with zero bits. The single byte 0x4D gives the
    // indices 19 and 16 and so "TQ==".
    if (i < bytes.size()) {
        unsigned n = unsigned(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= unsigned(bytes[i + 1]) << 8;
        out += alphabet[n >> 18];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string isoDate(Date d) {
    const double seconds = std::floor(d.secondsSince1970);
    // The seconds are rounded down, so the fraction is not negative: -0.25 gives second -1 and 750
    // ms. A fraction of 0.9996 rounds to 1000, which would print four digits, so it is held at
    // 999.
    const int millis = std::clamp(int(std::lround((d.secondsSince1970 - seconds) * 1000)), 0, 999);
    std::time_t t = std::time_t(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[40];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &tm);
    char full[64];
    std::snprintf(full, sizeof full, "%s.%03dZ", buffer, millis);
    return full;
}

struct WriteError {
    std::string text;
};

// Dictionary order matters to readers of our files and to the bridge: write through the
// insertion-ordered document type.
using ordered = nlohmann::ordered_json;

// Copies a Value into a document of the JSON library, one call per nested value. Nil and Null both
// become null, so the difference between them does not survive a round trip.
ordered toDocument(const Value& v, int depth) {
    if (depth > 512) throw WriteError{"Value is nested too deeply for JSON."};
    switch (v.type()) {
    case Value::Type::Nil:
    case Value::Type::Null: return nullptr;
    case Value::Type::Bool: return v.asBool();
    case Value::Type::Integer: return v.asInteger();
    case Value::Type::Unsigned: return v.asUnsigned();
    case Value::Type::Double:
        // The library would write a non-finite number as null without an error, so it is refused
        // here.
        if (!std::isfinite(v.asDouble())) throw WriteError{"Invalid number value (" + v.description() + ") in JSON write."};
        return v.asDouble();
    case Value::Type::String: return v.asString();
    case Value::Type::Date: return isoDate(v.asDate());
    case Value::Type::Bytes: return base64(v.asBytes());
    case Value::Type::Array: {
        // Made an array explicitly: a default document is null, and an empty array would be
        // written as null instead of [].
        ordered out = ordered::array();
        for (const Value& item : v.asArray()) out.push_back(toDocument(item, depth + 1));
        return out;
    }
    case Value::Type::Dictionary: {
        ordered out = ordered::object();
        for (const auto& [key, item] : v.asDictionary()) out.emplace(key, toDocument(item, depth + 1));
        return out;
    }
    case Value::Type::Object: {
        const Value represented = v.asObject()->jsonRepresentation();
        if (represented.isNil()) throw WriteError{"Invalid type in JSON write (" + v.asObject()->className() + ")."};
        return toDocument(represented, depth + 1);
    }
    }
    return nullptr;
}

}  // namespace

namespace {

// Whether the text is one JSON number that the parser refuses for being beyond a double's range.
bool isNumberOutOfRange(std::string_view number) {
    // Accepts each event and records only the kind of error. Malformed text such as 1.2.3 raises a
    // different error and leaves outOfRange false, so it stays in the text for the real parse to
    // refuse.
    struct Probe {
        bool outOfRange = false;
        bool null() { return true; }
        bool boolean(bool) { return true; }
        bool number_integer(json::number_integer_t) { return true; }
        bool number_unsigned(json::number_unsigned_t) { return true; }
        bool number_float(json::number_float_t, const json::string_t&) { return true; }
        bool string(json::string_t&) { return true; }
        bool binary(json::binary_t&) { return true; }
        bool start_object(std::size_t) { return true; }
        bool key(json::string_t&) { return true; }
        bool end_object() { return true; }
        bool start_array(std::size_t) { return true; }
        bool end_array() { return true; }
        bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
            outOfRange = e.id == 406;
            return false;
        }
    } probe;
    try {
        json::sax_parse(number.begin(), number.end(), &probe, json::input_format_t::json, true);
    } catch (const std::exception&) {
        return false;
    }
    return probe.outOfRange;
}

// The parser stops at a number beyond a double's range: for a reader that leaves them out, each
// becomes a null first, and which nulls of the new text they are is kept (strings are passed
// over whole, so nothing inside one is touched).
std::string withNumbersOutOfRangeAsNull(std::string_view text, std::map<std::size_t, std::string>* leftOut) {
    std::string out;
    out.reserve(text.size());
    std::size_t nulls = 0;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        std::size_t end = at + 1;
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string. That step can overshoot the end of unfinished text, hence the min.
        if (c == '"') {
            while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, text.size());
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            while (end < text.size() && std::string_view("0123456789+-.eE").find(text[end]) != std::string_view::npos) ++end;
            if (isNumberOutOfRange(text.substr(at, end - at))) {
                // The null written here counts like those already in the text: [null,1e999,null]
                // becomes [null,null,null] with 1e999 kept under 1.
                leftOut->emplace(nulls++, text.substr(at, end - at));
                out += "null";
                at = end;
                continue;
            }
        } else if (text.substr(at, 4) == "null") {
            ++nulls;
            end = at + 4;
        }
        out += text.substr(at, end - at);
        at = end;
    }
    return out;
}

Value parse(std::string_view text, std::string* errorText, JSONElementReader* reader) {
    std::map<std::size_t, std::string> leftOut;
    // Declared outside the block because text may view it until the parse is over.
    std::string rewritten;
    if (reader && reader->leavesOutNumbersOutOfRange()) {
        rewritten = withNumbersOutOfRangeAsNull(text, &leftOut);
        if (!leftOut.empty()) text = rewritten;
    }
    ValueBuilder builder(reader, std::move(leftOut));
    bool ok = false;
    try {
        // The last argument is strict mode: anything but blanks after the value is an error.
        ok = json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, true);
    } catch (const std::exception& e) {
        builder.error = e.what();
        ok = false;
    }
    // Comes before the check of ok, so that the reader's own exception reaches the caller as it
    // was thrown and is not reported as invalid JSON.
    if (builder.readerFailure) std::rethrow_exception(builder.readerFailure);
    if (!ok) {
        if (errorText) *errorText = builder.error.empty() ? "Invalid JSON text." : builder.error;
        return Value();
    }
    return std::move(builder.result);
}

Value parse(std::string_view text, NSError* error, JSONElementReader* reader) {
    std::string detail;
    Value result = parse(text, &detail, reader);
    // Nil can serve as the sign of failure because the text null parses to Null. On success the
    // caller's error is left untouched.
    if (result.isNil() && error) {
        *error = NSError("NSCocoaErrorDomain", 3840,
                         Dictionary{{NSLocalizedDescriptionKey,
                                     Value("The data couldn\u2019t be read because it isn\u2019t in the correct format.")},
                                    {"NSDebugDescription", Value(detail)}});
    }
    return result;
}

}  // namespace

Value Value::fromJSON(std::string_view text, std::string* errorText) { return parse(text, errorText, nullptr); }

Value Value::fromJSON(std::string_view text, NSError* error) { return parse(text, error, nullptr); }

// Passes itself as the reader, so whatever its callbacks throw comes out of this call, unlike
// errors in the text, which answer Nil.
Value JSONElementReader::read(std::string_view text, NSError* error) { return parse(text, error, this); }

Value JSONElementReader::read(std::string_view text, std::string* errorText) { return parse(text, errorText, this); }

std::optional<std::string> Value::toJSON(bool pretty, std::string* errorText) const {
    try {
        const ordered document = toDocument(*this, 0);
        // An indent of -1 writes everything on one line. Non-ASCII characters are written as they
        // are, not escaped, and the strict handler throws on invalid UTF-8, which the second catch
        // turns into the error text.
        return document.dump(pretty ? 2 : -1, ' ', false, ordered::error_handler_t::strict);
    } catch (const WriteError& e) {
        if (errorText) *errorText = e.text;
    } catch (const std::exception& e) {
        if (errorText) *errorText = e.what();
    }
    return std::nullopt;
}
