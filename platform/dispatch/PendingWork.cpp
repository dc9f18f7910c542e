#include "platform/dispatch/PendingWork.h"

#include <array>
#include <memory>
#include <mutex>

#include "platform/dispatch/DispatchQueue.h"

namespace {

constexpr std::size_t kindCount = 5;

// Pieces of work out, by kind. One lock for all kinds: work that hands over to work of another
// kind (a global block posting to a serial queue) takes the next count before it gives back its
// own, and a reader sees both moves or neither. Met by every thread that starts or ends counted
// work and by the main thread reading what is out.
struct Counts {
    std::mutex mutex;  // guards out
    std::array<int, kindCount> out{};
};

Counts& counts() {
    static auto* counts = new Counts;  // lives for the process
    return *counts;
}

void count(PendingWork::Kind kind, int change) {
    Counts& all = counts();
    std::lock_guard lock(all.mutex);
    all.out[std::size_t(kind)] += change;
}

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

PendingWork::Token::Token(Kind kind) : kind_(kind), held_(true) { count(kind, 1); }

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
    count(kind_, -1);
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
    std::array<int, kindCount> out;
    {
        Counts& all = counts();
        std::lock_guard lock(all.mutex);
        out = all.out;
    }
    std::string text;
    for (const auto& [kind, words] : wording) {
        const int n = out[std::size_t(kind)];
        if (n <= 0) continue;
        if (!text.empty()) text += ", ";
        text += std::to_string(n) + " " + (n == 1 ? words.one : words.many);
    }
    return text;
}
