#include "platform/dispatch/PendingWork.h"

#include <array>
#include <atomic>
#include <memory>

#include "platform/dispatch/DispatchQueue.h"

namespace {

constexpr std::size_t kindCount = 5;

// Pieces of work out, by kind; taken and given back from any thread.
std::array<std::atomic<int>, kindCount>& counts() {
    static auto* counts = new std::array<std::atomic<int>, kindCount>{};  // lives for the process
    return *counts;
}

std::atomic<int>& countOf(PendingWork::Kind kind) { return counts()[std::size_t(kind)]; }

// -1: as the thread is (the main one counts); 0 or 1: as a scope says.
thread_local int counting = -1;

struct Words {
    const char* one;
    const char* many;
};

// In the order a busy reason names them.
constexpr std::array<std::pair<PendingWork::Kind, Words>, kindCount> wording{{
    {PendingWork::Kind::URLLoad, {"URL load in flight", "URL loads in flight"}},
    {PendingWork::Kind::NetworkThreadBlock, {"block on the network thread", "blocks on the network thread"}},
    {PendingWork::Kind::GlobalQueueBlock, {"block on a global queue", "blocks on global queues"}},
    {PendingWork::Kind::SerialQueueBlock, {"block on a serial queue", "blocks on serial queues"}},
    {PendingWork::Kind::DelayedBlock, {"delayed block", "delayed blocks"}},
}};

}  // namespace

PendingWork::Token::Token(Kind kind) : kind_(kind), held_(true) { countOf(kind).fetch_add(1); }

PendingWork::Token::Token(Token&& other) noexcept : kind_(other.kind_), held_(other.held_) { other.held_ = false; }

PendingWork::Token& PendingWork::Token::operator=(Token&& other) noexcept {
    if (this != &other) {
        release();
        kind_ = other.kind_;
        held_ = other.held_;
        other.held_ = false;
    }
    return *this;
}

void PendingWork::Token::release() {
    if (!held_) return;
    held_ = false;
    countOf(kind_).fetch_sub(1);
}

PendingWork::Scope::Scope(bool counting) : saved_(::counting) { ::counting = counting ? 1 : 0; }

PendingWork::Scope::~Scope() { ::counting = saved_; }

bool PendingWork::isCounting() { return counting < 0 ? DispatchQueue::isMainThread() : counting == 1; }

PendingWork::Token PendingWork::begin(Kind kind) { return isCounting() ? Token(kind) : Token(); }

std::function<void()> PendingWork::counted(Kind kind, std::function<void()> block) {
    if (!isCounting()) return block;
    // Shared, so the block stays copyable; the count ends with the last copy at the latest.
    auto token = std::make_shared<Token>(Token(kind));
    return [token, block = std::move(block)] {
        Scope counting(true);
        // Given back after the block, and after what it posted has been counted in turn.
        struct End {
            Token& token;
            ~End() { token.release(); }
        } end{*token};
        block();
    };
}

std::string PendingWork::description() {
    std::string out;
    for (const auto& [kind, words] : wording) {
        const int n = countOf(kind).load();
        if (n <= 0) continue;
        if (!out.empty()) out += ", ";
        out += std::to_string(n) + " " + (n == 1 ? words.one : words.many);
    }
    return out;
}
