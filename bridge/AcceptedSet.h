#pragma once

// A class-level set of what an operation class accepts: widened now and then by the program,
// read by every operation judging a reply, on whichever thread it runs. Replaced whole, never
// changed in place, so a reader holds the set it read.

#include <atomic>
#include <memory>
#include <optional>
#include <set>

template <class T>
class AcceptedSet {
public:
    // std::nullopt: everything is accepted until a first widening.
    explicit AcceptedSet(std::optional<std::set<T>> initial)
        : set_(initial ? std::make_shared<const std::set<T>>(std::move(*initial)) : nullptr) {}

    std::optional<std::set<T>> get() const {
        const std::shared_ptr<const std::set<T>> current = set_.load();
        return current ? std::optional<std::set<T>>(*current) : std::nullopt;
    }
    // Adds to the set (to an empty one when everything was accepted).
    void widen(const std::set<T>& more) {
        std::shared_ptr<const std::set<T>> current = set_.load();
        std::shared_ptr<const std::set<T>> widened;
        do {
            auto merged = current ? std::set<T>(*current) : std::set<T>();
            merged.insert(more.begin(), more.end());
            widened = std::make_shared<const std::set<T>>(std::move(merged));
        } while (!set_.compare_exchange_weak(current, widened));
    }

private:
    std::atomic<std::shared_ptr<const std::set<T>>> set_;  // replaced whole: readers on any thread keep what they loaded
};
