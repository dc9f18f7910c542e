/*
 * Collects document properties in one set and turns them into a stream on request, refusing a
 * property that would no longer fit.
 */
#include "reports/xls/CDocSummaryInfo.h"

#include "reports/xls/CDataStorage.h"
#include "reports/xls/CHPSFdoc.h"
#include "reports/xls/oledoc/AssertionHandler.h"

CDocSummaryInfo::CDocSummaryInfo() {
    set_.AddInt16(CHPSFPropertySet::CODE_PAGE, CHPSFPropertySet::UTF8_CODE_PAGE);
}

bool CDocSummaryInfo::SetProperty(std::uint16_t identifier, const std::string& text) {
    XLS_ASSERT(identifier > 0, "val > 0");
    // Tried on a copy, so a refused text leaves set_ and its earlier properties as they were.
    CHPSFPropertySet trial = set_;
    trial.AddString(identifier, text);
    if (trial.ContentSize() > trial.StreamSize()) return false;
    set_ = std::move(trial);
    return true;
}

void CDocSummaryInfo::DumpStream(CDataStorage& storage) const {
    if (CHPSFdoc* stream = set_.MakeStream(storage)) {
        if (stream->HasStore()) storage += *stream;
    }
}
