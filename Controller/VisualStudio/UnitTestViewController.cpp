/*
 * Ties each unit-test list to its data controller and opens further lists on the same navigation
 * stack, handing the test assembly on.
 */
#include "Controller/VisualStudio/UnitTestViewController.h"

#include "Controller/VisualStudio/UnitTestDataController.h"
#include "Controller/VisualStudio/VisualStudioScreenFactory.h"
#include "platform/ui/UINavigationController.h"

void UnitTestViewController::initProperties() {
    ListSelectViewController::initProperties();
    // The cast leaves a data controller of another class, or none, without a list.
    if (auto data = std::dynamic_pointer_cast<UnitTestDataController>(dataController()))
        data->setList(std::static_pointer_cast<UnitTestViewController>(self()));
}

void UnitTestViewController::pushList(const ParentPtr& node, const std::string& screenId) {
    UINavigationController* navigation = navigationController();
    if (!navigation) return;
    auto next = std::make_shared<UnitTestViewController>();
    // Assembly, node and screen are all set before the push, so the list has them when it appears.
    next->setTestContainer(testContainer_);
    next->setParent(node);
    next->setScreen(VisualStudioScreenFactory::GetScreen(screenId, node));
    next->setCallingViewController(self());
    navigation->pushViewController(next, true);
}
