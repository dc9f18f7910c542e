/*
 * Keeps the summary properties in a set, with defaults from the constructor, and writes them out
 * only in DumpStream, so properties must be set before that call.
 */
#include "reports/xls/CSummaryInfo.h"

#include "reports/xls/CDataStorage.h"
#include "reports/xls/CHPSFdoc.h"

CSummaryInfo::CSummaryInfo(std::int64_t createdAt) {
    const std::uint64_t now = CHPSFPropertySet::FileTimeFromUnixTime(createdAt);
    set_.AddInt16(CHPSFPropertySet::CODE_PAGE, CHPSFPropertySet::UTF8_CODE_PAGE);
    set_.AddFileTime(12, now);
    set_.AddFileTime(13, now);
    set_.AddInt32(19, 0);
    set_.AddString(18, "Stelvane");
}

bool CSummaryInfo::SetProperty(std::uint16_t identifier, const std::string& text) {
    // Tried on a copy, so a refused string leaves the set as it was, an older value included.
    CHPSFPropertySet trial = set_;
    trial.AddString(identifier, text);
    if (trial.ContentSize() > trial.StreamSize()) return false;
    set_ = std::move(trial);
    return true;
}

void CSummaryInfo::DumpStream(CDataStorage& storage) const {
    if (CHPSFdoc* stream = set_.MakeStream(storage)) {
        if (stream->HasStore()) storage += *stream;
    }
}
