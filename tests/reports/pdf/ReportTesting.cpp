/*
 * Supplies report tests with input and reads the finished PDF back independently. A GridReport
 * serves fixed cells as dictionaries keyed Column1 onwards, and a FreshReportHome points the home
 * directory at a temporary folder while it lives. The PDF bytes go to disk through writePDF, and
 * its path then goes to pdfPages for text by page or to pageWords for placed words; both parse
 * what pdftotext prints.
 */
#include "tests/reports/pdf/ReportTesting.h"

#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/foundation/NSPathUtilities.h"
#include "tests/support/CommandOutput.h"

GridReport::GridReport(std::vector<std::string> headers, std::vector<float> widths, std::vector<std::vector<std::string>> rows,
                       std::string title)
    : headers_(std::move(headers)), widths_(std::move(widths)), rows_(std::move(rows)), title_(std::move(title)) {}

// Rows count from 0 but columns from 1, so the first cell is "r0c1". The title stays at the
// constructor's default.
std::shared_ptr<GridReport> GridReport::numbered(int count, int columns) {
    std::vector<std::string> headers;
    std::vector<float> widths;
    for (int c = 1; c <= columns; ++c) {
        headers.push_back("Header " + std::to_string(c));
        widths.push_back(80);
    }
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < count; ++r) {
        std::vector<std::string> row;
        for (int c = 1; c <= columns; ++c) row.push_back("r" + std::to_string(r) + "c" + std::to_string(c));
        rows.push_back(row);
    }
    return std::make_shared<GridReport>(headers, widths, rows);
}

Dictionary GridReport::reportColumns() {
    Dictionary columns;
    for (std::size_t i = 0; i < headers_.size(); ++i) columns.set("Column" + std::to_string(i + 1), Value(headers_[i]));
    return columns;
}

// An empty cell leaves its key out instead of storing an empty text: {"a", "", "c"} gives Column1
// and Column3. An index past the last row throws from at().
Dictionary GridReport::reportRowFormatted(std::uint64_t index) {
    Dictionary row;
    const auto& cells = rows_.at(index);
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (!cells[i].empty()) row.set("Column" + std::to_string(i + 1), Value(cells[i]));
    return row;
}

FreshReportHome::FreshReportHome() {
    setHomeDirectory(directory_.string());
    // The home must be set first, because documents() is resolved from it.
    std::filesystem::create_directories(documents());
}

// The body runs before directory_ is destroyed, so the home stops pointing at the folder while
// that still exists.
FreshReportHome::~FreshReportHome() { setHomeDirectory(""); }

std::string FreshReportHome::documents() const { return directoryPath(NSDocumentDirectory); }

std::string writePDF(const Bytes& pdf, const TemporaryDirectory& folder, const std::string& name) {
    const std::string path = (folder.path() / name).string();
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // another program is given the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()), std::streamsize(pdf.size()));
    return path;
}

std::vector<std::string> pdfPages(const std::string& path) {
    const std::string text = commandOutput("pdftotext -layout '" + path + "' - 2>/dev/null");
    std::vector<std::string> pages;
    std::size_t start = 0;
    // A form feed ends each page, so "A\f\fB\f" gives "A", "" and "B": an empty page keeps its
    // place in the count.
    for (std::size_t at = text.find('\f'); at != std::string::npos; at = text.find('\f', start)) {
        pages.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    if (start < text.size() && text.find_first_not_of(" \n", start) != std::string::npos) pages.push_back(text.substr(start));
    return pages;
}

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    // The search goes on behind the match, so "aa" is found once in "aaa". An empty part would
    // match without advancing, hence the check for it.
    for (std::size_t at = text.find(part); !part.empty() && at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

std::vector<PageWord> pageWords(const std::string& path) {
    std::vector<PageWord> words;
    const std::string xml = commandOutput("pdftotext -bbox '" + path + "' - 2>/dev/null");
    // One pattern finds both page starts and words, in document order. Only a word fills group 1,
    // which is how the loop tells them apart.
    const std::regex item("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    // The ampersand comes last: "&amp;lt;" must become "&lt;" and not go on to "<".
    static const std::pair<const char*, const char*> references[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    int page = 0;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), item); it != std::sregex_iterator(); ++it) {
        if (!(*it)[1].matched) {
            ++page;
            continue;
        }
        std::string text = (*it)[5];
        for (const auto& [reference, character] : references)
            for (std::size_t at = text.find(reference); at != std::string::npos; at = text.find(reference, at + 1))
                text.replace(at, std::string(reference).size(), character);
        words.push_back({page, std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), text});
    }
    return words;
}
