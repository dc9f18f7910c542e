/*
 * Maps each document kind to its file extension, MIME type and localized save title.
 */
#include "reports/export/ExportCode.h"

#include "foundation/LocalizedStrings.h"

std::string ExportCode::extension(Document document) {
    switch (document) {
    case Document::CSV: return "csv";
    case Document::PDF: return "pdf";
    case Document::XLS: return "xls";
    }
    // document() takes a remainder by 3, so it yields just the kinds above (1008 gives 7 % 3 = 1,
    // PDF); other numbers cast to Document end here.
    return {};
}

std::string ExportCode::mimeType(Document document) {
    switch (document) {
    case Document::CSV: return "text/csv";
    case Document::PDF: return "application/pdf";
    case Document::XLS: return "application/vnd.ms-excel";
    }
    return {};
}

std::string ExportCode::saveTitle(Document document) {
    switch (document) {
    case Document::CSV: return LocalizedStrings::SaveCSV();
    case Document::PDF: return LocalizedStrings::SavePDF();
    case Document::XLS: return LocalizedStrings::SaveXLS();
    }
    return {};
}
