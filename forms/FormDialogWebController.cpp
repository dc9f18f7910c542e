/*
 * Fetches a JSON document and binds the form's root to it. Loading the view picks the URL, raises
 * the loading overlay and calls reload, whose reply ends in presentResult or presentError; both
 * take the overlay down again.
 */
#include "forms/FormDialogWebController.h"

#include "foundation/MessageHelper.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/net/NSURL.h"
#include "platform/net/NSURLConnection.h"
#include "platform/net/NSURLError.h"

void FormDialogWebController::viewDidLoad() {
    FormDialogController::viewDidLoad();
    // A URL set beforehand wins; the root's object is looked at only when there is none.
    if (!url_ && root() && root()->object().isString()) url_ = root()->object().stringValue();
    if (!url_) return;
    loading(true);
    reload();
}

void FormDialogWebController::reload() {
    if (!url_) return;
    std::optional<NSURL> address = NSURL::URLWithString(*url_);
    // The pending request must not keep a closed form alive, so the callback holds it weakly and
    // drops a reply that comes too late.
    std::weak_ptr<FormDialogWebController> weak = std::static_pointer_cast<FormDialogWebController>(self());
    if (!address) {
        presentError(NSError::withDescription(NSURLErrorDomain, NSURLErrorBadURL, "unsupported URL"));
        return;
    }
    // The reply is delivered on the main queue because the element tree is used only there.
    NSURLConnection::sendAsynchronousRequest(NSURLRequest(*address), DispatchQueue::main(),
                                             [weak](const NSURLResponsePtr&, const Bytes& data, const std::optional<NSError>& error) {
                                                 auto form = weak.lock();
                                                 if (!form) return;
                                                 if (error) form->presentError(*error);
                                                 else form->presentResult(data);
                                             });
}

void FormDialogWebController::presentResult(const Bytes& data) {
    std::string problem;
    // A non-empty problem text marks a failed parse.
    Value document = Value::fromJSON(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), &problem);
    if (problem.empty() && root()) {
        root()->bindToObject(document);
        if (formDialogTableView()) formDialogTableView()->reloadData();
    }
    loading(false);
}

void FormDialogWebController::presentError(const NSError& error) {
    // Binding to an empty dictionary clears out values bound from an earlier document.
    if (root()) root()->bindToObject(Value(Dictionary()));
    if (formDialogTableView()) formDialogTableView()->reloadData();
    MessageHelper::ShowMessage(error.localizedDescription(), true);
    loading(false);
}
