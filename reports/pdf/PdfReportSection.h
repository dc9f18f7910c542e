#pragma once

// The three sections of a report page, by the type numbers a section's operation and its
// delegate carry.

#include <cstdint>
#include <optional>

enum class PdfReportSection : std::int64_t { Header = 0, Content = 1, Footer = 2 };

// The section of a type number; none for a number that names no section.
inline std::optional<PdfReportSection> pdfReportSectionOfType(std::int64_t sectionType) {
    switch (sectionType) {
    case std::int64_t(PdfReportSection::Header): return PdfReportSection::Header;
    case std::int64_t(PdfReportSection::Content): return PdfReportSection::Content;
    case std::int64_t(PdfReportSection::Footer): return PdfReportSection::Footer;
    default: return std::nullopt;
    }
}
