/*
 * Maps a model onto the tables of a SQLite file and reads such a file back for comparison.
 * createAll makes the metadata table, then one table per entity, then the metadata rows;
 * readTables and readMetadata return what a file holds, and matches compares the tables with a
 * model without touching the database. Nothing here begins a transaction, so a caller that wants
 * createAll to be all or nothing has to hold one open.
 */
#include "platform/store/StoreSchema.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>

namespace {

// The cast matters because std::toupper is undefined for negative values, which a plain char above
// 0x7F can be.
std::string upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::optional<StoreSchema::Tables> StoreSchema::readTables(SQLiteDatabase& database, NSError* error) {
    auto names = database.prepare("SELECT name FROM sqlite_master WHERE type = 'table'", error);
    if (!names) return std::nullopt;
    Tables tables;
    int result;
    while ((result = names.step(error)) == SQLITE_ROW) {
        const std::string name = names.column(0).stringValue();
        // SQLite makes tables of its own, such as sqlite_sequence for AUTOINCREMENT. Keeping them
        // would upset the table count that matches compares.
        if (name.rfind("sqlite_", 0) == 0 || name.rfind("_", 0) == 0) continue;
        // Indexing alone enters the name with an empty column list, which the second loop fills.
        tables[name];
    }
    // The loop ends on a failure as well as at the last row, so only SQLITE_DONE proves the list
    // complete.
    if (result != SQLITE_DONE) return std::nullopt;
    for (auto& [name, columns] : tables) {
        auto info = database.prepare("PRAGMA table_info(" + SQLiteDatabase::quoted(name) + ")", error);
        if (!info) return std::nullopt;
        while ((result = info.step(error)) == SQLITE_ROW) columns.push_back({info.column(1).stringValue(), upper(info.column(2).stringValue())});
        if (result != SQLITE_DONE) return std::nullopt;
    }
    return tables;
}

std::optional<Dictionary> StoreSchema::readMetadata(SQLiteDatabase& database, NSError* error) {
    auto statement = database.prepare(std::string("SELECT key, value FROM ") + SQLiteDatabase::quoted(metadataTable), error);
    if (!statement) return std::nullopt;
    Dictionary metadata;
    int result;
    while ((result = statement.step(error)) == SQLITE_ROW) metadata.set(statement.column(0).stringValue(), statement.column(1));
    if (result != SQLITE_DONE) return std::nullopt;
    return metadata;
}

bool StoreSchema::writeMetadata(SQLiteDatabase& database, const NSManagedObjectModel& model, NSError* error) {
    // The key is the primary key, so writing the metadata again replaces these three rows and
    // leaves rows under other keys alone.
    auto statement = database.prepare(std::string("INSERT OR REPLACE INTO ") + SQLiteDatabase::quoted(metadataTable) +
                                          " (key, value) VALUES (?, ?)",
                                      error);
    if (!statement) return false;
    const std::pair<const char*, Value> rows[] = {
        {"ModelName", Value(model.name())},
        {"ModelVersion", Value(static_cast<long long>(model.versionNumber()))},
        {"ModelHash", Value(model.versionHash())},
    };
    for (const auto& [key, value] : rows) {
        // One statement serves all the rows, and SQLite refuses new bindings on a statement that
        // has been stepped but not reset.
        statement.reset();
        statement.bind(1, Value(key));
        statement.bind(2, value);
        if (statement.step(error) != SQLITE_DONE) return false;
    }
    return true;
}

// The table name is passed separately from the entity, so an entity's columns can also be laid out
// under another name.
std::string StoreSchema::createTableStatement(const NSEntityDescription& entity, const std::string& tableName) {
    std::string sql = "CREATE TABLE " + SQLiteDatabase::quoted(tableName) + " (" + SQLiteDatabase::quoted(rowidColumn) +
                      " INTEGER PRIMARY KEY AUTOINCREMENT";
    for (const auto& attribute : entity.attributes())
        sql += ", " + SQLiteDatabase::quoted(attribute.name()) + " " + attribute.columnType();
    return sql + ")";
}

bool StoreSchema::createAll(SQLiteDatabase& database, const NSManagedObjectModel& model, NSError* error) {
    if (!database.execute(std::string("CREATE TABLE ") + SQLiteDatabase::quoted(metadataTable) +
                              " (key TEXT PRIMARY KEY, value)",
                          error))
        return false;
    for (const auto& entity : model.entities())
        if (!database.execute(createTableStatement(*entity, entity->name()), error)) return false;
    return writeMetadata(database, model, error);
}

bool StoreSchema::matches(const Tables& tables, const NSManagedObjectModel& model) {
    if (tables.size() != model.entities().size()) return false;
    for (const auto& entity : model.entities()) {
        auto found = tables.find(entity->name());
        if (found == tables.end()) return false;
        const auto& columns = found->second;
        // The extra one is the rowid column: an entity with three attributes needs four columns.
        // With the counts equal, looking up each column by name is enough, and column order plays
        // no part.
        if (columns.size() != entity->attributes().size() + 1) return false;
        for (const auto& column : columns) {
            if (column.name == rowidColumn) {
                if (column.type != "INTEGER") return false;
                continue;
            }
            const NSAttributeDescription* attribute = entity->attributeNamed(column.name);
            if (!attribute || column.type != attribute->columnType()) return false;
        }
    }
    return true;
}
