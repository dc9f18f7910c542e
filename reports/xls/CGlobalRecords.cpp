/*
 * Sets up default fonts and XFs under fixed indexes, numbers user objects after them, and turns
 * everything into records through a resumable state machine. A caller repeats NextGlobalRecord
 * until it returns null; state_ and cursor_ keep the place between calls, and the order of the
 * states is the order in the stream. Indexes handed out at registration must match that output
 * order, so lists are only appended to or shortened at the end. Shared labels are the exception:
 * they can be removed anywhere, and sstIndex_ is then rebuilt on the next lookup.
 */
#include "reports/xls/CGlobalRecords.h"

#include <algorithm>

#include "reports/xls/CDataStorage.h"
#include "reports/xls/CRecord.h"
#include "reports/xls/extformat_t.h"
#include "reports/xls/fontdef_t.h"
#include "reports/xls/labelcell_t.h"
#include "reports/xls/numformat_t.h"
#include "reports/xls/oledoc/AssertionHandler.h"

namespace {

// Palette indexes 8 to 63 (red, green, blue); index 47 is a light grey.
const std::uint8_t defaultPalette[56][3] = {
    {0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0x00, 0x00, 0xFF},
    {0xFF, 0xFF, 0x00}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00},
    {0x00, 0x00, 0x80}, {0x80, 0x80, 0x00}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80}, {0x99, 0x99, 0xFF}, {0x99, 0x33, 0x66}, {0xFF, 0xFF, 0xCC}, {0xCC, 0xFF, 0xFF},
    {0x66, 0x00, 0x66}, {0xFF, 0x80, 0x80}, {0x00, 0x66, 0xCC}, {0xCC, 0xCC, 0xFF}, {0x00, 0x00, 0x80},
    {0xFF, 0x00, 0xFF}, {0xFF, 0xFF, 0x00}, {0x00, 0xFF, 0xFF}, {0x80, 0x00, 0x80}, {0x80, 0x00, 0x00},
    {0x00, 0x80, 0x80}, {0x00, 0x00, 0xFF}, {0x00, 0xCC, 0xFF}, {0xCC, 0xFF, 0xFF}, {0xCC, 0xFF, 0xCC},
    {0xFF, 0xFF, 0x99}, {0x99, 0xCC, 0xFF}, {0xFF, 0x99, 0xCC}, {0xCC, 0x99, 0xFF}, {0xE3, 0xE3, 0xE3},
    {0x33, 0x66, 0xFF}, {0x33, 0xCC, 0xCC}, {0x99, 0xCC, 0x00}, {0xFF, 0xCC, 0x00}, {0xFF, 0x99, 0x00},
    {0xFF, 0x66, 0x00}, {0x66, 0x66, 0x99}, {0x96, 0x96, 0x96}, {0x00, 0x33, 0x66}, {0x33, 0x99, 0x66},
    {0x00, 0x33, 0x00}, {0x33, 0x33, 0x00}, {0x99, 0x33, 0x00}, {0x99, 0x33, 0x66}, {0x33, 0x33, 0x99},
    {0x33, 0x33, 0x33}};

CRecord* makePalette(CDataStorage& storage) {
    CRecord* record = storage.MakeRecord(RECTYPE_PALETTE);
    // Header, colour count and 56 entries of 4 bytes: 4 + 2 + 224 = 230.
    record->Inflate(4 + 2 + 56 * 4);
    record->AddValue16(56);
    for (const auto& colour : defaultPalette) {
        record->AddValue8(colour[0]);
        record->AddValue8(colour[1]);
        record->AddValue8(colour[2]);
        record->AddValue8(0);
    }
    record->SetLengthFromData();
    return record;
}

}  // namespace

CGlobalRecords::CGlobalRecords() {
    struct DefaultFont {
        std::uint16_t index, weight, attributes;
    };
    // BIFF leaves out font index 4, so the fifth font has index 5 and user fonts start at 6.
    for (const DefaultFont& f : {DefaultFont{0, 400, 0}, DefaultFont{1, 700, 1}, DefaultFont{2, 400, 2},
                                 DefaultFont{3, 700, 3}, DefaultFont{5, 400, 0}}) {
        auto font = std::make_unique<fontdef_t>(*this, f.index, "Verdana", 200, f.weight, 0, f.attributes, 0, 1);
        // These two uses are not given back anywhere in this class, so they outlast the uses that
        // XFs take and release.
        font->RetainUse();
        font->RetainUse();
        defaultFonts_.push_back(std::move(font));
    }
    nextFont_ = 6;

    // Looks up by index, not by position: font 5 sits at position 4.
    auto fontAt = [this](std::uint16_t index) -> fontdef_t* {
        for (auto& font : defaultFonts_) {
            if (font->GetIndex() == index) return font.get();
        }
        return nullptr;
    };
    struct DefaultNumber {
        int xf, option;
    };
    // Makes XFs 0 to 20 in index order. Number 15 is the default cell format; 0 and 15 get no font
    // attached here.
    for (int index = 0; index <= 20; ++index) {
        const bool cell = index == 15;
        auto xf = std::make_unique<extformat_t>(*this, false, cell, index == 0);
        xf->SetIndex(static_cast<std::uint16_t>(index));
        if (index == 1 || index == 2) xf->AttachFont(fontAt(1));
        if (index == 3 || index == 4) xf->AttachFont(fontAt(2));
        if (index >= 5 && index <= 14) xf->AttachFont(fontAt(0));
        if (index >= 16) {
            xf->AttachFont(fontAt(5));
            xf->SetUsedAttribute(extformat_t::XF_ALIGN_ATRFONT);
            for (const DefaultNumber& n : {DefaultNumber{16, 29}, DefaultNumber{17, 27}, DefaultNumber{18, 30},
                                           DefaultNumber{19, 28}, DefaultNumber{20, 9}}) {
                // Exactly one pair matches each of XFs 16 to 20; XF 17, for example, gets option
                // 27.
                if (n.xf == index) xf->SetBuiltinFormat(n.option);
            }
        }
        xf->RetainUse();
        xf->RetainUse();
        if (cell) defaultCellXF_ = xf.get();
        defaultXFs_.push_back(std::move(xf));
    }
    nextXF_ = 21;
    XLS_ASSERT(defaultCellXF_ != nullptr, "defaultXF");
    // Custom number formats start at 164; the indexes below are reserved for built-in ones.
    nextFormat_ = 164;
    // The first number of each entry is an XF made in the loop above (0 and 16 to 20), so
    // renumbering those XFs means changing this list too.
    styles_ = {{16, 3, 0xFF}, {17, 6, 0xFF}, {18, 4, 0xFF}, {19, 7, 0xFF}, {0, 0, 0xFF}, {20, 5, 0xFF}};
}

CGlobalRecords::~CGlobalRecords() = default;

fontdef_t* CGlobalRecords::RegisterFont(std::unique_ptr<fontdef_t> font) {
    font->SetIndex(nextFont_++);
    // The vector holds owning pointers, so its growth does not move the font and the returned
    // address stays valid.
    userFonts_.push_back(std::move(font));
    return userFonts_.back().get();
}

numformat_t* CGlobalRecords::RegisterFormat(std::unique_ptr<numformat_t> format) {
    format->SetIndex(nextFormat_++);
    userFormats_.push_back(std::move(format));
    return userFormats_.back().get();
}

extformat_t* CGlobalRecords::RegisterXF(std::unique_ptr<extformat_t> xf) {
    // Numbers run on from the defaults: the first user XF gets 21, the next 22.
    xf->SetIndex(nextXF_++);
    userXFs_.push_back(std::move(xf));
    return userXFs_.back().get();
}

fontdef_t* CGlobalRecords::DefaultFont() const {
    return defaultFonts_.front().get();
}

// With user XFs 21 and 22 present, a new 23 that equals 21 is dropped, nextXF_ returns to 23 and
// the caller gets 21. The caller must go on with the returned pointer, since xf may be gone.
extformat_t* CGlobalRecords::FindEqualXF(extformat_t* xf) {
    for (auto& candidate : userXFs_) {
        // Reaching xf itself ends the search, so it is compared only with earlier XFs and never
        // with itself.
        if (candidate.get() == xf) break;
        if (candidate->Equals(*xf)) {
            extformat_t* equal = candidate.get();
            // This shortens the vector being looped over, so the method must return right after
            // it.
            DropNewestXF(xf);
            return equal;
        }
    }
    return xf;
}

void CGlobalRecords::DropNewestXF(extformat_t* xf) {
    // Only the last XF can go: removing one in the middle would leave a gap between the indexes
    // and the output order.
    XLS_ASSERT(!userXFs_.empty() && userXFs_.back().get() == xf, "xf == newest user XF");
    // Its font and format lose the uses the dropped XF held.
    if (xf->GetFont()) xf->GetFont()->ReleaseUse();
    if (xf->GetFormat()) xf->GetFormat()->ReleaseUse();
    userXFs_.pop_back();
    --nextXF_;
}

void CGlobalRecords::AddSharedLabel(labelcell_t* label) {
    if (!label->IsShared()) return;
    sharedLabels_.push_back(label);
    // Appending shifts no other label, so a valid map only needs the new entry; an invalid one is
    // left for the next lookup.
    if (sstIndexValid_) sstIndex_.emplace(label, static_cast<std::uint32_t>(sharedLabels_.size() - 1));
}

void CGlobalRecords::RemoveSharedLabel(const labelcell_t* label) {
    // Replaced cells are usually recent ones: search from the back.
    auto found = std::find(sharedLabels_.rbegin(), sharedLabels_.rend(), label);
    // A label that was never listed, such as one that is not shared, is ignored.
    if (found == sharedLabels_.rend()) return;
    // A reverse iterator's base lies one element further on, so stepping once more makes base()
    // point at the found label itself.
    sharedLabels_.erase(std::next(found).base());
    // Labels behind the removed one move down by one, so their stored positions no longer hold.
    sstIndexValid_ = false;
    sstIndex_.clear();
}

// Rebuilds the map only when needed, so a run of removals costs one rebuild. The result is a
// position in sharedLabels_, which is also the order MakeSST gets, so the list must not change
// between writing these indexes and writing the table.
std::uint32_t CGlobalRecords::GetLabelSSTIndex(const labelcell_t* label) const {
    if (!sstIndexValid_) {
        sstIndex_.clear();
        for (std::size_t i = 0; i < sharedLabels_.size(); ++i) sstIndex_.emplace(sharedLabels_[i], static_cast<std::uint32_t>(i));
        sstIndexValid_ = true;
    }
    auto found = sstIndex_.find(label);
    XLS_ASSERT(found != sstIndex_.end(), "\"Did not find a label\"");
    return found->second;
}

void CGlobalRecords::ClearSharedLabels() {
    sharedLabels_.clear();
    sstIndex_.clear();
    sstIndexValid_ = false;
}

void CGlobalRecords::AddSheetEntry(std::uint32_t streamPosition, std::uint16_t attributes, str16 name) {
    sheetentry_t entry;
    entry.name = std::move(name);
    entry.streamPosition = streamPosition;
    entry.attributes = attributes;
    sheetEntries_.push_back(std::move(entry));
}

void CGlobalRecords::SetPendingError(std::int32_t code, std::string message) {
    // The first refusal is the one to report.
    if (pendingError_ == NO_ERRORS) {
        pendingError_ = code;
        // Copied, because lastError_ still takes the message below; lastError_ follows the latest
        // failure while the pending pair keeps the first.
        pendingMessage_ = message;
    }
    lastError_ = std::move(message);
}

std::size_t CGlobalRecords::EstimateRecordCount() const {
    return userFonts_.size() + defaultFonts_.size() + userFormats_.size() + userXFs_.size() + defaultXFs_.size() +
           styles_.size() + sheetEntries_.size() + sharedLabels_.size() + 5;
}

void CGlobalRecords::ResetDump() {
    state_ = DumpState::Bof;
    cursor_ = 0;
    // The storage owns and deletes these records, so a pointer kept from an earlier dump could
    // dangle.
    for (sheetentry_t& entry : sheetEntries_) entry.boundSheet = nullptr;
}

// Each state moves state_ or cursor_ on before returning, so the next call resumes behind the
// record just made. A break leaves only the switch: the loop then tries the next state, which is
// how empty lists are passed over.
CRecord* CGlobalRecords::NextGlobalRecord(CDataStorage& storage) {
    for (;;) {
        switch (state_) {
        case DumpState::Bof:
            state_ = DumpState::CodePage;
            // 0x0005 marks the substream as workbook globals.
            return storage.MakeBOF(0x0005);
        case DumpState::CodePage:
            state_ = DumpState::Window1;
            // 1200 is the code page number of UTF-16.
            return storage.MakeCodePage(1200);
        case DumpState::Window1:
            state_ = DumpState::DateMode;
            return storage.MakeWindow1(window_);
        case DumpState::DateMode:
            state_ = DumpState::DefaultFonts;
            cursor_ = 0;
            return storage.MakeDateMode();
        case DumpState::DefaultFonts:
            if (cursor_ < defaultFonts_.size()) return defaultFonts_[cursor_++]->MakeRecord(storage);
            state_ = DumpState::UserFonts;
            cursor_ = 0;
            break;
        case DumpState::UserFonts:
            if (cursor_ < userFonts_.size()) return userFonts_[cursor_++]->MakeRecord(storage);
            state_ = DumpState::Formats;
            cursor_ = 0;
            break;
        case DumpState::Formats:
            if (cursor_ < userFormats_.size()) return userFormats_[cursor_++]->MakeRecord(storage);
            state_ = DumpState::DefaultXFs;
            cursor_ = 0;
            break;
        case DumpState::DefaultXFs:
            if (cursor_ < defaultXFs_.size()) return defaultXFs_[cursor_++]->MakeRecord(storage);
            state_ = DumpState::UserXFs;
            cursor_ = 0;
            break;
        case DumpState::UserXFs:
            if (cursor_ < userXFs_.size()) return userXFs_[cursor_++]->MakeRecord(storage);
            state_ = DumpState::Styles;
            cursor_ = 0;
            break;
        case DumpState::Styles:
            if (cursor_ < styles_.size()) return storage.MakeStyle(styles_[cursor_++]);
            state_ = DumpState::Palette;
            break;
        case DumpState::Palette:
            state_ = DumpState::BoundSheets;
            // Styles leaves cursor_ at the end of its list, so it is set back here for the sheet
            // entries.
            cursor_ = 0;
            return makePalette(storage);
        case DumpState::BoundSheets:
            if (cursor_ < sheetEntries_.size()) {
                sheetentry_t& entry = sheetEntries_[cursor_++];
                // Kept so the sheet's stream position can be patched into the record later; the
                // pointer is good only until the storage flushes that level.
                entry.boundSheet = storage.MakeBoundSheet(entry);
                return entry.boundSheet;
            }
            state_ = DumpState::Supbook;
            break;
        case DumpState::Supbook:
            state_ = DumpState::ExternSheet;
            return storage.MakeSupbook(static_cast<std::uint16_t>(sheetEntries_.size()));
        case DumpState::ExternSheet:
            state_ = DumpState::SST;
            return storage.MakeExternSheet(static_cast<std::uint16_t>(sheetEntries_.size()));
        case DumpState::SST:
            state_ = DumpState::Eof;
            // Without shared labels no SST is written and the loop goes straight on to EOF.
            if (!sharedLabels_.empty()) {
                std::vector<str16> texts;
                texts.reserve(sharedLabels_.size());
                for (const labelcell_t* label : sharedLabels_) texts.push_back(label->GetText());
                std::vector<const str16*> pointers;
                pointers.reserve(texts.size());
                // Addresses are taken only once texts is complete, and they need to last only for
                // the MakeSST call, which copies the characters into its record.
                for (const str16& text : texts) pointers.push_back(&text);
                return storage.MakeSST(pointers);
            }
            break;
        case DumpState::Eof:
            state_ = DumpState::Done;
            return storage.MakeEOF();
        case DumpState::Done:
            // Rewinds for another dump but, unlike ResetDump, leaves the boundSheet pointers in
            // place for patching.
            state_ = DumpState::Bof;
            cursor_ = 0;
            return nullptr;
        }
    }
}
