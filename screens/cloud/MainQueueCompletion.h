#pragma once

// The cloud store's completions and delegate calls reach their callers on the main queue.

#include <functional>

#include "platform/dispatch/DispatchQueue.h"

inline void onMain(std::function<void()> block) { DispatchQueue::main()->async(std::move(block)); }
