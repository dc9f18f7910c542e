/*
 * Keeps typed document properties by identifier and works out how many bytes they take, for the
 * CHPSFdoc that MakeStream has the storage make.
 */
#include "reports/xls/CHPSFPropertySet.h"

#include "reports/xls/CDataStorage.h"
#include "reports/xls/CHPSFdoc.h"

std::uint32_t CHPSFProperty::SectionSize() const {
    switch (kind) {
    // Type, length, then the text with its closing zero, padded to four bytes: 5 characters take 8
    // + 8 = 16, as does 12 + 4 * (5 / 4).
    case String: return 12 + 4 * static_cast<std::uint32_t>(text.size() / 4);
    case FileTime: return 12;
    default: return 8;
    }
}

void CHPSFPropertySet::AddProperty(CHPSFProperty property) {
    // A second property with the same identifier replaces the first.
    properties_[property.identifier] = std::move(property);
}

void CHPSFPropertySet::AddInt16(std::uint16_t identifier, std::uint16_t value) {
    AddProperty({identifier, CHPSFProperty::Int16, value, {}, 0});
}

void CHPSFPropertySet::AddInt32(std::uint16_t identifier, std::uint32_t value) {
    AddProperty({identifier, CHPSFProperty::Int32, value, {}, 0});
}

void CHPSFPropertySet::AddFileTime(std::uint16_t identifier, std::uint64_t value) {
    AddProperty({identifier, CHPSFProperty::FileTime, value, {}, 0});
}

void CHPSFPropertySet::AddString(std::uint16_t identifier, std::string text) {
    AddProperty({identifier, CHPSFProperty::String, 0, std::move(text), 0});
}

std::uint32_t CHPSFPropertySet::ContentSize() const {
    std::uint64_t size = 48 + 8 + 8 * properties_.size();
    for (const auto& [identifier, property] : properties_) size += property.SectionSize();
    // Capped instead of wrapped, so an oversized set does not pass for a small one.
    return size > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(size);
}

std::uint64_t CHPSFPropertySet::FileTimeFromUnixTime(std::int64_t seconds) {
    // Counts 100 ns steps from the FILETIME epoch: Unix second 0 becomes 116444736000000000.
    return static_cast<std::uint64_t>(seconds * 10000000LL + 116444736000000000LL);
}

CHPSFdoc* CHPSFPropertySet::MakeStream(CDataStorage& storage) const {
    return storage.Make<CHPSFdoc>(*this);
}
