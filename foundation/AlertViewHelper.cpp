/*
 * Builds a two-button confirmation, shows it at once and returns it to the caller.
 */
#include "foundation/AlertViewHelper.h"

#include "foundation/LocalizedStrings.h"

UIAlertViewPtr AlertViewHelper::showAlertWithTitle(const std::string& title, const std::string& message,
                                                   std::weak_ptr<UIAlertViewDelegate> delegate, std::int64_t tag) {
    auto alert = UIAlertView::initWithTitle(title, message, std::move(delegate), LocalizedStrings::Cancel(),
                                            {LocalizedStrings::OK()});
    // Set before show, so the delegate finds the tag on any alert it hears from.
    alert->setTag(tag);
    alert->show();
    return alert;
}
