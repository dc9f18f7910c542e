/*
 * Keeps one table of storyboards for the whole process, and in each storyboard a table of scenes
 * and one of segues. A segue either names a scene, looked up when the segue is made, or carries
 * its own factory. Either way the finished controller is told its storyboard through
 * shared_from_this, so a storyboard has to be owned by a shared_ptr before it makes anything.
 */
#include "platform/ui/UIStoryboard.h"

#include <cstdio>

#include "platform/foundation/NSException.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIViewController.h"

namespace {

// Main thread only, like the controllers they make.
std::map<std::string, UIStoryboardPtr>& storyboards() {
    static std::map<std::string, UIStoryboardPtr> all;
    return all;
}

}  // namespace

UIStoryboardPtr UIStoryboard::storyboardWithName(const std::string& name) {
    auto& all = storyboards();
    auto it = all.find(name);
    if (it != all.end()) return it->second;
    // The constructor is private, which rules out make_shared; taking ownership here is also what
    // makes shared_from_this work later.
    UIStoryboardPtr board(new UIStoryboard(name));
    all.emplace(name, board);
    return board;
}

std::string UIStoryboard::description() const {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "<UIStoryboard: %p>", static_cast<const void*>(this));
    return buffer;
}

void UIStoryboard::registerScene(const std::string& identifier, SceneFactory factory) {
    // An empty factory removes the scene, so the table holds no function that would throw when
    // called.
    if (factory) scenes_[identifier] = std::move(factory);
    else scenes_.erase(identifier);
}

UIViewControllerPtr UIStoryboard::instantiateViewControllerWithIdentifier(const std::string& identifier) {
    auto it = scenes_.find(identifier);
    // An unknown identifier and a factory that returns null both end in the exception below.
    UIViewControllerPtr controller = it == scenes_.end() ? nullptr : it->second();
    if (!controller)
        NSException::raise(NSInvalidArgumentException, "Storyboard (" + description() +
                                                            ") doesn't contain a view controller with identifier '" +
                                                            identifier + "'");
    controller->setStoryboard(shared_from_this());
    return controller;
}

UIViewControllerPtr UIStoryboard::instantiateInitialViewController() {
    UIViewControllerPtr root = instantiateViewControllerWithIdentifier(initialScene_);
    auto navigation = std::make_shared<UINavigationController>(root);
    navigation->setStoryboard(shared_from_this());
    return navigation;
}

void UIStoryboard::registerSegue(const std::string& identifier, const std::string& destinationScene, UIStoryboardSegueKind kind) {
    // The scene name is not checked here, so the scene may be registered later; if it is still
    // unknown when the segue is made, that raises.
    segues_[identifier] = Segue{destinationScene, nullptr, kind};
}

void UIStoryboard::registerSegue(const std::string& identifier, SceneFactory destination, UIStoryboardSegueKind kind) {
    segues_[identifier] = Segue{"", std::move(destination), kind};
}

std::shared_ptr<UIStoryboardSegue> UIStoryboard::segueWithIdentifier(const std::string& identifier,
                                                                     const UIViewControllerPtr& source) {
    auto it = segues_.find(identifier);
    if (it == segues_.end())
        NSException::raise(NSInvalidArgumentException, "Receiver (" + (source ? source->description() : std::string("nil")) +
                                                            ") has no segue with identifier '" + identifier + "'");
    const Segue& segue = it->second;
    UIViewControllerPtr destination;
    if (segue.factory) {
        destination = segue.factory();
        if (!destination)
            NSException::raise(NSInvalidArgumentException, "The segue '" + identifier + "' made no destination view controller");
        // This controller did not come through the scene table, so it has to be given its
        // storyboard here.
        destination->setStoryboard(shared_from_this());
    } else {
        destination = instantiateViewControllerWithIdentifier(segue.scene);
    }
    return std::make_shared<UIStoryboardSegue>(identifier, source, destination, segue.kind);
}

void UIStoryboard::removeAll() {
    scenes_.clear();
    segues_.clear();
    // The storyboard stays in the shared table, so pointers to it remain good.
    initialScene_ = "MainCollectionViewController";
}
