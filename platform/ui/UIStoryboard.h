#pragma once

// The interface's scenes and segues, the storyboard's role: scene identifiers map to
// factories of view controllers ("MainCollectionViewController", "FileBrowserViewController",
// nib-like scenes such as "ListSelectViewController"), and segue identifiers to the scene
// they lead to, with how they get there. Modules register theirs at start-up; a controller
// performs a segue by identifier (UIViewController::performSegueWithIdentifier). Asking for
// a scene or segue nobody registered raises NSInvalidArgumentException, never nothing.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/UIStoryboardSegue.h"

class UIStoryboard;
using UIStoryboardPtr = std::shared_ptr<UIStoryboard>;

class UIStoryboard : public std::enable_shared_from_this<UIStoryboard> {
public:
    using SceneFactory = std::function<UIViewControllerPtr()>;

    // One storyboard per name, made on first use; the application's is "Main".
    static UIStoryboardPtr storyboardWithName(const std::string& name);
    static UIStoryboardPtr mainStoryboard() { return storyboardWithName("Main"); }

    const std::string& name() const { return name_; }

    // Registering an identifier again replaces its factory.
    void registerScene(const std::string& identifier, SceneFactory factory);
    bool hasScene(const std::string& identifier) const { return scenes_.count(identifier) > 0; }
    // A new controller of the scene, which remembers this storyboard.
    UIViewControllerPtr instantiateViewControllerWithIdentifier(const std::string& identifier);

    // The first screen: a navigation controller whose root is the initial scene
    // ("MainCollectionViewController" unless set otherwise).
    const std::string& initialSceneIdentifier() const { return initialScene_; }
    void setInitialSceneIdentifier(std::string identifier) { initialScene_ = std::move(identifier); }
    UIViewControllerPtr instantiateInitialViewController();

    void registerSegue(const std::string& identifier, const std::string& destinationScene,
                       UIStoryboardSegueKind kind = UIStoryboardSegueKind::Push);
    void registerSegue(const std::string& identifier, SceneFactory destination,
                       UIStoryboardSegueKind kind = UIStoryboardSegueKind::Push);
    bool hasSegue(const std::string& identifier) const { return segues_.count(identifier) > 0; }
    // The segue from the source to a new destination; raises NSInvalidArgumentException
    // ("Receiver (...) has no segue with identifier '...'") for an unknown identifier.
    std::shared_ptr<UIStoryboardSegue> segueWithIdentifier(const std::string& identifier, const UIViewControllerPtr& source);

    // Forgets every scene and segue (tests).
    void removeAll();

    std::string description() const;

private:
    struct Segue {
        std::string scene;
        SceneFactory factory;
        UIStoryboardSegueKind kind;
    };
    explicit UIStoryboard(std::string name) : name_(std::move(name)) {}

    std::string name_;
    std::map<std::string, SceneFactory> scenes_;
    std::map<std::string, Segue> segues_;
    std::string initialScene_ = "MainCollectionViewController";
};
