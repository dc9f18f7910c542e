/*
 * Checks a JSON reader that hands the elements of chosen arrays to a subclass instead of keeping
 * them in the result. The two readers here log what they are asked and handed, with paths written
 * as text so that whole logs can be compared. The tests cover the order of those calls, errors
 * that match Value::fromJSON, and numbers too large for a double.
 */
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/JSONElementReader.h"

namespace {

// Key "list", index 1 and key "a" give "list/1/a". The path of the outermost array has no steps
// and gives "".
std::string text(JSONElementReader::Path path) {
    std::string out;
    for (const auto& step : path) {
        if (!out.empty()) out += "/";
        out += step.isIndex ? std::to_string(step.index) : std::string(step.key);
    }
    return out;
}

// Takes the elements of the arrays whose paths it is given; records what it was asked and handed.
class RecordingReader final : public JSONElementReader {
public:
    explicit RecordingReader(std::vector<std::string> taken) : taken_(std::move(taken)) {}

    std::vector<std::string> asked;
    std::vector<std::string> handed;  // "path: element as JSON"

    bool readsElementsOf(Path array) override {
        asked.push_back(text(array));
        // Lets a test throw from inside the parse by naming an array "throw"; the path is logged
        // before that.
        if (asked.back() == "throw") throw std::runtime_error("refused");
        return std::find(taken_.begin(), taken_.end(), asked.back()) != taken_.end();
    }
    void readElement(Path array, Value element) override { handed.push_back(text(array) + ": " + element.toJSON().value_or("?")); }

private:
    std::vector<std::string> taken_;
};

TEST(JSONElementReader, ChosenArraysHandTheirElementsOverInOrderAndStayEmpty) {
    // "list/1/a" lies inside an element of "list", which is itself taken, so its choice has no
    // effect and that element arrives whole.
    RecordingReader reader({"list", "nested/0/items", "list/1/a"});
    const Value result = reader.read(R"({"list":[1,{"a":[2,3]},[4]],"other":[5],"nested":[{"items":["x",null]}],"list2":[]})");
    EXPECT_EQ(result.toJSON(), R"({"list":[],"other":[5],"nested":[{"items":[]}],"list2":[]})");
    // Arrays inside elements being handed over are not asked about.
    EXPECT_EQ(reader.asked, (std::vector<std::string>{"list", "other", "nested", "nested/0/items", "list2"}));
    EXPECT_EQ(reader.handed, (std::vector<std::string>{"list: 1", R"(list: {"a":[2,3]})", "list: [4]", R"(nested/0/items: "x")",
                                                       "nested/0/items: null"}));

    // The outermost array has the path "", so its log lines start with the colon.
    RecordingReader top({""});
    EXPECT_EQ(top.read("[[1],2]").toJSON(), "[]");
    EXPECT_EQ(top.handed, (std::vector<std::string>{": [1]", ": 2"}));
}

TEST(JSONElementReader, BadTextFailsAsWithoutAReaderAndAReadersExceptionReachesTheCaller) {
    // In turn: an array left open, a trailing comma, a number beyond a double, a byte that is not
    // valid UTF-8, and no text at all.
    for (const char* bad : {R"({"list":[1,2)", R"({"list":[1,]})", "[1e999]", "\"caf\xe9\"", ""}) {
        SCOPED_TRACE(bad);
        RecordingReader reader({"list"});
        std::string withReader, without;
        EXPECT_TRUE(reader.read(bad, &withReader).isNil());
        EXPECT_TRUE(Value::fromJSON(bad, &without).isNil());
        EXPECT_EQ(withReader, without);
    }
    RecordingReader reader({});
    EXPECT_THROW(reader.read(R"({"throw":[1]})"), std::runtime_error);
}

// Leaves out the numbers beyond a double's range, naming where each was.
class RangeReader final : public JSONElementReader {
public:
    // Numbers left out and elements taken share one list, so that their order relative to each
    // other is checked too.
    std::vector<std::string> leftOut;  // "path: text"

    bool readsElementsOf(Path array) override { return text(array) == "handed"; }
    void readElement(Path array, Value element) override { leftOut.push_back(text(array) + " took " + element.toJSON().value_or("?")); }
    bool leavesOutNumbersOutOfRange() const override { return true; }
    void numberLeftOut(Path at, std::string_view number) override { leftOut.push_back(text(at) + ": " + std::string(number)); }
};

TEST(JSONElementReader, AReaderCanLeaveOutNumbersBeyondADoublesRangeAndReadOn) {
    RangeReader reader;
    std::string error;
    // Digits inside a string are no number, 1e308 still fits a double, and 1e-400 is too small
    // rather than too large, so it stays as 0.0.
    const Value result = reader.read(R"({"rows":4,"x":1e400,"list":[1,-1e400,null,2],"deep":{"a":[{"b":2E+999}]},)"
                                     R"("text":"1e400 \" 1e400","big":1e308,"tiny":1e-400,"handed":[3,1e999,null]})",
                                     &error);
    EXPECT_EQ(error, "");
    // A member goes together with its key, so {"b":2E+999} becomes {}; an array element goes
    // without a gap, so four entries become three.
    EXPECT_EQ(result.toJSON(),
              R"({"rows":4,"list":[1,null,2],"deep":{"a":[{}]},"text":"1e400 \" 1e400","big":1e+308,"tiny":0.0,"handed":[]})");
    // The 1 in "handed/1" counts the 3 before it, although that array stays empty in the result.
    // The number's text is passed on as written, capital E included.
    EXPECT_EQ(reader.leftOut, (std::vector<std::string>{"x: 1e400", "list/1: -1e400", "deep/a/0/b: 2E+999", "handed took 3",
                                                        "handed/1: 1e999", "handed took null"}));

    // A reader that does not leave them out fails the text, as reading without one does.
    RecordingReader plain({});
    EXPECT_TRUE(plain.read(R"({"x":1e400})", &error).isNil());
    EXPECT_NE(error.find("1e400"), std::string::npos) << error;
    // Text that is no JSON stays so.
    EXPECT_TRUE(reader.read(R"({"x":1e400,})", &error).isNil());
    // A leading zero is bad grammar, not a number out of range, so the whole text still fails.
    EXPECT_TRUE(reader.read(R"({"x":01})", &error).isNil());
}

}  // namespace
