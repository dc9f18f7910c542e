#pragma once

// A record of the alerts shown: it keeps the latest ones, in order, for whoever reads them
// (tests, a headless run), and writes a line for each to the error stream. Main queue only,
// where alerts are presented.

#include <cstddef>
#include <deque>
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
    std::deque<MessageAlert> messages_;
};
