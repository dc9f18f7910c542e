#pragma once

// An HTTP request operation for pictures: accepts the image media types, decodes the body once
// on the image processing queue (TIFF, JPEG, GIF, PNG, ICO/CUR, BMP, upright as the picture's
// orientation says; other bytes give no image) at the operation's scale, and
// hands the image to the main queue. The image and its scale belong to that queue, where the
// completion runs too: an accessor called from elsewhere waits for it, a setter is posted to it.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "bridge/HTTPRequestOperation.h"
#include "bridge/ProcessedResponse.h"
#include "platform/ui/UIImage.h"

class ImageRequestOperation;
using ImageRequestOperationPtr = std::shared_ptr<ImageRequestOperation>;

class ImageRequestOperation : public HTTPRequestOperation {
public:
    using ImageSuccess = std::function<void(const ImageRequestOperationPtr& operation, const UIImagePtr& image)>;
    using ProcessingBlock = std::function<UIImagePtr(const UIImagePtr& image)>;
    using RequestSuccess = std::function<void(const NSURLRequest& request, const NSHTTPURLResponsePtr& response, const UIImagePtr& image)>;
    using RequestFailure = std::function<void(const NSURLRequest& request, const NSHTTPURLResponsePtr& response, const NSError& error)>;

    // Not started. The success block gets only the image.
    static ImageRequestOperationPtr imageRequestOperationWithRequest(NSURLRequest request, std::function<void(const UIImagePtr& image)> success);
    // With a processing block, it runs on the image processing queue before success is called.
    static ImageRequestOperationPtr imageRequestOperationWithRequest(NSURLRequest request, ProcessingBlock imageProcessingBlock,
                                                                     RequestSuccess success, RequestFailure failure);

    explicit ImageRequestOperation(NSURLRequest request);

    static std::optional<std::set<std::string>> acceptableContentTypes();
    static void addAcceptableContentTypes(const std::set<std::string>& types);
    // An image extension in the path ("png", "jpg", ...), or an Accept header naming an image type.
    static bool canProcessRequest(const NSURLRequest& request);

    // Decoded once the operation is finished; nullptr for an empty body or bytes that are not
    // an image.
    UIImagePtr responseImage() const;
    double imageScale() const;
    // A new scale drops the decoded image, so the next read decodes again.
    void setImageScale(double scale);

    // success(operation, image) - the image as an object, Nil when the body is not one - or
    // failure(operation, error).
    void setCompletionBlockWithSuccess(Success success, Failure failure) override;
    void setCompletionBlockWithSuccess(ImageSuccess success, Failure failure);

    static DispatchQueuePtr processingQueue();

protected:
    URLConnectionOperationPtr operationOfSameClass(NSURLRequest request) const override {
        return std::make_shared<ImageRequestOperation>(std::move(request));
    }
    std::optional<std::set<std::string>> classAcceptableContentTypes() const override { return acceptableContentTypes(); }

private:
    ProcessedResponse<UIImagePtr> responseImage_;
    double imageScale_;  // processing queue only
};
