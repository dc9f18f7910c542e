// Colouring a source tab next to its floors, measured in the same iterations, on two texts:
// 10,000 lines of SQL (the script a database project opens: statements, line comments and a
// block comment now and then, coloured with the keywords of SQL) and 20,000 lines of C-like
// code (100 made-up keywords, line and block comments).
//
// Finding the colour ranges has for floor the same two patterns run by a bare ICU find loop,
// compiled once, over the text turned into UTF-16 once: at most 1.5 times the floor.
// Building the attributed string has for floor the same loop that also keeps the text and
// every range with its colour, as a bare coloured text would: at most 1.5 times the floor.
// Counters: peer_ms is the floor's time, times_peer the ratio.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unicode/uregex.h>
#include <unicode/ustring.h>

#include "Controller/VisualStudio/SyntaxHighlight.h"
#include "bench/PeerTiming.h"

namespace {

struct Source {
    std::string text;
    std::vector<std::string> keywords;
    std::string comments;  // as the bridge writes it
};

// Code lines with keywords and plain words, a line comment every 7th line, a block comment
// every 50th.
const Source& codeSource() {
    static const Source source = [] {
        Source out;
        for (int i = 0; i < 100; ++i) out.keywords.push_back("kw" + std::to_string(i) + "x");
        out.comments = "//[^\\r\\n]*|/\\*[\\s\\S]*?\\*/";
        for (int line = 0; line < 20000; ++line) {
            out.text += "    kw" + std::to_string(line % 100) + "x value" + std::to_string(line) + " = compute(kw" +
                        std::to_string((line * 7) % 100) + "x, other);";
            if (line % 7 == 0) out.text += " // note " + std::to_string(line);
            if (line % 50 == 0) out.text += " /* block\r\n   comment */";
            out.text += "\r\n";
        }
        return out;
    }();
    return source;
}

// A script of the kind a database project holds: queries over a few lines each, updates,
// inserts, a line comment before every statement and a block comment every 200 lines.
const Source& sqlSource() {
    static const Source source = [] {
        Source out;
        out.keywords = {"ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "BEGIN", "BETWEEN", "BY", "CASE", "CHECK",
                        "COLUMN", "COMMIT", "CONSTRAINT", "CREATE", "CROSS", "DATABASE", "DECLARE", "DEFAULT", "DELETE",
                        "DESC", "DISTINCT", "DROP", "ELSE", "END", "EXEC", "EXISTS", "FOREIGN", "FROM", "FULL",
                        "FUNCTION", "GROUP", "HAVING", "IF", "IN", "INDEX", "INNER", "INSERT", "INTO", "IS", "JOIN",
                        "KEY", "LEFT", "LIKE", "NOT", "NULL", "ON", "OR", "ORDER", "OUTER", "PRIMARY", "PROCEDURE",
                        "REFERENCES", "RETURN", "RIGHT", "ROLLBACK", "SELECT", "SET", "TABLE", "THEN", "TOP",
                        "TRANSACTION", "TRUNCATE", "UNION", "UNIQUE", "UPDATE", "VALUES", "VIEW", "WHEN", "WHERE",
                        "WITH", "INT", "VARCHAR", "NVARCHAR", "DATETIME", "DECIMAL", "BIT", "COUNT", "SUM", "MAX", "MIN",
                        "AVG", "GETDATE", "CAST", "CONVERT", "COALESCE", "ISNULL", "GO", "USE"};
        out.comments = "--[^\\r\\n]*|/\\*[\\s\\S]*?\\*/";
        int line = 0;
        const auto add = [&](const std::string& text) {
            out.text += text + "\r\n";
            ++line;
        };
        for (int n = 0; line < 10000; ++n) {
            const std::string id = std::to_string(n);
            if (n % 40 == 0) add("/* Section " + id + ": the orders of region " + id + ", checked nightly */");
            add("-- statement " + id);
            switch (n % 3) {
            case 0:
                add("SELECT o.OrderId, o.CustomerId, SUM(l.Amount) AS Total, COUNT(*) AS Lines");
                add("FROM dbo.Orders o INNER JOIN dbo.OrderLines l ON l.OrderId = o.OrderId");
                add("WHERE o.Region = " + id + " AND o.Placed BETWEEN '2024-01-01' AND GETDATE()");
                add("GROUP BY o.OrderId, o.CustomerId HAVING SUM(l.Amount) > 100 ORDER BY Total DESC;");
                break;
            case 1:
                add("UPDATE dbo.Stock SET Quantity = Quantity - 1, Changed = GETDATE() WHERE ItemId = " + id +
                    " AND Quantity > 0;");
                break;
            default:
                add("INSERT INTO dbo.Audit (Who, What, AtTime) VALUES ('admin', 'line " + id + "', GETDATE());");
                break;
            }
        }
        return out;
    }();
    return source;
}

const Source& sourceOf(const benchmark::State& state) { return state.range(0) == 0 ? sqlSource() : codeSource(); }

std::u16string utf16(const std::string& text) {
    std::u16string wide(text.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(wide.data()), int32_t(wide.size()), &length, text.data(), int32_t(text.size()),
                  &status);
    wide.resize(std::size_t(length));
    return wide;
}

// The bare way: both patterns compiled once; each pass runs over the text in UTF-16.
class BareFinder {
public:
    explicit BareFinder(const Source& source) {
        UErrorCode status = U_ZERO_ERROR;
        for (const std::string& pattern :
             {SyntaxHighlight::keywordPattern(source.keywords), SyntaxHighlight::commentPattern(source.comments)}) {
            const std::u16string wide = utf16(pattern);
            regexes_.push_back(
                uregex_open(reinterpret_cast<const UChar*>(wide.data()), int32_t(wide.size()), 0, nullptr, &status));
        }
        ok_ = U_SUCCESS(status);
    }
    ~BareFinder() {
        for (URegularExpression* regex : regexes_) uregex_close(regex);
    }
    bool ok() const { return ok_; }

    // Every match's bounds with the pass (0 keywords, 1 comments) that found it.
    struct Match {
        int32_t start, end, pass;
    };
    std::vector<Match> find(const std::string& text) {
        const std::u16string subject = utf16(text);
        std::vector<Match> found;
        UErrorCode status = U_ZERO_ERROR;
        for (std::size_t pass = 0; pass < regexes_.size(); ++pass) {
            URegularExpression* regex = regexes_[pass];
            uregex_setText(regex, reinterpret_cast<const UChar*>(subject.data()), int32_t(subject.size()), &status);
            while (uregex_findNext(regex, &status))
                found.push_back({uregex_start(regex, 0, &status), uregex_end(regex, 0, &status), int32_t(pass)});
        }
        return found;
    }

private:
    std::vector<URegularExpression*> regexes_;
    bool ok_ = false;
};

// A bare coloured text: the text and its ranges, each with the colour it takes.
struct BareColouredText {
    struct Range {
        std::size_t location, length;
        CGColor colour;
    };
    std::string text;
    std::vector<Range> ranges;
};

void setUp(SyntaxHighlight& syntax, const Source& source) {
    syntax.setKeywords(source.keywords);
    syntax.setComments(source.comments);
}

void report(benchmark::State& state, const Source& source, const std::string& floor) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source.text.size()));
    state.SetLabel(std::string(state.range(0) == 0 ? "SQL" : "code") + "; floor: " + floor +
                   "; goal: at most 1.5x (times_peer)");
}

void BM_ColourRanges(benchmark::State& state) {
    const Source& source = sourceOf(state);
    SyntaxHighlight syntax;
    setUp(syntax, source);
    BareFinder bare(source);
    if (!bare.ok()) return state.SkipWithError("the patterns do not compile");
    std::size_t ours = 0, floor = 0;
    timeAgainstPeer(state,
                    [&] {
                        const SyntaxHighlight::Ranges ranges = syntax.colourRanges(source.text);
                        ours = ranges.keywords.size() + ranges.comments.size();
                    },
                    [&] { floor = bare.find(source.text).size(); });
    if (ours != floor) state.SkipWithError("the ranges and the floor's differ");
    state.counters["ranges"] = double(ours);
    report(state, source, "a bare ICU find loop");
}
BENCHMARK(BM_ColourRanges)->ArgName("code")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AttributedString(benchmark::State& state) {
    const Source& source = sourceOf(state);
    SyntaxHighlight syntax;
    setUp(syntax, source);
    BareFinder bare(source);
    if (!bare.ok()) return state.SkipWithError("the patterns do not compile");
    const CGColor colours[] = {{0, 0, 1, 1}, {0, 0.5, 0, 1}};
    std::size_t ours = 0, floor = 0;
    timeAgainstPeer(state,
                    [&] {
                        const NSAttributedString coloured = syntax.createAttributedString(source.text);
                        ours = coloured.length();
                        benchmark::DoNotOptimize(coloured.string().data());
                    },
                    [&] {
                        BareColouredText coloured;
                        coloured.text = source.text;
                        const std::vector<BareFinder::Match> matches = bare.find(source.text);
                        coloured.ranges.reserve(matches.size());
                        for (const BareFinder::Match& match : matches)
                            coloured.ranges.push_back(
                                {std::size_t(match.start), std::size_t(match.end - match.start), colours[match.pass]});
                        floor = utf16Length(coloured.text);
                        benchmark::DoNotOptimize(coloured.ranges.data());
                    });
    if (ours != floor || ours == 0) state.SkipWithError("the coloured text and the floor's differ");
    report(state, source, "the bare ICU loop keeping the text and its coloured ranges");
}
BENCHMARK(BM_AttributedString)->ArgName("code")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
