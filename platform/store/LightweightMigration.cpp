/*
 * Compares the tables found in a store file with the model's entities and turns the differences
 * into a list of SQL statements, which is run later as a separate step. Planning only builds text,
 * so a refusal comes before anything in the database has changed. Running the list is left to the
 * caller's transaction, because a table that loses columns is rebuilt in several statements that
 * only make sense together.
 */
#include "platform/store/LightweightMigration.h"

#include <algorithm>

#include "platform/store/NSPersistentStoreCoordinator.h"

std::optional<LightweightMigration> LightweightMigration::plan(const StoreSchema::Tables& tables,
                                                               const NSManagedObjectModel& model, NSError* error) {
    LightweightMigration migration;
    auto refuse = [&](const std::string& why) -> std::optional<LightweightMigration> {
        if (error)
            *error = NSError::withDescription(NSCocoaErrorDomain, NSMigrationMissingMappingModelError,
                                              "Can't find or automatically infer mapping model for migration: " + why);
        return std::nullopt;
    };
    for (const auto& entity : model.entities()) {
        auto found = tables.find(entity->name());
        if (found == tables.end()) {
            migration.statements_.push_back(StoreSchema::createTableStatement(*entity, entity->name()));
            continue;
        }
        bool hasRowid = false;
        bool dropsColumns = false;
        std::vector<std::string> kept;
        for (const auto& column : found->second) {
            if (column.name == StoreSchema::rowidColumn) {
                // The rebuild below copies this column along with the attributes, so rows keep
                // their numbers. A table where it is absent or not INTEGER is refused.
                hasRowid = column.type == "INTEGER";
                continue;
            }
            const NSAttributeDescription* attribute = entity->attributeNamed(column.name);
            if (!attribute) {
                dropsColumns = true;
            } else if (column.type != attribute->columnType()) {
                // Kinds are compared by column type: Integer64 to String, INTEGER to TEXT, is
                // refused, while Integer64 to Boolean passes, both being INTEGER.
                return refuse("the kind of " + entity->name() + "." + column.name + " changed");
            } else {
                kept.push_back(column.name);
            }
        }
        if (!hasRowid) return refuse("the table " + entity->name() + " has no rowid column");
        const std::string table = SQLiteDatabase::quoted(entity->name());
        if (dropsColumns) {
            // SQLite cannot drop a column in place everywhere: copy the kept columns over.
            const std::string copy = entity->name() + "_migrating";
            std::string columns = SQLiteDatabase::quoted(StoreSchema::rowidColumn);
            for (const auto& name : kept) columns += ", " + SQLiteDatabase::quoted(name);
            // A leftover table of this name would stand in the way of the one created next.
            migration.statements_.push_back("DROP TABLE IF EXISTS " + SQLiteDatabase::quoted(copy));
            migration.statements_.push_back(StoreSchema::createTableStatement(*entity, copy));
            // Both lists name the same columns in the same order, so values land where they
            // belong. Attributes new to the model are not in the lists, and this branch needs no
            // ADD COLUMN for them.
            migration.statements_.push_back("INSERT INTO " + SQLiteDatabase::quoted(copy) + " (" + columns + ") SELECT " +
                                            columns + " FROM " + table);
            // The old table can go only after its rows are copied, and must go before the rename,
            // which needs its name free.
            migration.statements_.push_back("DROP TABLE " + table);
            migration.statements_.push_back("ALTER TABLE " + SQLiteDatabase::quoted(copy) + " RENAME TO " + table);
        } else {
            for (const auto& attribute : entity->attributes()) {
                const bool present = std::find(kept.begin(), kept.end(), attribute.name()) != kept.end();
                if (!present)
                    migration.statements_.push_back("ALTER TABLE " + table + " ADD COLUMN " +
                                                    SQLiteDatabase::quoted(attribute.name()) + " " + attribute.columnType());
            }
        }
    }
    for (const auto& [name, columns] : tables)
        if (!model.entityNamed(name)) migration.statements_.push_back("DROP TABLE " + SQLiteDatabase::quoted(name));
    return migration;
}

// Stops at the first statement that fails, with the earlier ones already run, so the caller has to
// roll back. The metadata comes last and is written only once every table step has succeeded.
bool LightweightMigration::apply(SQLiteDatabase& database, const NSManagedObjectModel& model, NSError* error) const {
    for (const auto& statement : statements_)
        if (!database.execute(statement, error)) return false;
    return StoreSchema::writeMetadata(database, model, error);
}
