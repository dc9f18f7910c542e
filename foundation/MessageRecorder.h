#pragma once

// The presenter in place while no interface shows alerts: it keeps every alert, in order, for
// whoever reads them (tests, a headless run), and writes a line for each to the error stream.

#include <mutex>
#include <vector>

#include "foundation/MessagePresenter.h"

class MessageRecorder : public MessagePresenter {
public:
    void present(const MessageAlert& alert) override;

    std::vector<MessageAlert> messages() const;
    void clear();

private:
    // Guards messages_: alerts may come from any thread.
    mutable std::mutex mutex_;
    std::vector<MessageAlert> messages_;
};
