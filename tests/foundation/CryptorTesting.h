#pragma once

// Collects what a streaming cryptor hands its handler, for tests that feed one by hand.

#include <memory>
#include <optional>

#include "foundation/DataCipher.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "tests/support/RunLoopTesting.h"

class CryptorSink {
public:
    struct State {
        Bytes data;
        int calls = 0;
        int callsAfterEnd = 0;
        bool ended = false;
        std::optional<NSError> error;
        DispatchSemaphore done{0};
    };

    DataCipher::Handler handler() const {
        return [state = state_](DataCipher& cryptor, const Bytes& chunk) {
            if (state->ended) ++state->callsAfterEnd;
            ++state->calls;
            state->data.insert(state->data.end(), chunk.begin(), chunk.end());
            if (cryptor.isFinished() && !state->ended) {
                state->ended = true;
                state->error = cryptor.error();
                state->done.signal();
            }
        };
    }

    // Feeds `input` in chunks of `chunk` bytes (0: whole), finishes, and waits for the end.
    // The handler runs on a serial queue of its own so this thread may wait.
    const State& run(const std::shared_ptr<DataCipher>& cryptor, const Bytes& input, std::size_t chunk = 0) {
        cryptor->setResponseQueue(DispatchQueue::serial("test.CryptorSink"));
        if (chunk == 0) chunk = input.size() + 1;
        for (std::size_t offset = 0; offset < input.size(); offset += chunk)
            cryptor->addData(Bytes(input.begin() + std::ptrdiff_t(offset),
                                   input.begin() + std::ptrdiff_t(std::min(input.size(), offset + chunk))));
        cryptor->finish();
        wait();
        return *state_;
    }

    bool wait() { return state_->done.wait(waitCeiling()); }
    const State& state() const { return *state_; }

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};
