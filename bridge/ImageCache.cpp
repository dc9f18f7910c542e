/*
 * Maps a request's URL string to its picture and evicts by first insertion; the map and the deque
 * must hold the same keys.
 */
#include "bridge/ImageCache.h"

#include <algorithm>

UIImagePtr ImageCache::cachedImageForRequest(const NSURLRequest& request, NSURLRequestCachePolicy cachePolicy) const {
    if (cachePolicy == NSURLRequestReloadIgnoringLocalCacheData || cachePolicy == NSURLRequestReloadIgnoringLocalAndRemoteCacheData)
        return nullptr;
    const auto found = images_.find(request.URL().absoluteString());
    return found == images_.end() ? nullptr : found->second;
}

void ImageCache::cacheImage(const UIImagePtr& image, const NSURLRequest& request) {
    if (!image) return;
    const std::string& key = request.URL().absoluteString();
    // Replacing a picture keeps its old place, since second is false and the key is not queued
    // twice. A 257th key evicts the first.
    if (images_.insert_or_assign(key, image).second) insertionOrder_.push_back(key);
    while (images_.size() > countLimit && !insertionOrder_.empty()) {
        images_.erase(insertionOrder_.front());
        insertionOrder_.pop_front();
    }
}

std::size_t ImageCache::count() const {
    return images_.size();
}

void ImageCache::removeAllObjects() {
    images_.clear();
    insertionOrder_.clear();
}
