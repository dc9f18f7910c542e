/*
 * Wraps an SQLite connection and its prepared statements in owning objects and turns SQLite's
 * result codes into NSError values. A statement from prepare keeps the connection's pointer for
 * its error texts without owning it. Parameters are bound from 1, step is called until it stops
 * returning rows, and columns are read from 0 between steps. Errors are taken from the connection
 * right after the call that failed, since a later call can replace them.
 */
#include "platform/store/SQLiteDatabase.h"

#include <sqlite3.h>

namespace {

// Without a connection there is no message to ask for, so the text then comes from the code alone.
NSError errorOf(sqlite3* database, int code) {
    const char* text = database ? sqlite3_errmsg(database) : sqlite3_errstr(code);
    return NSError::withDescription(NSSQLiteErrorDomain, code, text ? text : "unknown SQLite error");
}

}  // namespace

SQLiteStatement::SQLiteStatement(SQLiteStatement&& other) noexcept
    : statement_(other.statement_), database_(other.database_) {
    // The emptied source finalizes nothing in its destructor, so the handle keeps a single owner.
    other.statement_ = nullptr;
}

SQLiteStatement& SQLiteStatement::operator=(SQLiteStatement&& other) noexcept {
    if (this != &other) {
        if (statement_) sqlite3_finalize(statement_);
        statement_ = other.statement_;
        database_ = other.database_;
        other.statement_ = nullptr;
    }
    return *this;
}

SQLiteStatement::~SQLiteStatement() {
    if (statement_) sqlite3_finalize(statement_);
}

void SQLiteStatement::bind(int index, const Value& value) {
    switch (value.type()) {
    case Value::Type::Bool: sqlite3_bind_int64(statement_, index, value.asBool() ? 1 : 0); break;
    case Value::Type::Integer: sqlite3_bind_int64(statement_, index, value.asInteger()); break;
    case Value::Type::Unsigned: sqlite3_bind_int64(statement_, index, std::int64_t(value.asUnsigned())); break;
    case Value::Type::Double: sqlite3_bind_double(statement_, index, value.asDouble()); break;
    case Value::Type::Date: sqlite3_bind_double(statement_, index, value.asDate().secondsSince1970); break;
    case Value::Type::String: {
        const std::string& s = value.asString();
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the value may be
        // destroyed before the statement runs. The same holds for blobs below.
        sqlite3_bind_text64(statement_, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    case Value::Type::Bytes: {
        const Bytes& b = value.asBytes();
        sqlite3_bind_blob64(statement_, index, b.data(), b.size(), SQLITE_TRANSIENT);
        break;
    }
    default: sqlite3_bind_null(statement_, index); break;
    }
}

int SQLiteStatement::step(NSError* error) {
    const int result = sqlite3_step(statement_);
    if (result != SQLITE_ROW && result != SQLITE_DONE && error) *error = errorOf(database_, sqlite3_extended_errcode(database_));
    return result;
}

void SQLiteStatement::reset() {
    // sqlite3_reset keeps the bindings, so they are cleared too: a parameter not bound again reads
    // as NULL, not as the last row's value.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

int SQLiteStatement::columnCount() const { return sqlite3_column_count(statement_); }

Value SQLiteStatement::column(int index) const {
    switch (sqlite3_column_type(statement_, index)) {
    case SQLITE_INTEGER: return Value(static_cast<long long>(sqlite3_column_int64(statement_, index)));
    case SQLITE_FLOAT: return Value(sqlite3_column_double(statement_, index));
    case SQLITE_TEXT: {
        // The text is fetched before its byte count, because fetching may convert it and change
        // its length. The count also preserves zero bytes inside the text.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
        return Value(std::string(text, std::size_t(sqlite3_column_bytes(statement_, index))));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, index));
        return Value(Bytes(data, data + sqlite3_column_bytes(statement_, index)));
    }
    default: return Value();
    }
}

std::int64_t SQLiteStatement::columnInteger(int index) const { return sqlite3_column_int64(statement_, index); }

bool SQLiteStatement::columnIsNull(int index) const { return sqlite3_column_type(statement_, index) == SQLITE_NULL; }

std::unique_ptr<SQLiteDatabase> SQLiteDatabase::open(const std::string& path, Access access, NSError* error) {
    sqlite3* database = nullptr;
    // SQLITE_OPEN_NOMUTEX leaves out SQLite's own locking of the connection, so two threads must
    // not use it at the same time.
    const int flags = (access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int result = sqlite3_open_v2(path.c_str(), &database, flags, nullptr);
    if (result != SQLITE_OK) {
        // The message belongs to the connection, so it is read before the close. A failed open can
        // still leave a handle that has to be closed.
        if (error) *error = errorOf(database, result);
        sqlite3_close(database);
        return nullptr;
    }
    sqlite3_extended_result_codes(database, 1);
    // A lock held by another connection is waited for up to 2000 milliseconds before a call fails
    // as busy.
    sqlite3_busy_timeout(database, 2000);
    return std::unique_ptr<SQLiteDatabase>(new SQLiteDatabase(database));
}

// sqlite3_close_v2 puts off the real close until the last statement is finalized, so a statement
// may outlive this object.
SQLiteDatabase::~SQLiteDatabase() { sqlite3_close_v2(database_); }

bool SQLiteDatabase::execute(std::string_view sql, NSError* error) {
    char* message = nullptr;
    // sqlite3_exec needs a terminated string, which a string_view does not promise, hence the
    // copy.
    const int result = sqlite3_exec(database_, std::string(sql).c_str(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (result != SQLITE_OK) {
        if (error) *error = errorOf(database_, sqlite3_extended_errcode(database_));
        return false;
    }
    return true;
}

SQLiteStatement SQLiteDatabase::prepare(std::string_view sql, NSError* error) {
    sqlite3_stmt* statement = nullptr;
    const int result = sqlite3_prepare_v2(database_, sql.data(), int(sql.size()), &statement, nullptr);
    if (result != SQLITE_OK) {
        if (error) *error = errorOf(database_, sqlite3_extended_errcode(database_));
        sqlite3_finalize(statement);
        return {};
    }
    return SQLiteStatement(statement, database_);
}

std::int64_t SQLiteDatabase::lastInsertRowid() const { return sqlite3_last_insert_rowid(database_); }

bool SQLiteDatabase::isReadOnly() const { return sqlite3_db_readonly(database_, "main") == 1; }

NSError SQLiteDatabase::lastError() const { return errorOf(database_, sqlite3_extended_errcode(database_)); }

std::string SQLiteDatabase::quoted(std::string_view name) {
    std::string text = "\"";
    for (char c : name) {
        // A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier
        // early.
        if (c == '"') text += '"';
        text += c;
    }
    return text + "\"";
}
