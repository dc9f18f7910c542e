/*
 * Builds a two-entity model in code and gives tests two ways into one file: through the store's
 * own classes and through plain SQLite. Typically writeWithSQLite lays down or alters a file,
 * openStore adds it to a new coordinator and returns the outcome with a context, and
 * queryWithSQLite checks what ended up on disk. The entity descriptions are function-local
 * statics, made once and shared by the models built from them. The SQLite helpers open and close a
 * connection of their own on each call.
 */
#pragma once

// A small model for the store's tests, files written straight through SQLite (as another
// version of the program would have left them), and a way to open a store over a path.

#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/store/NSEntityDescription.h"
#include "platform/store/NSManagedObjectContext.h"
#include "platform/store/NSManagedObjectModel.h"
#include "platform/store/NSPersistentStoreCoordinator.h"

class Gadget : public NSManagedObject {
public:
    Gadget() : NSManagedObject(entityDescription()) {}

    static std::shared_ptr<const NSEntityDescription> entityDescription() {
        static const auto entity = NSEntityDescription::declare<Gadget>("Gadget")
                                       .attribute("id", NSInteger64AttributeType)
                                       .attribute("name", NSStringAttributeType)
                                       .attribute("kind", NSInteger64AttributeType)
                                       .attribute("active", NSBooleanAttributeType)
                                       .attribute("weight", NSDoubleAttributeType)
                                       .attribute("made", NSDateAttributeType)
                                       .attribute("blob", NSBinaryDataAttributeType)
                                       .build();
        return entity;
    }
    static const PropertyTable& classProperties() { return entityDescription()->propertyTable(); }
};

// Version 2 of the "Workshop" model: Gadget, and Tool with plain records.
inline std::shared_ptr<NSManagedObjectModel> workshopModel() {
    static const auto tool =
        NSEntityDescription::declare("Tool").attribute("label", NSStringAttributeType).attribute("size", NSInteger64AttributeType).build();
    // Each call makes a new model, so a template set on one does not reach the next; only the
    // entity descriptions are shared.
    auto model = std::make_shared<NSManagedObjectModel>(
        "Workshop", 2, std::vector<std::shared_ptr<const NSEntityDescription>>{Gadget::entityDescription(), tool});
    NSFetchRequest ofKind("Gadget");
    // $KIND stays open in the template, to be filled in when the template is used.
    ofKind.setPredicate(NSPredicate::predicateWithFormat("kind == $KIND"));
    model->setFetchRequestTemplate("GadgetsOfKind", ofKind);
    return model;
}

inline Dictionary migrationOptions() {
    return Dictionary{{NSMigratePersistentStoresAutomaticallyOption, Value(true)},
                      {NSInferMappingModelAutomaticallyOption, Value(true)}};
}

struct OpenedStore {
    NSPersistentStoreCoordinatorPtr coordinator;
    NSManagedObjectContextPtr context;
    bool added = false;
    NSError error;
};

// Failure is reported and not thrown: look at added before using the context, which is made and
// attached whether or not the store opened.
inline OpenedStore openStore(const std::string& path, std::shared_ptr<const NSManagedObjectModel> model = workshopModel(),
                             const Dictionary& options = migrationOptions()) {
    OpenedStore opened;
    opened.coordinator = std::make_shared<NSPersistentStoreCoordinator>(std::move(model));
    opened.added = opened.coordinator->addPersistentStore(NSSQLiteStoreType, "", path, options, &opened.error);
    opened.context = std::make_shared<NSManagedObjectContext>();
    opened.context->setPersistentStoreCoordinator(opened.coordinator);
    return opened;
}

// Runs SQL on a file directly, creating it when missing.
inline void writeWithSQLite(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    // The message belongs to SQLite, so it is copied before it is freed; the throw comes last,
    // once the connection is closed. Statements before the failing one may already have taken
    // effect.
    std::string text = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("fixture SQL failed: " + text);
}

// The first column of the first row of a query, as text ("" for none).
inline std::string queryWithSQLite(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    std::string result;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
        // The text belongs to the statement and must be copied before that is finalized. A NULL
        // value comes as a null pointer and gives "", the same as no row or SQL that does not
        // prepare.
        const unsigned char* text = sqlite3_column_text(statement, 0);
        result = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}
