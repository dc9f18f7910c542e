#pragma once

// The body portions a connection has handed to its socket and not yet seen written, so that
// it pulls a new portion from the response only while few bytes wait.

#include <cstdint>
#include <deque>

class HTTPWriteQueue {
public:
    void record(std::uint64_t size) {
        sizes_.push_back(size);
        size_ += size;
    }
    // The oldest portion is written.
    void pop() {
        if (sizes_.empty()) return;
        size_ -= sizes_.front();
        sizes_.pop_front();
    }
    void clear() {
        sizes_.clear();
        size_ = 0;
    }
    std::uint64_t size() const { return size_; }

private:
    std::deque<std::uint64_t> sizes_;
    std::uint64_t size_ = 0;
};
