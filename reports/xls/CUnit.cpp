/*
 * Appends, patches and reads little-endian values in a byte store that belongs to the data
 * storage. A unit holds only an index and looks its store up on each access. Inflate or the array
 * appends make the first store, while the AddValue calls and AddUnicodeString need one to exist.
 * Appends write at the current data size and grow the store when it is full; the SetValueAt
 * methods change only bytes already written. Most failures come back as error codes, broken
 * preconditions go to XLS_ASSERT.
 */
#include "reports/xls/CUnit.h"

#include <cstring>

#include "reports/xls/BiffStrings.h"
#include "reports/xls/CDataStorage.h"
#include "reports/xls/CUnitStore.h"
#include "reports/xls/oledoc/AssertionHandler.h"

CUnit::CUnit(CDataStorage& storage) : storage_(storage) {}

CUnit::~CUnit() {
    // An own store goes back empty; a handed-over one belongs to the stream.
    if (m_Index >= 0) storage_.ResetStore(m_Index);
    m_Index = INVALID_STORE_INDEX;
}

CUnitStore& CUnit::Store() {
    XLS_ASSERT(HasStore(), "m_Index != INVALID_STORE_INDEX");
    return storage_[m_Index];
}

const CUnitStore& CUnit::Store() const {
    XLS_ASSERT(HasStore(), "m_Index != INVALID_STORE_INDEX");
    return storage_[m_Index];
}

std::uint32_t CUnit::GetSize() const {
    return Store().GetSize();
}

std::uint32_t CUnit::GetDataSize() const {
    return Store().GetDataSize();
}

std::uint8_t* CUnit::GetBuffer() {
    return Store().GetBuffer();
}

const std::uint8_t* CUnit::GetBuffer() const {
    return Store().GetBuffer();
}

std::uint8_t CUnit::operator[](std::uint32_t index) const {
    const CUnitStore& store = Store();
    XLS_ASSERT(index < store.GetSize(), "index < GetSize()");
    XLS_ASSERT(index < store.GetDataSize(), "index < GetDataSize()");
    return store.GetBuffer()[index];
}

// The first call takes a new store from the storage, later ones resize the existing store. The
// data size stays the same; only the capacity changes.
int CUnit::Inflate(std::uint32_t newsize) {
    XLS_ASSERT(newsize > 0, "newsize > 0");
    if (!HasStore()) {
        const std::int32_t index = storage_.NewStore(newsize);
        if (index == INVALID_STORE_INDEX) return ERR_GENERAL;
        m_Index = index;
        return NO_ERRORS;
    }
    return Store().Resize(newsize);
}

int CUnit::AddValue8(std::uint8_t value) {
    CUnitStore& store = Store();
    const std::uint32_t size = store.GetDataSize();
    if (size == store.GetSize()) {
        if (size >= CUnitStore::MaxDataSize) return ERR_NO_MEMORY;
        if (const int error = Inflate(size + 1)) return error;
    }
    // The buffer is fetched only after growth, because Resize may move the bytes to another block.
    CUnitStore& grown = Store();
    grown.GetBuffer()[size] = value;
    grown.SetDataSize(size + 1);
    return NO_ERRORS;
}

int CUnit::AppendBytes(const std::uint8_t* bytes, std::uint32_t count) {
    CUnitStore* store = &Store();
    const std::uint32_t size = store->GetDataSize();
    // Compared by subtraction, so that size + count below cannot wrap.
    if (count > CUnitStore::MaxDataSize - size) return ERR_NO_MEMORY;
    if (size + count > store->GetSize()) {
        // Grows to exactly the bytes written, as byte-by-byte appends would.
        if (Inflate(size + count) != NO_ERRORS) return ERR_GENERAL;
        store = &Store();
    }
    std::memcpy(store->GetBuffer() + size, bytes, count);
    store->SetDataSize(size + count);
    return NO_ERRORS;
}

int CUnit::AddValue16(std::uint16_t value) {
    // Low byte first whatever the host's byte order: 0x1234 is stored as 34 12.
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    return AppendBytes(bytes, 2);
}

int CUnit::AddValue32(std::uint32_t value) {
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return AppendBytes(bytes, 4);
}

int CUnit::AddValue64(std::uint64_t value) {
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return AppendBytes(bytes, 8);
}

// Copies the bit pattern and does not convert the number: 1.0 becomes 0x3FF0000000000000, stored
// as six zero bytes, then F0 3F.
int CUnit::AddValue64(double value) {
    std::uint64_t bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    return AddValue64(bits);
}

int CUnit::AddDataArray(const std::uint8_t* bytes, std::size_t count) {
    // A null pointer is accepted with a count of 0; the call then adds nothing but still makes a
    // store if there was none.
    if (!bytes && count) return ERR_GENERAL;
    int error = NO_ERRORS;
    std::uint8_t* room = AppendRoom(count, &error);
    if (room && count) std::memcpy(room, bytes, count);
    return error;
}

int CUnit::AddFixedDataArray(std::uint8_t value, std::size_t count) {
    int error = NO_ERRORS;
    std::uint8_t* room = AppendRoom(count, &error);
    if (room && count) std::memset(room, value, count);
    return error;
}

// The data size already includes the new bytes on return, so the caller must fill all of them. The
// pointer holds only until the store next grows.
std::uint8_t* CUnit::AppendRoom(std::size_t count, int* error) {
    auto fail = [&](int code) -> std::uint8_t* {
        *error = code;
        return nullptr;
    };
    if (count > CUnitStore::MaxDataSize) return fail(ERR_NO_MEMORY);
    const auto n = static_cast<std::uint32_t>(count);
    if (!HasStore()) {
        // Inflate requires a size above 0, so an empty first append still asks for one byte of
        // capacity.
        if (const int code = Inflate(n ? n : 1)) return fail(code);
    }
    const std::uint32_t size = Store().GetDataSize();
    if (n > CUnitStore::MaxDataSize - size) return fail(ERR_NO_MEMORY);
    if (size + n > Store().GetSize()) {
        if (const int code = Inflate(size + n)) return fail(code);
    }
    CUnitStore& store = Store();
    store.SetDataSize(size + n);
    return store.GetBuffer() + size;
}

// Five ASCII characters in form 1 take 3 + 5 = 8 bytes; if one of them is not ASCII, all five take
// two bytes each, 3 + 10 = 13.
std::uint32_t CUnit::UnicodeStringLength(const str16& text, int form, std::uint32_t* characters, bool* compressed) {
    const auto count = static_cast<std::uint32_t>(text.size());
    const bool ascii = IsAscii(std::u16string_view(text));
    if (characters) *characters = count;
    if (compressed) *compressed = ascii;
    std::uint32_t prefix = 0;
    switch (form) {
    case 1: prefix = 3; break;
    case 2: prefix = 2; break;
    case 3: prefix = 2; break;
    case 4: prefix = 1; break;
    default: XLS_ASSERT(false, "\"should never go here!\""); return count;
    }
    return prefix + (ascii ? count : 2 * count);
}

// Reserves room for prefix and text together before writing anything. The character loops write
// straight into the buffer and rely on that room.
int CUnit::AddUnicodeString(const str16& text, int form) {
    bool ascii = false;
    const std::uint32_t length = UnicodeStringLength(text, form, nullptr, &ascii);
    const std::uint32_t size = Store().GetDataSize();
    if (length > CUnitStore::MaxDataSize - size) return ERR_NO_MEMORY;
    if (size + length > Store().GetSize()) {
        if (const int error = Inflate(size + length)) return error;
    }
    const auto count = static_cast<std::uint16_t>(text.size());
    const std::uint8_t option = ascii ? 0x00 : 0x01;
    // Collects the results of the prefix writes, so that any failure among them turns the final
    // answer into ERR_GENERAL.
    int failed = 0;
    switch (form) {
    case 1: failed |= AddValue16(count); failed |= AddValue8(option); break;
    case 2: failed |= AddValue16(count); break;
    case 3: failed |= AddValue8(static_cast<std::uint8_t>(count)); failed |= AddValue8(option); break;
    case 4: failed |= AddValue8(option); break;
    default: break;
    }
    CUnitStore& store = Store();
    // The prefix has already moved the data size on, so the characters start right behind it.
    std::uint8_t* out = store.GetBuffer() + store.GetDataSize();
    if (ascii) {
        for (char16_t c : text) *out++ = static_cast<std::uint8_t>(c);
    } else {
        for (char16_t c : text) {
            *out++ = static_cast<std::uint8_t>(c);
            *out++ = static_cast<std::uint8_t>(c >> 8);
        }
    }
    // The direct writes did not touch the data size; it is set here from the distance covered.
    store.SetDataSize(static_cast<std::uint32_t>(out - store.GetBuffer()));
    return failed ? ERR_GENERAL : NO_ERRORS;
}

// Accepts ASCII only, since the bytes are widened to 16-bit characters before the other overload
// encodes them.
int CUnit::AddUnicodeString(const std::string& text, int form) {
    if (!IsAscii(std::string_view(text))) XLS_ASSERT(false, "\"Should never happen!\"");
    return AddUnicodeString(char2str16(text), form);
}

// Both units need a store. When growth fails the unit keeps its old content. A unit may be
// appended to itself: the count is taken first and the source pointer after growth, so 6 bytes
// become 12.
void CUnit::Append(const CUnit& other) {
    const std::uint32_t count = other.GetDataSize();
    if (count == 0) return;
    const std::uint32_t size = GetDataSize();
    if (size + count > GetSize() && Inflate(size + count) != NO_ERRORS) return;
    // The other unit's store may live in the same vector: copy through a stable pointer.
    const std::uint8_t* from = other.GetBuffer();
    CUnitStore& store = Store();
    std::memmove(store.GetBuffer() + size, from, count);
    store.SetDataSize(size + count);
}

// The limit is the data size, not the capacity: reserved bytes that were never appended cannot be
// patched.
int CUnit::SetValueAt8(std::uint8_t value, std::uint32_t position) {
    if (!HasStore() || !Store().GetBuffer()) return ERR_NO_BUFFER;
    CUnitStore& store = Store();
    if (position >= store.GetDataSize()) return ERR_BAD_POSITION;
    store.GetBuffer()[position] = value;
    return NO_ERRORS;
}

// With 10 bytes of data, position 10 gives ERR_BAD_POSITION and changes nothing, whereas position
// 9 writes the low byte, fails on the high one and gives ERR_GENERAL.
int CUnit::SetValueAt16(std::uint16_t value, std::uint32_t position) {
    const int a = SetValueAt8(static_cast<std::uint8_t>(value), position);
    if (a == ERR_NO_BUFFER || a == ERR_BAD_POSITION) return a;
    const int b = SetValueAt8(static_cast<std::uint8_t>(value >> 8), position + 1);
    return a || b ? ERR_GENERAL : NO_ERRORS;
}

// As with 16 bits, a value that runs past the end of the data leaves its leading bytes written and
// gives ERR_GENERAL.
int CUnit::SetValueAt32(std::uint32_t value, std::uint32_t position) {
    const int a = SetValueAt8(static_cast<std::uint8_t>(value), position);
    if (a == ERR_NO_BUFFER || a == ERR_BAD_POSITION) return a;
    int failed = a;
    for (std::uint32_t i = 1; i < 4; ++i) {
        if (SetValueAt8(static_cast<std::uint8_t>(value >> (8 * i)), position + i) != NO_ERRORS) {
            failed = 1;
            break;
        }
    }
    return failed ? ERR_GENERAL : NO_ERRORS;
}

std::uint16_t CUnit::GetValue16(std::uint32_t position) const {
    return static_cast<std::uint16_t>((*this)[position] | ((*this)[position + 1] << 8));
}

std::uint32_t CUnit::GetValue32(std::uint32_t position) const {
    std::uint32_t value = 0;
    // Widened before the shift, so that a top byte of 0x80 or more does not reach the sign bit of
    // an int. Each byte is checked against the data size by operator[].
    for (std::uint32_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>((*this)[position + i]) << (8 * i);
    return value;
}

void CUnit::SetBackpatchingLevel(std::uint16_t level) {
    XLS_ASSERT(level <= 4, "up->m_Backpatching_Level <= 4");
    m_Backpatching_Level = level;
}
