#pragma once

// A record of the alerts shown: it keeps the latest ones, in order, for whoever reads them
// (tests, a headless run), and writes a line for each to the error stream.

#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "foundation/MessagePresenter.h"

class MessageRecorder : public MessagePresenter {
public:
    // How many alerts are kept; older ones are dropped (a long run shows many).
    static constexpr std::size_t capacity = 100;

    void present(const MessageAlert& alert) override;

    std::vector<MessageAlert> messages() const;
    void clear();

private:
    // Guards messages_: alerts may come from any thread.
    mutable std::mutex mutex_;
    std::deque<MessageAlert> messages_;
};
