#pragma once

// Coordinated writing: the writer runs while no other coordinated writer works on the same
// paths (a lock per path, taken for all the writer's paths at once, so two coordinators never
// wait on each other in a circle). When the writer returns, queries over the cloud container
// see what it changed. File presenters are not supported: there is nothing to tell.
//
// Safe from any queue; the writer runs on the caller's thread.

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/net/NSURL.h"

class NSFileCoordinator {
public:
    enum WritingOptions : unsigned {
        ForDeleting = 1,
        ForMoving = 2,
        ForMerging = 4,
        ForReplacing = 8,
    };

    void coordinateWritingItemAtURL(const NSURL& url, unsigned options, NSError* error,
                                    const std::function<void(const NSURL& newURL)>& writer);
    void coordinateWritingItemAtURL(const NSURL& url1, unsigned options1, const NSURL& url2, unsigned options2,
                                    NSError* error, const std::function<void(const NSURL& newURL1, const NSURL& newURL2)>& writer);

private:
    static void coordinate(std::vector<std::string> paths, const std::function<void()>& writer);
};
