#include "reports/pdf/PdfExport.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "foundation/NSDate+Extras.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "reports/mustache/Mustache.h"
#include "reports/pdf/ReportCellMarkup.h"
#include "support/colour/UIColor+Extras.h"

namespace {

std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Markup written into the template itself: braces as character references, so that a header
// can make no template tag of its own.
std::string withoutBraces(const std::string& markup) {
    std::string out;
    for (char c : markup) {
        if (c == '{') out += "&#123;";
        else if (c == '}') out += "&#125;";
        else out += c;
    }
    return out;
}

void replaceAll(std::string& text, const std::string& placeholder, const std::string& replacement) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + replacement.size()))
        text.replace(at, placeholder.size(), replacement);
}

bool hasRGB(const UIColor& color) { return canProvideRGBComponents(color); }

}  // namespace

PdfExport::PdfExport(ReportProtocolPtr reportDataSource, Dictionary columns, std::vector<float> columnWidths,
                     std::uint64_t rowCount, std::string title)
    : reportDataSource_(std::move(reportDataSource)), columns_(std::move(columns)), columnWidths_(std::move(columnWidths)),
      rowCount_(rowCount), title_(std::move(title)) {
    columnWidths_.resize(columns_.size(), 0);
    float total = 0;
    for (float width : columnWidths_) total += std::max(width, 0.0f);
    pageWidth_ = total > 1000 ? std::min(double(total), 2000.0) : 1000;
    // The table, with what its cells add, must fit between the margins.
    const double available = pageWidth_ - kPageMargins - double(columns_.size()) * kCellAllowance;
    if (total > 0 && total > available) scale_ = std::max(available, double(columns_.size())) / total;
    for (float width : columnWidths_) pageColumnWidths_.push_back(double(std::max(width, 0.0f)) * scale_);
    for (const auto& [key, header] : columns_) keys_.push_back(key);
}

double PdfExport::fontSize() const { return std::max(4.0, std::round(kFontSize * scale_ * 10) / 10); }

std::optional<std::string> PdfExport::htmlTemplate(NSError* error) const {
    const auto path = NSBundle::mainBundle().pathForResource("report", "mustache");
    std::ifstream file(path.value_or(""), std::ios::binary);
    if (!path || !file) {
        if (error)
            *error = NSError::withDescription("NSCocoaErrorDomain", 260, "The report template \"report.mustache\" could not be read.");
        return std::nullopt;
    }
    return htmlTemplate(std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()));
}

std::string PdfExport::htmlTemplate(const std::string& pageTemplate) const {
    std::string header, row;
    std::size_t i = 0;
    for (const auto& [key, headerText] : columns_) {
        const double width = pageColumnWidths_[i++];
        const std::string style = "style=\"width:" + formatted("%f", width) + "px;\">";
        header += "<th " + style + "\r\n" + withoutBraces(ReportCellMarkup::markup(headerText.stringValue())) + " \r\n</th>\r\n";
        // The header's cells set the columns' widths. A row's cells, repeated on every page,
        // carry no style to parse and no line break between them to make a text node of. Their
        // white space is their text's (the cells keep it), so nothing is added inside.
        row += "<td>{{{" + key + "}}}</td>";
    }
    std::string filled = pageTemplate;
    replaceAll(filled, "{{{Header}}}", header);
    replaceAll(filled, "{{{Content}}}", row);
    return filled;
}

void PdfExport::makeReportParameters(const Theme& theme) {
    // The darker of the two accent colours (the toolbar's on a tie); a colour without RGB
    // components (a pattern) cannot be measured and gives way to the other.
    const UIColor& toolbar = theme.toolbarColor();
    const UIColor& image = theme.imageColor();
    UIColor darker = UIColor::darkGrayColor();
    if (hasRGB(toolbar) && hasRGB(image)) darker = luminance(image) < luminance(toolbar) ? image : toolbar;
    else if (hasRGB(toolbar)) darker = toolbar;
    else if (hasRGB(image)) darker = image;
    const UIColor& alternate = theme.RowBackColor();

    double tableWidth = 0;
    for (double width : pageColumnWidths_) tableWidth = double(float(tableWidth) + float(width));
    reportParameters_ = Dictionary{
        {"htmlColorHex", Value(hexStringValue(darker).value_or("555555"))},
        {"headerColorHex", Value(luminance(darker) < double(0.8f) ? "FFFFFF" : "000000")},
        {"rowalternateColorHex", Value(hasRGB(alternate) ? hexStringValue(alternate).value_or("EEEEEE") : "EEEEEE")},
        {"tableWidth", Value(formatted("%f", tableWidth))},
        {"title", Value(title_)},
        {"currentDate", Value(getDateTimeString(Clock::now()))},
        {"fontSize", Value(formatted("%g", fontSize()))},
    };
}

void PdfExport::generatePDF(const Theme& theme, std::weak_ptr<PdfReportGeneratorDelegate> delegate,
                            std::shared_ptr<PdfReportGenerator> generator) {
    NSError readError;
    std::optional<std::string> page = htmlTemplate(&readError);
    if (page) makeReportParameters(theme);
    float width = 0;
    if (page && reportDataSource_)
        for (float column : reportDataSource_->reportColumnWidths()) width += column;
    // A grid without rows still gets its page; the rows' answer stays empty.
    const std::uint64_t items = std::max<std::uint64_t>(rowCount_, 1);
    DispatchQueue::main()->async([self = shared_from_this(), page, readError, delegate, generator, width, items] {
        NSError error = readError;
        if (page)
            generator->createReportWithName1(self->title_, *page, kItemsPerPage, items, 1, self, delegate, &error, width);
        if ((!page || !error.domain().empty()))
            if (auto receiver = delegate.lock()) receiver->reportsGeneratorDidFailToStartWithError(*generator, error);
    });
}

Value PdfExport::reportsGenerator(PdfReportGenerator&, const std::string&, const std::string& withTag, std::uint64_t,
                                  std::uint64_t offset, std::uint64_t itemsCount) {
    if (withTag != "items") return reportParameters_.get(withTag);
    Array rows;
    const std::uint64_t end = std::min(offset + std::min(itemsCount, rowCount_), rowCount_);
    if (offset < end) rows.reserve(std::size_t(end - offset));
    for (std::uint64_t index = offset; index < end; ++index) {
        const Dictionary texts = reportDataSource_ ? reportDataSource_->reportRowFormatted(index) : Dictionary();
        Dictionary row;
        for (std::size_t column = 0; column < keys_.size(); ++column)
            if (const Value* text = texts.find(keys_[column]))
                row.set(keys_[column], Value(ReportCellMarkup::markup(text->stringValue())));
        // Every second row of the grid is shaded.
        row.set(kAlternateKey, Value(index % 2 == 1));
        rows.push_back(Value(std::move(row)));
    }
    return Value(std::move(rows));
}
