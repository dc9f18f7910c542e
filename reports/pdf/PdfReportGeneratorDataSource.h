#pragma once

// Supplies the values of a report's page template, page by page.

#include <cstdint>
#include <string>

#include "platform/foundation/Value.h"

class PdfReportGenerator;

class PdfReportGeneratorDataSource {
public:
    virtual ~PdfReportGeneratorDataSource() = default;
    // The value of the tag for the page being rendered; for the page's items, the `itemsCount`
    // items from `offset`. The report name is empty: the generator is given none to pass on.
    virtual Value reportsGenerator(PdfReportGenerator& generator, const std::string& dataForReport, const std::string& withTag,
                                   std::uint64_t forPage, std::uint64_t offset, std::uint64_t itemsCount) = 0;
};
