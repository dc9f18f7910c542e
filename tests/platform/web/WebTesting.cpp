/*
 * Makes solid-colour PNGs and answers "testimage" requests from a map in memory. Tests fill the
 * map by name; a load looks its name up and reports to its client. The map is shared by the whole
 * process, so entries last until they are replaced or cleared.
 */
#include "tests/platform/web/WebTesting.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CGContext.h"

namespace {

std::mutex servedMutex;  // guards served: the protocol loads on a global queue
std::map<std::string, Bytes> served;

}  // namespace

// Colour bytes are scaled to the 0 to 1 range the context takes: 255 becomes 1.0 and 51 becomes
// 0.2. Encoding must succeed, as its result is dereferenced unchecked.
Bytes solidPNG(int width, int height, RGBA8 colour) {
    Bitmap bitmap(width, height);
    CGContext context(bitmap);
    context.setFillColor({colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, colour.a / 255.0});
    context.fillRect(CGRectMake(0, 0, width, height));
    return *bitmap.encodePNG();
}

void TestImageProtocol::serve(const std::string& name, Bytes bytes) {
    std::lock_guard lock(servedMutex);
    served[name] = std::move(bytes);
}

void TestImageProtocol::clear() {
    std::lock_guard lock(servedMutex);
    served.clear();
}

bool TestImageProtocol::canInitWithRequest(const NSURLRequest& request) { return request.URL().scheme() == "testimage"; }

void TestImageProtocol::registerOnce() { NSURLProtocol::registerClass(NSURLProtocol::classOf<TestImageProtocol>("TestImageProtocol")); }

void TestImageProtocol::startLoading() {
    const std::string& text = request().URL().absoluteString();
    const std::string name = text.substr(std::string("testimage://").size());
    Bytes bytes;
    {
        // The bytes are copied and the lock released before the client is called, so a client that
        // serves another picture cannot deadlock.
        std::lock_guard lock(servedMutex);
        if (auto found = served.find(name); found != served.end()) bytes = found->second;
    }
    client().URLProtocolDidReceiveResponse(*this, std::make_shared<NSURLResponse>(request().URL(), std::nullopt, -1, std::nullopt),
                                           NSURLCacheStoragePolicy::NotAllowed);
    // A name nobody served still ends normally, with empty data and not a failure.
    client().URLProtocolDidLoadData(*this, bytes);
    client().URLProtocolDidFinishLoading(*this);
}
