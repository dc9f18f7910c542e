#pragma once

// The in-memory cache of pictures loaded into image views, keyed by the request's absolute
// URL; the oldest entries go when it grows past its limit. Main queue only: image views look it
// up and fill it from their requests' completions, which run there.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/net/NSURLRequest.h"
#include "platform/ui/UIImage.h"

// The platform's cache policies of a request (the URL request of this platform carries none,
// so callers that want a reload say so here).
enum NSURLRequestCachePolicy : std::uint64_t {
    NSURLRequestUseProtocolCachePolicy = 0,
    NSURLRequestReloadIgnoringLocalCacheData = 1,
    NSURLRequestReturnCacheDataElseLoad = 2,
    NSURLRequestReturnCacheDataDontLoad = 3,
    NSURLRequestReloadIgnoringLocalAndRemoteCacheData = 4,
};

class ImageCache {
public:
    static constexpr std::size_t countLimit = 256;

    // nullptr without looking when the policy ignores local data (1 or 4).
    UIImagePtr cachedImageForRequest(const NSURLRequest& request,
                                     NSURLRequestCachePolicy cachePolicy = NSURLRequestUseProtocolCachePolicy) const;
    // Nothing for no image.
    void cacheImage(const UIImagePtr& image, const NSURLRequest& request);
    std::size_t count() const;
    void removeAllObjects();

private:
    std::unordered_map<std::string, UIImagePtr> images_;
    std::deque<std::string> insertionOrder_;
};
