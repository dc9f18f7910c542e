#pragma once

// Loading an image view's picture from a URL: one shared operation queue and one shared
// in-memory cache for the process, one running request per view. A view given a new URL
// cancels its earlier request and ignores any late result of it (which is still cached).
// Main thread only; callbacks arrive on the main queue.

#include <functional>
#include <memory>

#include "bridge/ImageCache.h"
#include "bridge/ImageRequestOperation.h"
#include "platform/dispatch/NSOperationQueue.h"
#include "platform/ui/UIImageView.h"

using UIImageViewPtr = std::shared_ptr<UIImageView>;

void setImageWithURL(const UIImageViewPtr& view, const NSURL& url);
// Accept "image/*"; the placeholder (or no image) shows until the picture arrives.
void setImageWithURL(const UIImageViewPtr& view, const NSURL& url, const UIImagePtr& placeholderImage);
// A cached picture shows at once (and success(request, no response, image) when given).
// Otherwise the placeholder shows and the request runs: on success the caller's block gets the
// picture, or the view shows it when there is no block; on failure the caller's block hears
// the error.
void setImageWithURLRequest(const UIImageViewPtr& view, const NSURLRequest& urlRequest, const UIImagePtr& placeholderImage,
                            ImageRequestOperation::RequestSuccess success, ImageRequestOperation::RequestFailure failure,
                            NSURLRequestCachePolicy cachePolicy = NSURLRequestUseProtocolCachePolicy);
void cancelImageRequestOperation(UIImageView& view);

NSOperationQueuePtr af_sharedImageRequestOperationQueue();
ImageCache& af_sharedImageCache();
ImageRequestOperationPtr af_imageRequestOperation(const UIImageView& view);
void af_setImageRequestOperation(UIImageView& view, ImageRequestOperationPtr operation);
