#pragma once

// What a response operation makes of its body (a picture, a property list): made once, on the
// operation class's processing queue, the first time it is read after the operation finished
// with a body; read through that queue from any thread (the queue itself reads in place).

#include <functional>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/net/URLLoadingOperation.h"

template <typename T>
class ProcessedResponse {
public:
    using Make = std::function<T(const Bytes& body)>;

    // The product, made by `make` when there is none yet; the default T while the operation
    // runs or when the body is empty.
    T read(const DispatchQueuePtr& queue, const URLLoadingOperation& operation, const Make& make) const {
        T product{};
        queue->syncReentrant([&] {
            if (!made_ && operation.isFinished()) {
                const auto body = operation.responseData();
                if (body && !body->empty()) {
                    made_ = true;
                    product_ = make(*body);
                }
            }
            product = product_;
        });
        return product;
    }

    // On the processing queue: the next read makes the product again.
    void forget() {
        made_ = false;
        product_ = T{};
    }

private:
    // Processing queue only.
    mutable bool made_ = false;
    mutable T product_{};
};
