/*
 * Adds picture decoding to the HTTP operation. The completion is moved to one serial processing
 * queue shared by the image operations, where error() is checked and the body decoded, and the
 * finished image then hops to the success queue. Both factory functions and the generic completion
 * setter end in the ImageSuccess overload.
 */
#include "bridge/ImageRequestOperation.h"

#include "bridge/AcceptableContentTypes.h"
#include "platform/ui/UIScreen.h"

namespace {

// One list for all image operations, so an added type applies to existing ones too. The first
// group holds media types, the second path extensions.
AcceptableContentTypes& imageAcceptance() {
    static AcceptableContentTypes* shared = new AcceptableContentTypes(
        {"image/tiff", "image/jpeg", "image/gif", "image/png", "image/ico", "image/x-icon", "image/bmp", "image/x-bmp", "image/x-xbitmap",
         "image/x-win-bitmap"},
        {"tif", "tiff", "jpg", "jpeg", "gif", "png", "ico", "bmp", "cur"});
    return *shared;
}

}  // namespace

// The scale is written directly here, without the processing queue, because no other thread can
// reach the operation yet.
ImageRequestOperation::ImageRequestOperation(NSURLRequest request)
    : HTTPRequestOperation(std::move(request)), imageScale_(UIScreen::mainScreen().scale()) {}

ImageRequestOperationPtr ImageRequestOperation::imageRequestOperationWithRequest(NSURLRequest request,
                                                                                 std::function<void(const UIImagePtr& image)> success) {
    return imageRequestOperationWithRequest(
        std::move(request), nullptr,
        [success](const NSURLRequest&, const NSHTTPURLResponsePtr&, const UIImagePtr& image) {
            if (success) success(image);
        },
        nullptr);
}

ImageRequestOperationPtr ImageRequestOperation::imageRequestOperationWithRequest(NSURLRequest request, ProcessingBlock imageProcessingBlock,
                                                                                 RequestSuccess success, RequestFailure failure) {
    auto operation = std::make_shared<ImageRequestOperation>(std::move(request));
    operation->setCompletionBlockWithSuccess(
        ImageSuccess([imageProcessingBlock, success](const ImageRequestOperationPtr& op, const UIImagePtr& image) {
            // Without a success block the processing block is not run either, as its result would
            // go nowhere.
            if (!success) return;
            if (!imageProcessingBlock) {
                success(op->request(), op->HTTPResponse(), image);
                return;
            }
            // This code already runs on the success queue, so processing takes two more hops: to
            // the processing queue for the block, then back with the result. Both closures hold op
            // strongly, so its request and response stay available. The block can be handed a null
            // image when the body is not a picture.
            processingQueue()->async([op, image, imageProcessingBlock, success] {
                UIImagePtr processed = imageProcessingBlock(image);
                op->successQueueOrMain()->async([op, processed, success] { success(op->request(), op->HTTPResponse(), processed); });
            });
        }),
        [failure](const HTTPRequestOperationPtr& op, const NSError& error) {
            if (failure) failure(op->request(), op->HTTPResponse(), error);
        });
    return operation;
}

std::optional<std::set<std::string>> ImageRequestOperation::acceptableContentTypes() { return imageAcceptance().types(); }

void ImageRequestOperation::addAcceptableContentTypes(const std::set<std::string>& types) { imageAcceptance().add(types); }

bool ImageRequestOperation::canProcessRequest(const NSURLRequest& request) { return imageAcceptance().canProcessRequest(request); }

UIImagePtr ImageRequestOperation::responseImage() const {
    return responseImage_.read(processingQueue(), *this, [this](const Bytes& body) { return UIImage::imageWithData(body, imageScale_); });
}

double ImageRequestOperation::imageScale() const {
    double scale = 0;
    // Changes posted earlier by setImageScale run first on the serial queue, so a caller on
    // another queue reads its own last write, at the price of waiting for any decoding ahead of
    // it.
    processingQueue()->syncReentrant([&] { scale = imageScale_; });
    return scale;
}

void ImageRequestOperation::setImageScale(double scale) {
    // The posted block owns the operation, so it survives until the change is made. The comparison
    // sits inside because imageScale_ may be read just on this queue; setting an equal scale keeps
    // the decoded image.
    processingQueue()->async([operation = std::static_pointer_cast<ImageRequestOperation>(self()), scale] {
        if (scale == operation->imageScale_) return;
        operation->imageScale_ = scale;
        operation->responseImage_.forget();
    });
}

DispatchQueuePtr ImageRequestOperation::processingQueue() {
    // Never destroyed: completions and accessors reach it from the pool while the process exits.
    static const DispatchQueuePtr* queue = new DispatchQueuePtr(DispatchQueue::serial("com.stelvane.networking.image-request.processing"));
    return *queue;
}

void ImageRequestOperation::setCompletionBlockWithSuccess(Success success, Failure failure) {
    // Naming the type ImageSuccess selects the other overload; passing a Success would make this
    // method call itself.
    setCompletionBlockWithSuccess(
        ImageSuccess([success](const ImageRequestOperationPtr& op, const UIImagePtr& image) {
            if (success) success(op, image ? Value(image) : Value());
        }),
        std::move(failure));
}

void ImageRequestOperation::setCompletionBlockWithSuccess(ImageSuccess success, Failure failure) {
    std::weak_ptr<ImageRequestOperation> weak = std::static_pointer_cast<ImageRequestOperation>(self());
    // The reply goes straight to the queue that decodes it.
    setCompletionQueue(processingQueue());
    setCompletionBlock([weak, success = std::move(success), failure = std::move(failure)] {
        auto operation = weak.lock();
        if (!operation) return;
        // The error is fetched once and captured, so the failure callback gets the same one that
        // chose this branch.
        if (auto error = operation->error()) {
            if (failure) operation->failureQueueOrMain()->async([operation, failure, error] { failure(operation, *error); });
            return;
        }
        if (!success) return;
        // Decoding happens here, before the hop, so the success queue does not wait for it. A null
        // image still counts as success.
        UIImagePtr image = operation->responseImage();
        operation->successQueueOrMain()->async([operation, success, image] { success(operation, image); });
    });
}
