#pragma once

// A response as a URL cache would keep it: the response, its whole body, what the caller
// attached to it, and where it may be stored.

#include <memory>

#include "platform/foundation/Value.h"
#include "platform/net/NSURLResponse.h"

enum class NSURLCacheStoragePolicy { Allowed, AllowedInMemoryOnly, NotAllowed };

struct NSCachedURLResponse {
    NSURLResponsePtr response;
    std::shared_ptr<const Bytes> data;  // shared, not copied
    Dictionary userInfo;
    NSURLCacheStoragePolicy storagePolicy = NSURLCacheStoragePolicy::Allowed;
};
