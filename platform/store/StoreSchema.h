#pragma once

// How a model lies in the store file: one table per entity, named after it, with the rowid
// column "_pk" (INTEGER PRIMARY KEY AUTOINCREMENT, so rowids of deleted records are not
// handed out again) and one column per attribute, named after it; and the table
// "_StoreMetadata" of key and value rows holding the model's name ("ModelName"), version
// ("ModelVersion") and version hash ("ModelHash"). Names the store adds begin with "_", which
// entity and attribute names cannot.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/store/NSManagedObjectModel.h"
#include "platform/store/SQLiteDatabase.h"

class StoreSchema {
public:
    struct Column {
        std::string name;
        std::string type;  // as declared, upper-cased
    };
    // Table name -> its columns, for every table of the file except SQLite's and the store's own.
    using Tables = std::map<std::string, std::vector<Column>>;

    static constexpr const char* rowidColumn = "_pk";
    static constexpr const char* metadataTable = "_StoreMetadata";

    static std::optional<Tables> readTables(SQLiteDatabase& database, NSError* error);
    // The metadata rows; std::nullopt (and `error`) when the file has no metadata table.
    static std::optional<Dictionary> readMetadata(SQLiteDatabase& database, NSError* error);
    static bool writeMetadata(SQLiteDatabase& database, const NSManagedObjectModel& model, NSError* error);

    static std::string createTableStatement(const NSEntityDescription& entity, const std::string& tableName);
    // The metadata table and every entity's table, in the open transaction.
    static bool createAll(SQLiteDatabase& database, const NSManagedObjectModel& model, NSError* error);
    // Every entity has its table with exactly its attribute columns, of the right types.
    static bool matches(const Tables& tables, const NSManagedObjectModel& model);
};
