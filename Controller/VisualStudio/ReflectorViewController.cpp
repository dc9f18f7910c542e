/*
 * Hands each browser level to its data controller and, when a row is opened, builds and pushes the
 * level below it.
 */
#include "Controller/VisualStudio/ReflectorViewController.h"

#include "Controller/VisualStudio/ReflectorDataController.h"
#include "Controller/VisualStudio/VisualStudioScreenFactory.h"
#include "platform/ui/UINavigationController.h"

void ReflectorViewController::initProperties() {
    ListSelectViewController::initProperties();
    // The data controller keeps only a weak reference, so the level that owns it is not kept alive
    // by it.
    if (auto data = std::dynamic_pointer_cast<ReflectorDataController>(dataController()))
        data->setLevel(std::static_pointer_cast<ReflectorViewController>(self()));
}

void ReflectorViewController::openRow(const Value& row) {
    UINavigationController* navigation = navigationController();
    if (!navigation) return;
    // The row travels in a new node, filled first because the next level takes it as parent and
    // the screen is looked up with it.
    ParentPtr node = createParent();
    node->setData(row);
    auto next = std::make_shared<ReflectorViewController>();
    next->setFileInfo(fileInfo_);
    next->setAssemblyId(assemblyId_);
    next->setDelegate(delegate_);
    next->setParent(node);
    next->setScreen(VisualStudioScreenFactory::GetScreen("SCREEN_VISUALSTUDIO_REFLECTOR_ID", node));
    next->setCallingViewController(self());
    navigation->pushViewController(next, true);
}
