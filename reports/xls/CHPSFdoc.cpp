/*
 * Builds a property-set stream in a single pass: a 48-byte header, the section's size and count, a
 * list of identifiers with offsets, then the values in the same order. The constructor does all
 * the work, appending through the CUnit methods and taking the properties from the given set. The
 * offsets come from SectionSize(), so that method and the value switch must agree on the size of
 * each kind.
 */
#include "reports/xls/CHPSFdoc.h"

#include <vector>

#include "reports/xls/CHPSFPropertySet.h"
#include "reports/xls/oledoc/AssertionHandler.h"

namespace {

const std::uint8_t summaryFormat[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                        0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
const std::uint8_t documentSummaryFormat[16] = {0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                                0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};
// Header bytes before the section: 2 + 2 + 4 + 16 + 4 + 16 + 4 = 48.
constexpr std::uint32_t SECTION_OFFSET = 48;

}  // namespace

CHPSFdoc::CHPSFdoc(CDataStorage& storage, const CHPSFPropertySet& set) : CUnit(storage) {
    // On failure the unit is left without a store, which CSummaryInfo::DumpStream tests through
    // HasStore().
    if (Inflate(CHPSFPropertySet::SUMMARY_SIZE) != NO_ERRORS) return;
    AddValue16(0xFFFE);
    AddValue16(0);
    AddValue32(2);
    AddFixedDataArray(0, 16);
    AddValue32(1);
    const auto& format = set.Which() == CHPSFPropertySet::SummaryInformation ? summaryFormat : documentSummaryFormat;
    AddDataArray(format, sizeof format);
    AddValue32(SECTION_OFFSET);

    const auto& properties = set.Properties();
    const auto count = static_cast<std::uint32_t>(properties.size());
    AddValue32(0);  // section size, set below
    AddValue32(count);
    // Offsets count from the section's start: 8 bytes of size and count, then 8 per list entry.
    // With 5 properties the first value lies at 48.
    std::uint32_t offset = 8 + 8 * count;
    for (const auto& [identifier, property] : properties) {
        AddValue32(identifier);
        AddValue32(offset);
        offset += property.SectionSize();
    }
    // After the loop the running offset equals the size of the whole section.
    SetValueAt32(offset, SECTION_OFFSET);

    for (const auto& [identifier, property] : properties) {
        switch (property.kind) {
        case CHPSFProperty::String: {
            const auto length = static_cast<std::uint32_t>(property.text.size());
            // Gives 1 to 4 zeros, so there is always a terminator: 5 bytes take 3, 8 bytes take 4,
            // and an empty text takes 4.
            const std::uint32_t padding = ((3u - length) % 4u) + 1u;
            // len counts the terminating zero: len - 1 bytes and the padding fill whole words.
            const std::uint32_t len = length + 1;
            XLS_ASSERT(padding + len - 1 >= 4, "padding + len - 1 >= 4");
            XLS_ASSERT((padding + len - 1) % 4 == 0, "(padding + len - 1) % 4 == 0");
            AddValue32(0x001E);
            AddValue32(length + 1);
            AddDataArray(reinterpret_cast<const std::uint8_t*>(property.text.data()), length);
            AddFixedDataArray(0, padding);
            break;
        }
        case CHPSFProperty::Boolean:
            AddValue32(0x000B);
            AddValue16(property.value ? 0xFFFF : 0);
            AddValue16(0);
            break;
        case CHPSFProperty::Int16:
            AddValue32(0x0002);
            AddValue16(static_cast<std::uint16_t>(property.value));
            AddValue16(0);
            break;
        case CHPSFProperty::Int32:
            AddValue32(0x0003);
            AddValue32(static_cast<std::uint32_t>(property.value));
            break;
        case CHPSFProperty::FileTime:
            AddValue32(0x0040);
            AddValue64(static_cast<std::uint64_t>(property.value));
            break;
        }
    }
    XLS_ASSERT(GetDataSize() <= GetSize(), "GetDataSize() <= GetSize()");
    XLS_ASSERT(GetDataSize() <= CHPSFPropertySet::SUMMARY_SIZE, "GetDataSize() <= SUMMARY_SIZE");
    // The subtraction is unsigned, so the data must not exceed 4096 bytes here.
    AddFixedDataArray(0, CHPSFPropertySet::SUMMARY_SIZE - GetDataSize());
}
