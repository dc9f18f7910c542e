#pragma once

// The records read from CSV text: lines of fields. The fields' texts lie end to end in one
// buffer and their ends in another, so that a file of millions of fields costs a few large
// blocks rather than one allocation per field and per line. A line reads as a range of
// string_views, valid while the lines live and are not added to.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

class CSVLines {
public:
    class Line {
    public:
        class iterator {
        public:
            using iterator_category = std::random_access_iterator_tag;
            using value_type = std::string_view;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = std::string_view;

            iterator() = default;
            std::string_view operator*() const { return lines_->field(index_); }
            std::string_view operator[](difference_type n) const { return lines_->field(index_ + std::size_t(n)); }
            iterator& operator++() { return ++index_, *this; }
            iterator operator++(int) { return iterator(lines_, index_++); }
            iterator& operator--() { return --index_, *this; }
            iterator operator--(int) { return iterator(lines_, index_--); }
            iterator& operator+=(difference_type n) { return index_ += std::size_t(n), *this; }
            iterator& operator-=(difference_type n) { return index_ -= std::size_t(n), *this; }
            friend iterator operator+(iterator i, difference_type n) { return i += n; }
            friend iterator operator+(difference_type n, iterator i) { return i += n; }
            friend iterator operator-(iterator i, difference_type n) { return i -= n; }
            friend difference_type operator-(const iterator& a, const iterator& b) {
                return difference_type(a.index_) - difference_type(b.index_);
            }
            friend bool operator==(const iterator& a, const iterator& b) { return a.index_ == b.index_; }
            friend auto operator<=>(const iterator& a, const iterator& b) { return a.index_ <=> b.index_; }

        private:
            friend class Line;
            iterator(const CSVLines* lines, std::size_t index) : lines_(lines), index_(index) {}
            const CSVLines* lines_ = nullptr;
            std::size_t index_ = 0;
        };

        std::size_t size() const { return end_ - begin_; }
        bool empty() const { return begin_ == end_; }
        std::string_view operator[](std::size_t index) const { return lines_->field(begin_ + index); }
        iterator begin() const { return iterator(lines_, begin_); }
        iterator end() const { return iterator(lines_, end_); }
        // The fields as strings of their own.
        std::vector<std::string> strings() const { return {begin(), end()}; }

        friend bool operator==(const Line& a, const Line& b);
        friend bool operator==(const Line& line, const std::vector<std::string>& fields);

    private:
        friend class CSVLines;
        Line(const CSVLines* lines, std::size_t begin, std::size_t end) : lines_(lines), begin_(begin), end_(end) {}
        const CSVLines* lines_;
        std::size_t begin_, end_;  // field indexes
    };

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Line;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Line;

        iterator() = default;
        Line operator*() const { return (*lines_)[index_]; }
        iterator& operator++() { return ++index_, *this; }
        iterator operator++(int) { return iterator(lines_, index_++); }
        friend bool operator==(const iterator& a, const iterator& b) { return a.index_ == b.index_; }

    private:
        friend class CSVLines;
        iterator(const CSVLines* lines, std::size_t index) : lines_(lines), index_(index) {}
        const CSVLines* lines_ = nullptr;
        std::size_t index_ = 0;
    };

    CSVLines() = default;
    // Lines of fields, in order.
    CSVLines(std::initializer_list<std::initializer_list<std::string_view>> lines);
    ~CSVLines();
    CSVLines(const CSVLines& other);
    CSVLines(CSVLines&& other) noexcept;
    CSVLines& operator=(CSVLines other) noexcept;

    // The number of finished lines.
    std::size_t size() const { return lineEnds_.size; }
    bool empty() const { return lineEnds_.size == 0; }
    Line operator[](std::size_t index) const {
        return Line(this, index == 0 ? 0 : std::size_t(lineEnds_.data[index - 1]), std::size_t(lineEnds_.data[index]));
    }
    Line back() const { return (*this)[lineEnds_.size - 1]; }
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, lineEnds_.size); }

    // Adds a field to the open line.
    void appendField(std::string_view text);
    // Finishes the open line (with no fields when none was added).
    void endLine();
    // Forgets the fields added since the last finished line.
    void discardOpenLine();

    friend bool operator==(const CSVLines& a, const CSVLines& b);
    friend std::ostream& operator<<(std::ostream& out, const CSVLines& lines);
    friend std::ostream& operator<<(std::ostream& out, const Line& line);

private:
    // A growing block of plain values. A large one is mapped memory of its own, which grows
    // in place or is moved by remapping, never copied, and is backed by large pages where the
    // system allows, so that filling it costs few page faults.
    template <class T>
    struct Block {
        T* data = nullptr;
        std::size_t size = 0;
        std::size_t capacity = 0;
        bool mapped = false;
        void append(const T* values, std::size_t count);
        void push(T value) {
            if (size == capacity) grow(size + 1);
            data[size++] = value;
        }
        void grow(std::size_t needed);
        void release();
    };

    std::string_view field(std::size_t index) const {
        const std::uint64_t start = index == 0 ? 0 : fieldEnds_.data[index - 1];
        return std::string_view(text_.data + start, std::size_t(fieldEnds_.data[index] - start));
    }

    Block<char> text_;
    // Where each field's text ends in text_.
    Block<std::uint64_t> fieldEnds_;
    // How many fields the lines hold up to the end of each line.
    Block<std::uint64_t> lineEnds_;
};
