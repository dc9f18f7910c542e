/*
 * Loads pictures into image views through a shared queue and cache, with a table that maps each
 * view to its latest operation. setImageWithURLRequest() cancels the old operation, tries the
 * cache, and otherwise registers and queues a new one. Its completion blocks consult the table to
 * decide whether the result still concerns the view, then remove their entry. The table has no
 * lock, which is why everything touching it must stay on the main thread.
 */
#include "bridge/UIImageView+NetClient.h"

#include <unordered_map>

namespace {

// Each view's running operation; main thread only.
std::unordered_map<const UIImageView*, ImageRequestOperationPtr>& operations() {
    // Allocated once and never deleted, so the table stays usable while other statics are
    // destroyed at exit.
    static auto* table = new std::unordered_map<const UIImageView*, ImageRequestOperationPtr>();
    return *table;
}

// Compares URLs, not operations: a view reloading the same address accepts a result from either
// operation. forget() compares the pointers instead, so an older operation finishing late cannot
// remove the entry of a newer one.
bool isCurrent(const UIImageView* view, const ImageRequestOperationPtr& operation) {
    const auto found = operations().find(view);
    return found != operations().end() && found->second &&
           found->second->request().URL().absoluteString() == operation->request().URL().absoluteString();
}

// Forgets the view's operation when it is this one (a view gone or reused keeps no stale entry).
void forget(const UIImageView* view, const ImageRequestOperationPtr& operation) {
    const auto found = operations().find(view);
    if (found != operations().end() && found->second == operation) operations().erase(found);
}

}  // namespace

NSOperationQueuePtr af_sharedImageRequestOperationQueue() {
    static const NSOperationQueuePtr queue = NSOperationQueue::create();
    return queue;
}

ImageCache& af_sharedImageCache() {
    static ImageCache* cache = new ImageCache();
    return *cache;
}

ImageRequestOperationPtr af_imageRequestOperation(const UIImageView& view) {
    const auto found = operations().find(&view);
    return found == operations().end() ? nullptr : found->second;
}

// Changes the table only; replacing an entry does not stop the operation it held. Use
// cancelImageRequestOperation() for that.
void af_setImageRequestOperation(UIImageView& view, ImageRequestOperationPtr operation) {
    if (operation) operations()[&view] = std::move(operation);
    else operations().erase(&view);
}

void cancelImageRequestOperation(UIImageView& view) {
    if (auto operation = af_imageRequestOperation(view)) operation->cancel();
    af_setImageRequestOperation(view, nullptr);
}

void setImageWithURL(const UIImageViewPtr& view, const NSURL& url) { setImageWithURL(view, url, nullptr); }

void setImageWithURL(const UIImageViewPtr& view, const NSURL& url, const UIImagePtr& placeholderImage) {
    NSURLRequest request(url);
    request.setValue("image/*", "Accept");
    setImageWithURLRequest(view, request, placeholderImage, nullptr, nullptr);
}

void setImageWithURLRequest(const UIImageViewPtr& view, const NSURLRequest& urlRequest, const UIImagePtr& placeholderImage,
                            ImageRequestOperation::RequestSuccess success, ImageRequestOperation::RequestFailure failure,
                            NSURLRequestCachePolicy cachePolicy) {
    // Comes before the cache lookup so that a slower earlier load cannot overwrite a picture
    // served from the cache.
    cancelImageRequestOperation(*view);
    if (UIImagePtr cached = af_sharedImageCache().cachedImageForRequest(urlRequest, cachePolicy)) {
        view->setImage(cached);
        if (success) success(urlRequest, nullptr, cached);
        af_setImageRequestOperation(*view, nullptr);
        return;
    }
    view->setImage(placeholderImage);
    auto operation = std::make_shared<ImageRequestOperation>(urlRequest);
    // The raw pointer serves purely as a table key and is not dereferenced in the blocks. It lets
    // the entry be removed after the view has died, and weakView tells whether the view still
    // exists.
    const UIImageView* key = view.get();
    std::weak_ptr<UIImageView> weakView = view;
    std::weak_ptr<ImageRequestOperation> weakOperation = operation;
    operation->setCompletionBlockWithSuccess(
        ImageRequestOperation::ImageSuccess([key, weakView, success](const ImageRequestOperationPtr& op, const UIImagePtr& image) {
            if (auto view = weakView.lock(); view && isCurrent(key, op)) {
                if (success) success(op->request(), op->HTTPResponse(), image);
                else if (image) view->setImage(image);
            }
            // Runs after the caller's block. If that block started another load on the view, the
            // entry now holds a different operation and is kept.
            forget(key, op);
            // Outside the check above, so a picture that arrives too late for its view can still
            // serve a later request.
            af_sharedImageCache().cacheImage(image, op->request());
        }),
        [key, weakView, failure](const HTTPRequestOperationPtr& op, const NSError& error) {
            auto image = std::static_pointer_cast<ImageRequestOperation>(op);
            if (auto view = weakView.lock(); view && isCurrent(key, image)) {
                if (failure) failure(op->request(), op->HTTPResponse(), error);
            }
            forget(key, image);
        });
    // Registered before it is queued, so the completion block finds the entry however quickly the
    // operation ends.
    af_setImageRequestOperation(*view, operation);
    af_sharedImageRequestOperationQueue()->addOperation(operation);
}
