/*
 * Stores lines of fields in three growing blocks: the text, where each field's text ends, and how
 * many fields there are up to each line's end. appendField() adds to the first two and endLine()
 * to the third, so fields belong to a line only once endLine() has run. The blocks hold raw
 * memory, on the heap while small and mapped once large, which the copy, move and destructor code
 * here has to manage.
 */
#include "reports/csv/CSVLines.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <utility>

#include <sys/mman.h>

namespace {

// Blocks from this size on are mapped rather than allocated.
constexpr std::size_t kMappedBytes = 1 << 20;

void* mapBytes(std::size_t bytes) {
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    return memory;
}

}  // namespace

template <class T>
void CSVLines::Block<T>::grow(std::size_t needed) {
    // Starts with 1024 bytes' worth of values and doubles from there: a full block of 128 64-bit
    // values asked for 129 goes to 256.
    std::size_t grown = std::max<std::size_t>(capacity ? capacity : 1024 / sizeof(T), 1);
    while (grown < needed) grown *= 2;
    const std::size_t bytes = grown * sizeof(T);
    void* memory;
    if (bytes < kMappedBytes) {
        memory = std::realloc(data, bytes);
        // realloc leaves the old block alone when it fails, so data and capacity still match as
        // this throws.
        if (!memory) throw std::bad_alloc();
    } else if (!mapped) {
        // The block crosses the size limit here, at 131072 values of 64 bits, and leaves the heap
        // for mapped memory.
        memory = mapBytes(bytes);
        if (size > 0) std::memcpy(memory, data, size * sizeof(T));
        std::free(data);
        mapped = true;
    } else {
        memory = ::mremap(data, capacity * sizeof(T), bytes, MREMAP_MAYMOVE);
        if (memory == MAP_FAILED) throw std::bad_alloc();
    }
    if (mapped) ::madvise(memory, bytes, MADV_HUGEPAGE);
    data = static_cast<T*>(memory);
    capacity = grown;
}

template <class T>
void CSVLines::Block<T>::append(const T* values, std::size_t count) {
    // An empty block may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (count == 0) return;
    if (size + count > capacity) grow(size + count);
    std::memcpy(data + size, values, count * sizeof(T));
    size += count;
}

template <class T>
void CSVLines::Block<T>::release() {
    // The flag tells which allocator owns the memory; munmap also needs the length, which capacity
    // still gives.
    if (mapped) ::munmap(data, capacity * sizeof(T));
    else std::free(data);
    *this = {};
}

CSVLines::CSVLines(std::initializer_list<std::initializer_list<std::string_view>> lines) {
    for (const auto& line : lines) {
        for (std::string_view field : line) appendField(field);
        endLine();
    }
}

CSVLines::~CSVLines() {
    text_.release();
    fieldEnds_.release();
    lineEnds_.release();
}

CSVLines::CSVLines(const CSVLines& other) {
    text_.append(other.text_.data, other.text_.size);
    fieldEnds_.append(other.fieldEnds_.data, other.fieldEnds_.size);
    lineEnds_.append(other.lineEnds_.data, other.lineEnds_.size);
}

// Leaves null blocks in the source, so its destructor frees nothing that now belongs here.
CSVLines::CSVLines(CSVLines&& other) noexcept
    : text_(std::exchange(other.text_, {})),
      fieldEnds_(std::exchange(other.fieldEnds_, {})),
      lineEnds_(std::exchange(other.lineEnds_, {})) {}

// Taking the argument by value serves copy and move alike; the old blocks leave with the parameter
// and are released by its destructor.
CSVLines& CSVLines::operator=(CSVLines other) noexcept {
    std::swap(text_, other.text_);
    std::swap(fieldEnds_, other.fieldEnds_);
    std::swap(lineEnds_, other.lineEnds_);
    return *this;
}

void CSVLines::appendField(std::string_view text) {
    text_.append(text.data(), text.size());
    fieldEnds_.push(text_.size);
}

void CSVLines::endLine() { lineEnds_.push(fieldEnds_.size); }

void CSVLines::discardOpenLine() {
    // Fields a and bc in a finished line and d after it give field ends 1, 3, 4 and line end 2, so
    // the sizes go back to 2 fields and 3 characters. The field count is cut first because the
    // text size is read from the last field kept.
    fieldEnds_.size = lineEnds_.size == 0 ? 0 : std::size_t(lineEnds_.data[lineEnds_.size - 1]);
    text_.size = fieldEnds_.size == 0 ? 0 : std::size_t(fieldEnds_.data[fieldEnds_.size - 1]);
}

bool operator==(const CSVLines::Line& a, const CSVLines::Line& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const CSVLines::Line& line, const std::vector<std::string>& fields) {
    return line.size() == fields.size() && std::equal(line.begin(), line.end(), fields.begin());
}

bool operator==(const CSVLines& a, const CSVLines& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

std::ostream& operator<<(std::ostream& out, const CSVLines::Line& line) {
    out << '{';
    const char* separator = "";
    for (std::string_view field : line) {
        out << separator << '"' << field << '"';
        separator = ", ";
    }
    return out << '}';
}

std::ostream& operator<<(std::ostream& out, const CSVLines& lines) {
    out << '{';
    const char* separator = "";
    for (const CSVLines::Line line : lines) {
        out << separator << line;
        separator = ", ";
    }
    return out << '}';
}
