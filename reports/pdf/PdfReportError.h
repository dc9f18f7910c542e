/*
 * Supplies ready-made NSError values for two layout failures and the codes for the other causes,
 * all under one domain so that a receiver can tell them apart by code; it is never instantiated.
 */
#pragma once

// The errors a report ends with: their domain, codes and texts.

#include <cstdint>

#include "platform/foundation/NSError.h"

class PdfReportError {
public:
    PdfReportError() = delete;

    static constexpr const char* kDomain = "PdfReportErrorDomain";
    enum Code : std::int64_t { Busy = 1, SectionTimeout = 2, NoItemsPerPage = 3, NoRoom = 4, NoLayout = 5 };

    static NSError noRoom() {
        return NSError::withDescription(kDomain, NoRoom, "The page header and footer leave no room for the rows.");
    }
    static NSError noLayout() { return NSError::withDescription(kDomain, NoLayout, "A page of the report could not be laid out."); }
};
