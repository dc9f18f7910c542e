/*
 * Keeps a model's records in an SQLite file: it creates, checks, migrates and opens the file, then
 * turns fetches into SELECT statements and a save into one transaction. Opening leads either to
 * createStore or to a read-only inspection, whose findings decide between refusal, migrateStore
 * and a plain open. Each connection that serves fetches must have gone through configure, which
 * registers the SQL function that whereClause writes for contains. Names are quoted into the SQL
 * while predicate constants and record values are bound, so the parameters must stay in the order
 * of their question marks.
 */
#include "platform/store/SQLiteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "platform/store/LightweightMigration.h"
#include "platform/store/NSPersistentStoreCoordinator.h"
#include "platform/store/StoreSchema.h"
#include "platform/store/StringSearch.h"

namespace {

// A function-local static, made on first use and shared by every store in the process. While it is
// empty, save skips the call.
std::function<void(std::size_t)>& saveStepHook() {
    static std::function<void(std::size_t)> hook;
    return hook;
}

// Builds a Cocoa-domain error that carries the file's path. The code of an underlying error goes
// into the info under the SQLite domain's name and its text becomes the failure reason, so a
// caller gets both the general failure and its cause.
NSError storeError(std::int64_t code, const std::string& description, const std::string& path,
                   const NSError* underlying = nullptr) {
    Dictionary info{{NSLocalizedDescriptionKey, Value(description)}, {NSFilePathErrorKey, Value(path)}};
    if (underlying) {
        info.set(NSSQLiteErrorDomain, Value(static_cast<long long>(underlying->code())));
        info.set(NSLocalizedFailureReasonErrorKey, Value(underlying->localizedDescription()));
    }
    return NSError(NSCocoaErrorDomain, code, std::move(info));
}

// Refusals over a model name, version or hash that does not fit share this code and differ only in
// the reason in parentheses.
NSError incompatible(const std::string& path, const std::string& why) {
    return storeError(NSPersistentStoreIncompatibleVersionHashError,
                      "The model used to open the store is incompatible with the one used to create the store (" + why + ")",
                      path);
}

// Used when the inspection in open cannot open or read the file or finds it corrupt; the SQLite
// error goes along as the cause.
NSError damaged(const std::string& path, const NSError* underlying) {
    return storeError(NSFileReadCorruptFileError, NSError::descriptionForCode(NSCocoaErrorDomain, NSFileReadCorruptFileError, path),
                      path, underlying);
}

// contains(text, needle, flags): flags 1 ignores case, 2 diacritics. Only texts match.
void containsFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    // The types are checked first because sqlite3_value_text would turn a number into text, and 17
    // would then contain "7". A NULL column gives 0 as well.
    if (sqlite3_value_type(arguments[0]) != SQLITE_TEXT || sqlite3_value_type(arguments[1]) != SQLITE_TEXT) {
        sqlite3_result_int(context, 0);
        return;
    }
    const int flags = sqlite3_value_int(arguments[2]);
    const TextComparison comparison{(flags & 1) != 0, (flags & 2) != 0};
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const std::string_view haystack(text, std::size_t(sqlite3_value_bytes(arguments[0])));
    // The needle is the same on every row: fold it once per statement.
    if (auto* folded = static_cast<std::u16string*>(sqlite3_get_auxdata(context, 1))) {
        sqlite3_result_int(context, containsFolded(haystack, *folded, comparison) ? 1 : 0);
        return;
    }
    const auto* needleText = reinterpret_cast<const char*>(sqlite3_value_text(arguments[1]));
    // Reached on a statement's first row, and again whenever SQLite has not kept the folded
    // needle.
    std::u16string folded =
        foldForComparison(std::string_view(needleText, std::size_t(sqlite3_value_bytes(arguments[1]))), comparison);
    // The result is computed from the local string before that is moved away. SQLite may delete
    // the cached copy as early as inside sqlite3_set_auxdata, so it must not be read afterwards.
    sqlite3_result_int(context, containsFolded(haystack, folded, comparison) ? 1 : 0);
    sqlite3_set_auxdata(context, 1, new std::u16string(std::move(folded)),
                        [](void* p) { delete static_cast<std::u16string*>(p); });
}

// Both settings and the function belong to the connection, not to the file, so this runs after
// each open that leads to fetching or writing. The DELETE journal mode matters elsewhere: open
// looks for a "-journal" file, and migrateStore copies the main file alone, which in write-ahead
// mode could lack committed data.
bool configure(SQLiteDatabase& database, NSError* error) {
    if (!database.execute("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", error)) return false;
    // The name and the three arguments must match the call that whereClause writes.
    const int result = sqlite3_create_function_v2(database.handle(), "stelvane_contains", 3,
                                                  SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, containsFunction, nullptr,
                                                  nullptr, nullptr);
    if (result != SQLITE_OK) {
        if (error) *error = database.lastError();
        return false;
    }
    return true;
}

// A rename is sure to survive a power loss only once the folder holding the entry is synced. A
// bare file name has no parent path, so "." stands in for it.
bool fsyncDirectory(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The file is made here because SQLiteDatabase::open creates none. SQLite takes a zero-length file
// as an empty database, and the whole schema then goes in as one exclusive transaction.
std::unique_ptr<SQLiteDatabase> createStore(const std::string& path, const NSManagedObjectModel& model, NSError* error) {
    // O_EXCL fails if the file has appeared since open looked for it. The cleanup below can
    // therefore unlink the path knowing that this call made the file. Mode 0600 keeps it private
    // to its owner.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = storeError(NSPersistentStoreOpenError, "The store file could not be created: " + std::string(std::strerror(errno)),
                                path);
        return nullptr;
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    NSError sqliteError;
    auto database = SQLiteDatabase::open(path, SQLiteDatabase::Access::ReadWrite, &sqliteError);
    bool ok = database && configure(*database, &sqliteError) && database->execute("BEGIN EXCLUSIVE", &sqliteError);
    if (ok) {
        ok = StoreSchema::createAll(*database, model, &sqliteError) && database->execute("COMMIT", &sqliteError);
        // A failed COMMIT can leave the transaction open, so it is rolled back like a failed
        // schema. Passing no error keeps the first failure in sqliteError.
        if (!ok) database->execute("ROLLBACK", nullptr);
    }
    if (!ok) {
        // The file is ours and holds nothing yet: take it away again.
        database.reset();
        ::unlink(path.c_str());
        ::unlink((path + "-journal").c_str());
        if (error) *error = storeError(NSPersistentStoreOpenError, "The store file could not be created", path, &sqliteError);
        return nullptr;
    }
    return database;
}

// Migrates a copy of the file and puts it in place of the original once it committed.
bool migrateStore(const std::string& path, const LightweightMigration& migration, const NSManagedObjectModel& model,
                  mode_t mode, NSError* error) {
    // The copy lies beside the original so that the rename stays within one file system, where it
    // replaces the file in a single step.
    const std::string copy = path + ".migrating";
    std::error_code ec;
    // Leftovers of an interrupted attempt have to go first: copy_file refuses an existing target,
    // and SQLite could roll an old journal back into the fresh copy.
    std::filesystem::remove(copy, ec);
    std::filesystem::remove(copy + "-journal", ec);
    if (!std::filesystem::copy_file(path, copy, ec)) {
        if (error) *error = storeError(NSMigrationError, "The store could not be copied for migration: " + ec.message(), path);
        return false;
    }
    ::chmod(copy.c_str(), mode & 07777);
    NSError sqliteError;
    bool ok = false;
    {
        // The connection closes at the end of this block, so the copy is complete and its journal
        // gone before the rename.
        auto database = SQLiteDatabase::open(copy, SQLiteDatabase::Access::ReadWrite, &sqliteError);
        if (database && configure(*database, &sqliteError) && database->execute("BEGIN EXCLUSIVE", &sqliteError)) {
            ok = migration.apply(*database, model, &sqliteError) && database->execute("COMMIT", &sqliteError);
            if (!ok) database->execute("ROLLBACK", nullptr);
        }
    }
    // Up to here the original is untouched, and anyone opening the path finds either the old file
    // or the finished new one. errno is read before another call can change it.
    if (ok && ::rename(copy.c_str(), path.c_str()) != 0) {
        sqliteError = NSError::withDescription(NSPOSIXErrorDomain, errno, std::strerror(errno));
        ok = false;
    }
    if (!ok) {
        std::filesystem::remove(copy, ec);
        std::filesystem::remove(copy + "-journal", ec);
        if (error) *error = storeError(NSMigrationError, "The store could not be migrated", path, &sqliteError);
        return false;
    }
    // The result is not checked, as the migrated file is already in place by now.
    fsyncDirectory(path);
    return true;
}

}  // namespace

void SQLiteStore::setSaveStepHookForTesting(std::function<void(std::size_t)> hook) { saveStepHook() = std::move(hook); }

// Takes over a connection that open has already configured, whether the file is new or existing.
SQLiteStore::SQLiteStore(std::string path, std::shared_ptr<const NSManagedObjectModel> model,
                         std::unique_ptr<SQLiteDatabase> database)
    : path_(std::move(path)), model_(std::move(model)), database_(std::move(database)) {}

// The order of the steps matters. A leftover journal is rolled back first, the inspection then
// judges the restored file, migration follows once the inspecting connection is closed, and the
// lasting connection opens last so that it sees the migrated file. On failure the result is null.
std::unique_ptr<SQLiteStore> SQLiteStore::open(const std::string& path, std::shared_ptr<const NSManagedObjectModel> model,
                                               bool migrate, NSError* error) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        // Only a missing file leads to creating one. After another failure, such as a folder that
        // may not be searched, the file may well exist.
        if (errno != ENOENT) {
            if (error) *error = storeError(NSPersistentStoreOpenError, std::strerror(errno), path);
            return nullptr;
        }
        // The model is read here before it is moved into the store on the return below.
        auto database = createStore(path, *model, error);
        if (!database) return nullptr;
        return std::unique_ptr<SQLiteStore>(new SQLiteStore(path, std::move(model), std::move(database)));
    }
    if (!S_ISREG(status.st_mode)) {
        if (error) *error = storeError(NSPersistentStoreOpenError, "The store path is not a file", path);
        return nullptr;
    }
    // A file without the owner's write bit is opened for reading only, even by root.
    const bool writable = (status.st_mode & S_IWUSR) != 0;

    // A save cut short leaves its journal; the first read rolls it back, which needs write
    // access. That restores the file as it was before the save.
    std::error_code ec;
    if (writable && std::filesystem::exists(path + "-journal", ec)) {
        // Opening alone reads nothing from the file; it is the SELECT that triggers the rollback.
        // Errors are dropped because the inspection opens the file again and reports what is still
        // wrong.
        if (auto recovering = SQLiteDatabase::open(path, SQLiteDatabase::Access::ReadWrite, nullptr))
            recovering->execute("SELECT count(*) FROM sqlite_master", nullptr);
    }

    // Look before touching anything: a file that will not be opened stays byte for byte.
    std::optional<LightweightMigration> migration;
    {
        NSError sqliteError;
        // This connection lives only until the block ends, so it holds no lock and no old file
        // when migrateStore replaces the path.
        auto inspection = SQLiteDatabase::open(path, SQLiteDatabase::Access::ReadOnly, &sqliteError);
        if (!inspection) {
            if (error) *error = damaged(path, &sqliteError);
            return nullptr;
        }
        auto check = inspection->prepare("PRAGMA quick_check", &sqliteError);
        // quick_check answers with the single row "ok" for a sound file and otherwise with rows
        // describing the problems, so the first row decides.
        if (!check || check.step(&sqliteError) != SQLITE_ROW || check.column(0).stringValue() != "ok") {
            // A check that ran and found problems reports them as rows, not as an error: say
            // what SQLite says of a damaged file rather than pass on an empty error.
            if (sqliteError.domain().empty()) {
                sqliteError = NSError::withDescription(NSSQLiteErrorDomain, SQLITE_CORRUPT, sqlite3_errstr(SQLITE_CORRUPT));
            }
            if (error) *error = damaged(path, &sqliteError);
            return nullptr;
        }
        // Finalizes the check, which was stepped only to its first row and would otherwise stay
        // active during the next queries.
        check = SQLiteStatement();
        auto metadata = StoreSchema::readMetadata(*inspection, &sqliteError);
        // The tables are read only if the metadata was, so sqliteError keeps the first failure.
        auto tables = metadata ? StoreSchema::readTables(*inspection, &sqliteError) : std::nullopt;
        if (!metadata || !tables) {
            if (error) *error = damaged(path, &sqliteError);
            return nullptr;
        }
        const Value& version = metadata->get("ModelVersion");
        // A missing or non-integer version is refused together with a foreign name, before any
        // version is compared.
        if (metadata->get("ModelName").stringValue() != model->name() || !version.isInteger()) {
            if (error) *error = incompatible(path, "written by another model");
            return nullptr;
        }
        // With a model at version 3, a file at 4 is refused here, a file at 3 has to match
        // exactly, and a file at 2 goes on to migration.
        if (version.asInteger() > model->versionNumber()) {
            if (error) *error = incompatible(path, "written by a later version of the model");
            return nullptr;
        }
        if (version.asInteger() == model->versionNumber()) {
            // An equal number must mean an equal schema. The hash catches a model edited under the
            // same version, and matches compares the tables really present in the file.
            if (metadata->get("ModelHash").stringValue() != model->versionHash() || !StoreSchema::matches(*tables, *model)) {
                if (error) *error = incompatible(path, "the model changed without a new version");
                return nullptr;
            }
        } else {
            if (!migrate) {
                if (error) *error = incompatible(path, "written by an earlier version of the model, and migration is off");
                return nullptr;
            }
            NSError planError;
            // Planning works on the tables already read and changes nothing. If no plan exists,
            // its own error goes out unwrapped, ahead of the read-only check.
            migration = LightweightMigration::plan(*tables, *model, &planError);
            if (!migration) {
                if (error) *error = planError;
                return nullptr;
            }
            if (!writable) {
                if (error) *error = storeError(NSMigrationError, "The store needs migrating but is read-only", path);
                return nullptr;
            }
        }
    }
    if (migration && !migrateStore(path, *migration, *model, status.st_mode, error)) return nullptr;

    NSError sqliteError;
    // A store opened read-only can still be fetched from, while save refuses to write to it.
    auto database = SQLiteDatabase::open(path, writable ? SQLiteDatabase::Access::ReadWrite : SQLiteDatabase::Access::ReadOnly,
                                         &sqliteError);
    if (!database || !configure(*database, &sqliteError)) {
        if (error) *error = storeError(NSPersistentStoreOpenError, "The store could not be opened", path, &sqliteError);
        return nullptr;
    }
    return std::unique_ptr<SQLiteStore>(new SQLiteStore(path, std::move(model), std::move(database)));
}

// Each name brings its own leading comma, as in , "name", "type", so the list can follow the rowid
// column and may be empty. readAttributeValues relies on this order.
std::string SQLiteStore::columnList(const NSEntityDescription& entity) const {
    std::string columns;
    for (const auto& attribute : entity.attributes()) columns += ", " + SQLiteDatabase::quoted(attribute.name());
    return columns;
}

// Appends the WHERE text to sql and its constants to parameters, at most one of each. No predicate
// means no clause and success. On failure both are left as they were.
bool SQLiteStore::whereClause(const NSEntityDescription& entity, const std::optional<NSPredicate>& predicate,
                              std::string* sql, std::vector<Value>* parameters, NSError* error) const {
    if (!predicate) return true;
    // The name written into the SQL is the attribute's own, so a key that the entity lacks never
    // reaches the statement.
    const NSAttributeDescription* attribute = entity.attributeNamed(predicate->leftKeyPath());
    if (!attribute) {
        if (error)
            *error = NSError::withDescription(NSCocoaErrorDomain, NSObjectStoreGenericError,
                                              "keypath " + predicate->leftKeyPath() + " not found in entity " + entity.name());
        return false;
    }
    // A variable without a value is an error here, whereas evaluateWithObject merely does not
    // match.
    if (!predicate->variableName().empty()) {
        if (error)
            *error = NSError::withDescription(NSCocoaErrorDomain, NSObjectStoreGenericError,
                                              "Variable $" + predicate->variableName() + " was never given a value");
        return false;
    }
    const std::string column = SQLiteDatabase::quoted(attribute->name());
    const Value& constant = predicate->constantValue();
    switch (predicate->predicateOperator()) {
    case NSPredicate::Operator::EqualTo:
        // In SQL a comparison = NULL is never true, so nil needs IS NULL and binds nothing.
        if (constant.isNone()) {
            *sql += " WHERE " + column + " IS NULL";
        } else {
            *sql += " WHERE " + column + " = ?";
            parameters->push_back(constant);
        }
        break;
    // IS NOT treats NULL as an ordinary value. With the constant 7, rows whose column is NULL
    // match too, as <> would not allow, and with nil the bound NULL selects the rows that have a
    // value.
    case NSPredicate::Operator::NotEqualTo:
        *sql += " WHERE " + column + " IS NOT ?";
        parameters->push_back(constant);
        break;
    case NSPredicate::Operator::Contains: {
        // Only a text can be contained, so any other constant selects no rows and adds no
        // parameter.
        if (!constant.isString()) {
            *sql += " WHERE 0";
            break;
        }
        const TextComparison comparison = predicate->comparison();
        // The bits are those containsFunction unpacks: [c] gives 1, [d] gives 2 and [cd] gives 3.
        // They are written as a literal, so they stay the same for every row and the cached needle
        // stays right.
        const int flags = (comparison.caseInsensitive ? 1 : 0) | (comparison.diacriticInsensitive ? 2 : 0);
        *sql += " WHERE stelvane_contains(" + column + ", ?, " + std::to_string(flags) + ")";
        parameters->push_back(constant);
        break;
    }
    }
    return true;
}

// Builds the clause in a local string and appends it only once every key is known, so a failure
// leaves sql unchanged. No descriptors means no ORDER BY.
bool SQLiteStore::orderClause(const NSEntityDescription& entity, const std::vector<NSSortDescriptor>& sortDescriptors,
                              std::string* sql, NSError* error) const {
    std::string order;
    for (const auto& descriptor : sortDescriptors) {
        if (!entity.attributeNamed(descriptor.key())) {
            if (error)
                *error = NSError::withDescription(NSCocoaErrorDomain, NSObjectStoreGenericError,
                                                  "keypath " + descriptor.key() + " not found in entity " + entity.name());
            return false;
        }
        // The first key opens the clause and later ones follow a comma, as in ORDER BY "name" ASC,
        // "type" DESC.
        order += (order.empty() ? " ORDER BY " : ", ") + SQLiteDatabase::quoted(descriptor.key()) +
                 (descriptor.ascending() ? " ASC" : " DESC");
    }
    *sql += order;
    return true;
}

namespace {

// The attributes' values from the statement's columns after the rowid's, each in its
// attribute's kind; a stored value that kind cannot take is kept aside as it is.
void readAttributeValues(const SQLiteStatement& statement, const std::vector<NSAttributeDescription>& attributes, StoreRow& row) {
    row.values.reserve(attributes.size());
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        // Column 0 is the rowid, so attribute i is read from column i + 1.
        Value stored = statement.column(int(i + 1));
        row.values.push_back(attributes[i].fromColumn(stored));
        // A none value from a column that was not NULL means the conversion failed. The index
        // recorded is the attribute's, not the column's.
        if (row.values.back().isNone() && !stored.isNone()) row.unreadable.emplace_back(i, std::move(stored));
    }
}

}  // namespace

// Without withValues only rowids are read and each row's values stay empty. The result is nullopt
// on an error and an empty vector when nothing matches.
std::optional<std::vector<StoreRow>> SQLiteStore::fetchRows(const NSEntityDescription& entity,
                                                            const std::optional<NSPredicate>& predicate,
                                                            const std::vector<NSSortDescriptor>& sortDescriptors,
                                                            std::size_t limit, bool withValues, NSError* error) {
    std::string sql = "SELECT " + SQLiteDatabase::quoted(StoreSchema::rowidColumn) + (withValues ? columnList(entity) : "") +
                      " FROM " + SQLiteDatabase::quoted(entity.name());
    std::vector<Value> parameters;
    if (!whereClause(entity, predicate, &sql, &parameters, error) || !orderClause(entity, sortDescriptors, &sql, error))
        return std::nullopt;
    // A limit of 0 means no limit. LIMIT has to come after WHERE and ORDER BY.
    if (limit) sql += " LIMIT " + std::to_string(limit);
    auto statement = database_->prepare(sql, error);
    if (!statement) return std::nullopt;
    for (std::size_t i = 0; i < parameters.size(); ++i) statement.bind(int(i + 1), parameters[i]);
    std::vector<StoreRow> rows;
    const auto& attributes = entity.attributes();
    int result;
    while ((result = statement.step(error)) == SQLITE_ROW) {
        StoreRow row;
        row.rowid = statement.columnInteger(0);
        if (withValues) {
            readAttributeValues(statement, attributes, row);
        }
        rows.push_back(std::move(row));
    }
    // The loop also ends on an error, and the rows gathered until then are dropped rather than
    // returned as if complete.
    if (result != SQLITE_DONE) return std::nullopt;
    return rows;
}

// The rows come in SQLite's order, not in that of rowids, and a rowid without a record simply
// yields no row. An empty list runs no query.
std::optional<std::vector<StoreRow>> SQLiteStore::rowsWithIdentifiers(const NSEntityDescription& entity,
                                                                      const std::vector<std::int64_t>& rowids,
                                                                      NSError* error) {
    std::vector<StoreRow> rows;
    const auto& attributes = entity.attributes();
    // SQLite limits the parameters of one statement, so long lists are split: 1200 rowids become
    // queries of 500, 500 and 200.
    constexpr std::size_t chunk = 500;
    for (std::size_t start = 0; start < rowids.size(); start += chunk) {
        const std::size_t end = std::min(rowids.size(), start + chunk);
        std::string sql = "SELECT " + SQLiteDatabase::quoted(StoreSchema::rowidColumn) + columnList(entity) + " FROM " +
                          SQLiteDatabase::quoted(entity.name()) + " WHERE " + SQLiteDatabase::quoted(StoreSchema::rowidColumn) +
                          " IN (";
        for (std::size_t i = start; i < end; ++i) sql += i == start ? "?" : ", ?";
        sql += ")";
        auto statement = database_->prepare(sql, error);
        if (!statement) return std::nullopt;
        // Parameters start again at 1 in each chunk, so the rowid at index 500 is bound as number
        // 1 of the second query.
        for (std::size_t i = start; i < end; ++i) statement.bind(int(i - start + 1), Value(static_cast<long long>(rowids[i])));
        int result;
        while ((result = statement.step(error)) == SQLITE_ROW) {
            StoreRow row;
            row.rowid = statement.columnInteger(0);
            readAttributeValues(statement, attributes, row);
            rows.push_back(std::move(row));
        }
        if (result != SQLITE_DONE) return std::nullopt;
    }
    return rows;
}

std::optional<std::size_t> SQLiteStore::countRows(const NSEntityDescription& entity, const std::optional<NSPredicate>& predicate,
                                                  NSError* error) {
    std::string sql = "SELECT COUNT(*) FROM " + SQLiteDatabase::quoted(entity.name());
    std::vector<Value> parameters;
    if (!whereClause(entity, predicate, &sql, &parameters, error)) return std::nullopt;
    auto statement = database_->prepare(sql, error);
    if (!statement) return std::nullopt;
    for (std::size_t i = 0; i < parameters.size(); ++i) statement.bind(int(i + 1), parameters[i]);
    // COUNT(*) yields exactly one row, holding 0 when nothing matches, so getting no row means a
    // failure.
    if (statement.step(error) != SQLITE_ROW) return std::nullopt;
    return std::size_t(statement.columnInteger(0));
}

// The attributes are indices into entity.attributes() and must lie within it. The rowid is not
// selected, since it differs on every row and would leave DISTINCT nothing to merge.
std::optional<Array> SQLiteStore::fetchDictionaries(const NSEntityDescription& entity, const std::optional<NSPredicate>& predicate,
                                                    const std::vector<NSSortDescriptor>& sortDescriptors, std::size_t limit,
                                                    const std::vector<std::size_t>& attributes, bool distinct,
                                                    NSError* error) {
    std::string columns;
    for (std::size_t index : attributes)
        columns += (columns.empty() ? "" : ", ") + SQLiteDatabase::quoted(entity.attributes()[index].name());
    std::string sql = std::string("SELECT ") + (distinct ? "DISTINCT " : "") + columns + " FROM " +
                      SQLiteDatabase::quoted(entity.name());
    std::vector<Value> parameters;
    if (!whereClause(entity, predicate, &sql, &parameters, error) || !orderClause(entity, sortDescriptors, &sql, error))
        return std::nullopt;
    if (limit) sql += " LIMIT " + std::to_string(limit);
    auto statement = database_->prepare(sql, error);
    if (!statement) return std::nullopt;
    for (std::size_t i = 0; i < parameters.size(); ++i) statement.bind(int(i + 1), parameters[i]);
    Array results;
    int result;
    while ((result = statement.step(error)) == SQLITE_ROW) {
        Dictionary row;
        for (std::size_t i = 0; i < attributes.size(); ++i) {
            // Column i holds the i-th requested attribute: with indices {2, 0}, column 0 belongs
            // to attribute 2.
            const NSAttributeDescription& attribute = entity.attributes()[attributes[i]];
            Value value = attribute.fromColumn(statement.column(int(i)));
            // A NULL, or a stored value that the attribute's kind cannot take, leaves its key out
            // of the dictionary.
            if (!value.isNone()) row.set(attribute.name(), std::move(value));
        }
        results.push_back(Value(std::move(row)));
    }
    if (result != SQLITE_DONE) return std::nullopt;
    return results;
}

// Writes inserts, then updates, then deletes in one transaction, so either all of them are kept or
// none. newRowids is set only after the commit, in the order of changes.inserts.
bool SQLiteStore::save(const StoreChanges& changes, std::vector<std::int64_t>* newRowids, NSError* error) {
    NSError sqliteError;
    // Every failure leaves through here. The rollback passes no error, so sqliteError still holds
    // the original cause when the message is built.
    auto fail = [&](bool inTransaction) {
        if (inTransaction) database_->execute("ROLLBACK", nullptr);
        if (error) *error = storeError(NSPersistentStoreSaveError, "The store could not be saved: " + sqliteError.localizedDescription(),
                                       path_, &sqliteError);
        return false;
    };
    // IMMEDIATE takes the write lock at once, so a competing writer makes the save fail here and
    // not after some rows. No transaction has begun in that case, hence fail(false).
    if (!database_->execute("BEGIN IMMEDIATE", &sqliteError)) return fail(false);
    // Without this test a save with no changes would seem to succeed on a read-only store, as no
    // statement would attempt a write.
    if (database_->isReadOnly()) {
        sqliteError = NSError::withDescription(NSSQLiteErrorDomain, SQLITE_READONLY, "attempt to write a readonly database");
        return fail(true);
    }

    std::size_t written = 0;
    // Runs after each written row, with the transaction still open, and passes the number of rows
    // written so far.
    auto stepped = [&] {
        ++written;
        if (saveStepHook()) saveStepHook()(written);
    };
    std::vector<std::int64_t> rowids;
    // One prepared INSERT per entity, reused for all its records.
    std::map<const NSEntityDescription*, SQLiteStatement> inserts;
    for (const auto& insert : changes.inserts) {
        auto& statement = inserts[insert.entity];
        if (!statement) {
            std::string columns, marks;
            for (const auto& attribute : insert.entity->attributes()) {
                columns += (columns.empty() ? "" : ", ") + SQLiteDatabase::quoted(attribute.name());
                marks += marks.empty() ? "?" : ", ?";
            }
            // An entity without attributes has no columns to list, and SQLite accepts no empty
            // list, so it needs the DEFAULT VALUES form.
            const std::string sql = columns.empty() ? "INSERT INTO " + SQLiteDatabase::quoted(insert.entity->name()) + " DEFAULT VALUES"
                                                    : "INSERT INTO " + SQLiteDatabase::quoted(insert.entity->name()) + " (" +
                                                          columns + ") VALUES (" + marks + ")";
            statement = database_->prepare(sql, &sqliteError);
            if (!statement) return fail(true);
        }
        // A reused statement must be reset before it can be bound again. The values follow the
        // order of the entity's attributes.
        statement.reset();
        for (std::size_t i = 0; i < insert.values.size(); ++i) statement.bind(int(i + 1), insert.values[i]);
        if (statement.step(&sqliteError) != SQLITE_DONE) return fail(true);
        // Read straight after the step, since the next insert on this connection replaces it.
        rowids.push_back(database_->lastInsertRowid());
        stepped();
    }
    for (const auto& update : changes.updates) {
        // An update without values would give an empty SET, which does not compile. It is skipped
        // and not counted as a step.
        if (update.values.empty()) continue;
        // The text depends on which attributes changed, so each update is prepared anew. In each
        // pair, first is the attribute's index and second its new value.
        std::string sql = "UPDATE " + SQLiteDatabase::quoted(update.entity->name()) + " SET ";
        for (std::size_t i = 0; i < update.values.size(); ++i)
            sql += (i ? ", " : "") + SQLiteDatabase::quoted(update.entity->attributes()[update.values[i].first].name()) + " = ?";
        sql += " WHERE " + SQLiteDatabase::quoted(StoreSchema::rowidColumn) + " = ?";
        auto statement = database_->prepare(sql, &sqliteError);
        if (!statement) return fail(true);
        for (std::size_t i = 0; i < update.values.size(); ++i) statement.bind(int(i + 1), update.values[i].second);
        // The rowid's question mark comes last: after two changed values it is parameter 3.
        statement.bind(int(update.values.size() + 1), Value(static_cast<long long>(update.rowid)));
        if (statement.step(&sqliteError) != SQLITE_DONE) return fail(true);
        stepped();
    }
    for (const auto& deletion : changes.deletes) {
        auto statement = database_->prepare("DELETE FROM " + SQLiteDatabase::quoted(deletion.entity->name()) + " WHERE " +
                                                SQLiteDatabase::quoted(StoreSchema::rowidColumn) + " = ?",
                                            &sqliteError);
        if (!statement) return fail(true);
        statement.bind(1, Value(static_cast<long long>(deletion.rowid)));
        // A rowid that is not in the table deletes nothing and still ends in SQLITE_DONE, so it is
        // not an error.
        if (statement.step(&sqliteError) != SQLITE_DONE) return fail(true);
        stepped();
    }
    // Finalizes the cached INSERT statements before the transaction is closed.
    inserts.clear();
    if (!database_->execute("COMMIT", &sqliteError)) return fail(true);
    if (newRowids) *newRowids = std::move(rowids);
    return true;
}
