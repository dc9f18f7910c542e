/*
 * Keeps a set of bits in one inline word or, for larger sets, in a vector of 64-bit words. Every
 * write ends in the single-index assign and every read in getBit; both check the index first and
 * pick the storage by storedBits_, which stays fixed after construction.
 */
#include "foundation/BitManager.h"

BitManager::BitManager(std::uint32_t capacity) : capacity_(capacity), storedBits_(capacity) {
    // Rounds up to whole words: 64 bits stay inline, 65 take two words.
    if (capacity > inlineBits) spilled_.assign((capacity + 63) / 64, 0);
}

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

void BitManager::setBit(std::uint32_t index) { assign(index, true); }

void BitManager::resetBit(std::uint32_t index) { assign(index, false); }

void BitManager::setBit(const std::uint32_t* indices, std::int32_t length) { assign(indices, length, true); }

void BitManager::resetBit(const std::uint32_t* indices, std::int32_t length) { assign(indices, length, false); }

void BitManager::assign(const std::uint32_t* indices, std::int32_t length, bool value) {
    if (!indices) return;
    // A zero or negative length never enters the loop.
    for (std::int32_t i = 0; i < length; ++i) assign(indices[i], value);
}

void BitManager::assign(std::uint32_t index, bool value) {
    if (index >= storedBits_) return;
    std::uint64_t& word = storedBits_ > inlineBits ? spilled_[index / 64] : inline_;
    // In a set of 100 bits, index 70 is bit 6 of word 1.
    const std::uint64_t mask = std::uint64_t(1) << (index % 64);
    word = value ? word | mask : word & ~mask;
}

bool BitManager::getBit(std::uint32_t index) const {
    if (index >= storedBits_) return false;
    const std::uint64_t word = storedBits_ > inlineBits ? spilled_[index / 64] : inline_;
    return (word >> (index % 64)) & 1;
}
