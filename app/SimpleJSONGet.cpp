/*
 * Fetches a JSON document and turns both an unusable address and a failed request into an empty
 * array. The callback has one case to handle, but cannot tell a failure from an answer that really
 * is empty.
 */
#include "app/SimpleJSONGet.h"

#include "bridge/JSONRequestOperation.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/net/NSURL.h"

void SimpleJSONGet(const std::string& url, std::function<void(const Value&)> datareceived) {
    auto address = NSURL::URLWithString(url);
    if (!address) {
        // Queued, not called directly, so that a bad address is also answered outside this call,
        // as a request would be.
        DispatchQueue::main()->async([datareceived] { datareceived(Value::array()); });
        return;
    }
    NSURLRequest request(*address);
    request.setValue("application/json", "Accept");
    auto operation = JSONRequestOperation::JSONRequestOperationWithRequest(
        std::move(request),
        [datareceived](const NSURLRequest&, const NSHTTPURLResponsePtr&, const Value& JSON) { datareceived(JSON); },
        [datareceived](const NSURLRequest&, const NSHTTPURLResponsePtr&, const NSError&, const Value&) {
            datareceived(Value::array());
        });
    // A started operation keeps itself until its completion has run.
    operation->start();
}
