/*
 * Turns the body of a finished HTTP reply into a Value once and reports it, or an error, to the
 * caller's blocks. The completion block runs on the processing queue: it looks for an HTTP error
 * first, then calls responseJSON(), whose parsedJSON() does the work, and only after that can
 * JSONError() tell whether the text was bad. The outcome is then posted to the success or failure
 * queue.
 */
#include "bridge/JSONRequestOperation.h"

#include "bridge/AcceptableContentTypes.h"
#include "platform/foundation/UTF8.h"

namespace {

// One list serves all JSON operations, so a type added through one call counts for them all. It is
// built on first use and never deleted, so it stays usable while the process exits.
AcceptableContentTypes& jsonAcceptance() {
    static auto* shared = new AcceptableContentTypes({"application/json", "text/json", "text/javascript"}, {"json"});
    return *shared;
}

}  // namespace

JSONRequestOperationPtr JSONRequestOperation::JSONRequestOperationWithRequest(NSURLRequest request, RequestSuccess success,
                                                                             RequestFailure failure) {
    auto operation = std::make_shared<JSONRequestOperation>(std::move(request));
    operation->setCompletionBlockWithSuccess(
        [success](const HTTPRequestOperationPtr& op, const Value& JSON) {
            if (success) success(op->request(), op->HTTPResponse(), JSON);
        },
        [failure](const HTTPRequestOperationPtr& op, const NSError& error) {
            auto json = std::static_pointer_cast<JSONRequestOperation>(op);
            // After an HTTP error the completion block has not parsed anything, so responseJSON()
            // may parse the body here while this thread waits for the processing queue. An error
            // reply with the body {"code":7} thus still reaches the caller as JSON.
            if (failure) failure(op->request(), op->HTTPResponse(), error, json->responseJSON());
        });
    return operation;
}

std::optional<std::set<std::string>> JSONRequestOperation::acceptableContentTypes() { return jsonAcceptance().types(); }

void JSONRequestOperation::addAcceptableContentTypes(const std::set<std::string>& types) { jsonAcceptance().add(types); }

bool JSONRequestOperation::canProcessRequest(const NSURLRequest& request) { return jsonAcceptance().canProcessRequest(request); }

std::uint64_t JSONRequestOperation::JSONReadingOptions() const {
    std::uint64_t options = 0;
    // The completion block already runs on this queue, where a plain synchronous call would wait
    // for itself.
    processingQueue()->syncReentrant([&] { options = readingOptions_; });
    return options;
}

void JSONRequestOperation::setJSONReadingOptions(std::uint64_t options) {
    // The captured pointer keeps the operation alive until the block has run. The queue is serial,
    // so a getter called next from the same thread sees the new value; a body already parsed is
    // not read again.
    processingQueue()->async([operation = std::static_pointer_cast<JSONRequestOperation>(self()), options] {
        operation->readingOptions_ = options;
    });
}

void JSONRequestOperation::setJSONElementReader(std::shared_ptr<JSONElementReader> reader) {
    processingQueue()->async([operation = std::static_pointer_cast<JSONRequestOperation>(self()), reader = std::move(reader)] {
        operation->elementReader_ = reader;
    });
}

Value JSONRequestOperation::responseJSON() const {
    Value JSON;
    processingQueue()->syncReentrant([&] { JSON = parsedJSON(); });
    return JSON;
}

Value JSONRequestOperation::parsedJSON() const {
    // Calls made before the operation finishes, or while there is no body, leave JSONParsed_
    // false, so a later call looks again.
    if (JSONParsed_ || !isFinished()) return responseJSON_;
    const auto data = responseData();
    if (!data || data->empty()) return responseJSON_;
    // Set before the outcome is known: a failed parse is final too, and its JSONError_ stays.
    JSONParsed_ = true;
    // UTF-8 is read where it lies; another encoding is converted first.
    std::optional<std::string> converted;
    // Only a view into data or converted, so both must outlive the parse.
    std::optional<std::string_view> text;
    if (responseTextEncoding() == NSUTF8StringEncoding) {
        if (isValidUTF8(*data)) text = std::string_view(reinterpret_cast<const char*>(data->data()), data->size());
    } else if ((converted = responseString())) {
        text = *converted;
    }
    if (!text) {
        // Bytes that are not text in the reply's encoding: an error, never an empty success.
        JSONError_ = NSError("NSCocoaErrorDomain", 3840,
                             Dictionary{{NSLocalizedDescriptionKey,
                                         Value("The data couldn\u2019t be read because it isn\u2019t in the correct format.")},
                                        {NSLocalizedFailureReasonErrorKey,
                                         Value("The reply is not valid " + IANACharSetNameFromNSStringEncoding(responseStringEncoding()) +
                                               " text.")}});
        return responseJSON_;
    }
    // A body of exactly one space counts as empty and gives Nil without an error; two spaces go to
    // the parser.
    if (*text == " ") return responseJSON_;
    NSError parseError;
    Value parsed = elementReader_ ? elementReader_->read(*text, &parseError) : Value::fromJSON(*text, &parseError);
    // A Nil result means the parse failed. With the default options 0, the text 5 parses, but 0 &
    // 4 is 0 and it is neither array nor dictionary, so it becomes an error; with options 4 it is
    // kept.
    if (parsed.isNil()) {
        JSONError_ = parseError;
    } else if (!(readingOptions_ & NSJSONReadingAllowFragments) && !parsed.isArray() && !parsed.isDictionary()) {
        JSONError_ = NSError("NSCocoaErrorDomain", 3840,
                             Dictionary{{NSLocalizedDescriptionKey,
                                         Value("JSON text did not start with array or object and option to allow fragments not set.")}});
    } else {
        responseJSON_ = std::move(parsed);
        // The bytes go only after success; a failed parse leaves them for responseData().
        discardResponseData();
    }
    return responseJSON_;
}

std::optional<NSError> JSONRequestOperation::JSONError() const {
    std::optional<NSError> error;
    processingQueue()->syncReentrant([&] { error = JSONError_; });
    return error;
}

std::optional<NSError> JSONRequestOperation::error() const {
    if (auto parse = JSONError()) return parse;
    return HTTPRequestOperation::error();
}

DispatchQueuePtr JSONRequestOperation::processingQueue() {
    // Never destroyed: completion blocks reach it from the pool while the process exits.
    static const DispatchQueuePtr* queue =
        new DispatchQueuePtr(DispatchQueue::serial("com.stelvane.networking.json-request.processing"));
    return *queue;
}

void JSONRequestOperation::setCompletionBlockWithSuccess(Success success, Failure failure) {
    // The operation stores this block, so a strong pointer in it would be a cycle that keeps the
    // operation alive.
    std::weak_ptr<JSONRequestOperation> weak = std::static_pointer_cast<JSONRequestOperation>(self());
    // The reply goes straight to the queue that parses it.
    setCompletionQueue(processingQueue());
    setCompletionBlock([weak, success = std::move(success), failure = std::move(failure)] {
        auto operation = weak.lock();
        if (!operation) return;
        if (auto error = operation->error()) {
            if (failure) operation->failureQueueOrMain()->async([operation, failure] { failure(operation, *operation->error()); });
            return;
        }
        const Value JSON = operation->responseJSON();
        if (operation->JSONError()) {
            if (failure) operation->failureQueueOrMain()->async([operation, failure] { failure(operation, *operation->error()); });
        } else if (success) {
            operation->successQueueOrMain()->async([operation, success, JSON] { success(operation, JSON); });
        }
    });
}
