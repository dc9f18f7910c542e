/*
 * Builds a fresh object model on each call from the descriptions that Bridge and Server supply, so
 * an entity left out of the list is unknown to the store. The template leaves $TYPE open for a
 * value given at fetch time.
 */
#include "foundation/StelvaneModel.h"

#include "foundation/Bridge.h"
#include "foundation/Server.h"

std::shared_ptr<NSManagedObjectModel> StelvaneModel::model() {
    auto model = std::make_shared<NSManagedObjectModel>(
        name, version,
        std::vector<std::shared_ptr<const NSEntityDescription>>{Bridge::entityDescription(), Server::entityDescription()});
    NSFetchRequest ofType("Server");
    ofType.setPredicate(NSPredicate::predicateWithFormat("type == $TYPE"));
    model->setFetchRequestTemplate("ServersOfType", ofType);
    return model;
}
