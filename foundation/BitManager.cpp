#include "foundation/BitManager.h"

BitManager::BitManager(std::uint32_t capacity) : capacity_(capacity), bits_(capacity, false) {}

BitManagerPtr BitManager::createButtonVector(const std::uint32_t* buttonIds, std::int32_t length) {
    auto set = std::make_shared<BitManager>(buttonCapacity);
    set->setBit(buttonIds, length);
    return set;
}

BitManagerPtr BitManager::createButtonVector(std::span<const std::uint32_t> buttonIds) {
    auto set = std::make_shared<BitManager>(buttonCapacity);
    for (std::uint32_t id : buttonIds) set->setBit(id);
    return set;
}

void BitManager::setBit(std::uint32_t index) {
    if (index < bits_.size()) bits_[index] = true;
}

void BitManager::resetBit(std::uint32_t index) {
    if (index < bits_.size()) bits_[index] = false;
}

void BitManager::setBit(const std::uint32_t* indices, std::int32_t length) { assign(indices, length, true); }

void BitManager::resetBit(const std::uint32_t* indices, std::int32_t length) { assign(indices, length, false); }

void BitManager::assign(const std::uint32_t* indices, std::int32_t length, bool value) {
    if (!indices) return;
    for (std::int32_t i = 0; i < length; ++i) {
        if (indices[i] < bits_.size()) bits_[indices[i]] = value;
    }
}

bool BitManager::getBit(std::uint32_t index) const { return index < bits_.size() && bits_[index]; }
