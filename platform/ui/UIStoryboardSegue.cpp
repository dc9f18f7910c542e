/*
 * Carries out a transition by pushing the destination onto a navigation controller, or by
 * presenting it from the source when the kind is not Push or there is none.
 */
#include "platform/ui/UIStoryboardSegue.h"

#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIViewController.h"

UIStoryboardSegue::UIStoryboardSegue(std::string identifier, UIViewControllerPtr source, UIViewControllerPtr destination,
                                     UIStoryboardSegueKind kind)
    : identifier_(std::move(identifier)), source_(std::move(source)), destination_(std::move(destination)), kind_(kind) {}

void UIStoryboardSegue::perform() {
    if (!source_ || !destination_) return;
    UINavigationController* navigation = source_->navigationController();
    // The source may itself be a navigation controller, which then pushes onto its own stack.
    if (!navigation) navigation = dynamic_cast<UINavigationController*>(source_.get());
    if (kind_ == UIStoryboardSegueKind::Push && navigation) {
        navigation->pushViewController(destination_, true);
        return;
    }
    source_->presentViewController(destination_, true);
}
