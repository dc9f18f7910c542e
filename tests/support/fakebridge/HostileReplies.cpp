/*
 * Turns one good reply into a list of damaged bodies. The text is first cut or wrapped as a whole.
 * Then collectPaths lists the places inside the value, replaced puts a marker string at one place
 * at a time, and withPiece swaps that marker in the written JSON for a raw piece. The last
 * variants change the value itself and are written as ordinary JSON. The good reply is only read,
 * so each variant starts from it unaltered.
 */
#include "tests/support/fakebridge/HostileReplies.h"

#include <functional>
#include <utility>

namespace {

// One step down a reply: a key of an object, or (empty key) the first element of a list.
using Path = std::vector<std::string>;

// An empty step prints as 0, so the steps Tables, empty, TotalPages read "Tables/0/TotalPages".
std::string describe(const Path& path) {
    std::string text;
    for (const std::string& step : path) text += (text.empty() ? "" : "/") + (step.empty() ? std::string("0") : step);
    return text.empty() ? "the reply" : text;
}

// Records a container before what it holds and leaves the root out: {"A":[{"B":1},{"B":2}]} gives
// A, A/0 and A/0/B. The recursion shares one path, so each step pushed must be popped before the
// next sibling.
void collectPaths(const Value& value, Path& path, std::vector<Path>& paths) {
    if (!path.empty()) paths.push_back(path);
    if (value.isDictionary()) {
        for (const auto& [key, element] : value.asDictionary()) {
            path.push_back(key);
            collectPaths(element, path, paths);
            path.pop_back();
        }
    } else if (value.isArray() && !value.asArray().empty()) {
        path.emplace_back();
        collectPaths(value.asArray().front(), path, paths);
        path.pop_back();
    }
}

// The path must exist in the value, as those from collectPaths do, because front and find are used
// unchecked. Each level copies its container and writes the changed child back into the copy.
Value replaced(const Value& value, const Path& path, std::size_t depth, const Value& with) {
    if (depth == path.size()) return with;
    Value copy = value;
    if (path[depth].empty()) {
        Array& elements = copy.mutableArray();
        elements.front() = replaced(elements.front(), path, depth + 1, with);
    } else {
        Dictionary& entries = copy.mutableDictionary();
        entries.set(path[depth], replaced(*entries.find(path[depth]), path, depth + 1, with));
    }
    return copy;
}

// Keys and list lengths stay, so only the leaves change; an empty object or list stays empty.
Value everyLeafNull(const Value& value) {
    if (value.isDictionary()) {
        Dictionary entries;
        for (const auto& [key, element] : value.asDictionary()) entries.set(key, everyLeafNull(element));
        return Value(std::move(entries));
    }
    if (value.isArray()) {
        Array elements;
        for (const auto& element : value.asArray()) elements.push_back(everyLeafNull(element));
        return Value(std::move(elements));
    }
    return Value::null();
}

// Large pieces go in as text after the reply is written, in place of a marker string.
constexpr const char* marker = "\"@@hostile@@\"";

// Working on the written text lets in pieces that are not valid JSON values, such as broken UTF-8.
// Only the first marker is replaced, which is enough because a reply is marked at one place.
std::string withPiece(const Value& reply, const std::string& piece) {
    std::string text = reply.toJSON().value_or("");
    const std::size_t at = text.find(marker);
    if (at != std::string::npos) text.replace(at, std::string(marker).size(), piece);
    return text;
}

// A depth of 3 gives [[[]]].
std::string deepList(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace

std::vector<HostileReply> hostileReplies(const Value& good) {
    std::vector<HostileReply> replies;
    const std::string text = good.toJSON().value_or("");
    replies.push_back({"cut at a third", text.substr(0, text.size() / 3)});
    replies.push_back({"cut one short", text.substr(0, text.size() - 1)});
    replies.push_back({"a list", "[" + text + "]"});
    replies.push_back({"null", "null"});

    struct Piece {
        const char* name;
        std::function<std::string()> text;
    };
    // Each piece is raw JSON text, so strings bring their own quotes. 2^63 - 1 is the largest
    // signed 64-bit integer and 2^63 the first that no longer fits. In the last piece FF and FE
    // never occur in UTF-8, and C3 opens a two-byte character that the quote cuts off.
    const std::vector<Piece> pieces = {
        {"null", [] { return std::string("null"); }},
        {"a text", [] { return std::string("\"x\""); }},
        {"an object", [] { return std::string("{}"); }},
        {"-5", [] { return std::string("-5"); }},
        {"2^63 - 1", [] { return std::string("9223372036854775807"); }},
        {"2^63", [] { return std::string("9223372036854775808"); }},
        {"a 2 MB text", [] { return "\"" + std::string(2 << 20, 'M') + "\""; }},
        {"a list 10,000 deep", [] { return deepList(10000); }},
        {"text that is not UTF-8", [] { return std::string("\"ab\xff\xfe\xc3\""); }},
    };
    std::vector<Path> paths;
    Path path;
    collectPaths(good, path, paths);
    for (const Path& place : paths) {
        // The marker loses its quotes here, 13 characters becoming 11, because toJSON writes them
        // again. withPiece then replaces them together with the marker, so a number or list does
        // not end up inside a string.
        const Value marked = replaced(good, place, 0, Value(std::string(marker + 1, std::string(marker).size() - 2)));
        for (const Piece& piece : pieces) replies.push_back({describe(place) + ": " + piece.name, withPiece(marked, piece.text())});
    }

    replies.push_back({"every value null", everyLeafNull(good).toJSON().value_or("")});
    // Columns that share one Order: their cells are told apart by nothing.
    const Value& columns = good["Tables"][0]["Columns"];
    // A single column has no other to share its Order with.
    if (columns.isArray() && columns.asArray().size() > 1) {
        Array same = columns.asArray();
        for (Value& column : same) column.mutableDictionary().set("Order", columns[0]["Order"]);
        replies.push_back({"columns sharing an Order",
                           replaced(good, {"Tables", "", "Columns"}, 0, Value(std::move(same))).toJSON().value_or("")});
    }
    return replies;
}
