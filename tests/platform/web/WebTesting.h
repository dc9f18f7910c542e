#pragma once

// Shared by the web tests: PNG bytes of a solid picture, and a URL protocol serving pictures
// from memory under the "testimage" scheme (what the report's image schemes do from files).

#include <map>
#include <mutex>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/graphics/Bitmap.h"
#include "platform/net/NSURLProtocol.h"

Bytes solidPNG(int width, int height, RGBA8 colour = {200, 30, 30, 255});

class TestImageProtocol final : public NSURLProtocol {
public:
    using NSURLProtocol::NSURLProtocol;
    // "testimage://NAME" answers the bytes served under NAME, or nothing when none are.
    static void serve(const std::string& name, Bytes bytes);
    static void clear();
    static bool canInitWithRequest(const NSURLRequest& request);
    static NSURLRequest canonicalRequestForRequest(const NSURLRequest& request) { return request; }
    static void registerOnce();
    void startLoading() override;
    void stopLoading() override {}
};
