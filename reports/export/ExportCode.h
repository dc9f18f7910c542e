#pragma once

// The export codes, what the export controller keeps as lastClickedButton: row i of the
// export menu is 1001 + i; 1007 to 1009 save to the cloud what 1001 to 1003 save locally.
// Each code is one document kind sent to one destination.

#include <cstdint>
#include <string>

class ExportCode {
public:
    ExportCode() = delete;

    enum : std::uint64_t {
        SaveCSV = 1001,
        SavePDF = 1002,
        SaveXLS = 1003,
        MailCSV = 1004,
        MailPDF = 1005,
        MailXLS = 1006,
        CloudCSV = 1007,
        CloudPDF = 1008,
        CloudXLS = 1009,
    };

    enum class Document { CSV, PDF, XLS };
    enum class Destination { Local, Mail, Cloud };

    // 1001 to 1009.
    static bool isExport(std::uint64_t code) { return code >= SaveCSV && code <= CloudXLS; }
    // Of an export code only.
    static Document document(std::uint64_t code) { return Document((code - SaveCSV) % 3); }
    static Destination destination(std::uint64_t code) { return Destination((code - SaveCSV) / 3); }

    // "csv", "pdf", "xls": the file type of the save dialog and the file name's extension.
    static std::string extension(Document document);
    // "text/csv", "application/pdf", "application/vnd.ms-excel".
    static std::string mimeType(Document document);
    // The save dialog's title: the localized "Save CSV", "Save PDF" or "Save XLS".
    static std::string saveTitle(Document document);
};
