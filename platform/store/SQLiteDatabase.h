#pragma once

// One connection to an SQLite file, and its prepared statements, with errors as NSError
// values. The store's own plumbing: nothing outside platform/store sees SQLite.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"

struct sqlite3;
struct sqlite3_stmt;

// Errors of the SQLite layer: the code is SQLite's extended result code.
inline constexpr const char* NSSQLiteErrorDomain = "NSSQLiteErrorDomain";

class SQLiteStatement {
public:
    SQLiteStatement() = default;
    SQLiteStatement(sqlite3_stmt* statement, sqlite3* database) : statement_(statement), database_(database) {}
    SQLiteStatement(SQLiteStatement&& other) noexcept;
    SQLiteStatement& operator=(SQLiteStatement&& other) noexcept;
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;
    ~SQLiteStatement();

    explicit operator bool() const { return statement_ != nullptr; }

    // Parameters count from 1. Booleans go in as 0 or 1, dates as seconds since 1970,
    // Nil and Null as NULL.
    void bind(int index, const Value& value);
    // SQLITE_ROW, SQLITE_DONE or an error code (then `error` is filled).
    int step(NSError* error = nullptr);
    void reset();

    int columnCount() const;
    // The column as SQLite holds it: integer, double, string, bytes or Nil.
    Value column(int index) const;
    std::int64_t columnInteger(int index) const;
    bool columnIsNull(int index) const;

private:
    sqlite3_stmt* statement_ = nullptr;
    sqlite3* database_ = nullptr;
};

class SQLiteDatabase {
public:
    enum class Access { ReadOnly, ReadWrite };

    // Opens an existing file (no file is ever created here). std::nullopt and `error` filled
    // when it cannot be opened.
    static std::unique_ptr<SQLiteDatabase> open(const std::string& path, Access access, NSError* error);
    ~SQLiteDatabase();
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    // Runs statements that return nothing.
    bool execute(std::string_view sql, NSError* error);
    // An empty statement and `error` filled when the text does not compile.
    SQLiteStatement prepare(std::string_view sql, NSError* error);
    std::int64_t lastInsertRowid() const;
    bool isReadOnly() const;
    // The connection's last error as an NSError.
    NSError lastError() const;

    // A name quoted for SQL ("Server" -> "\"Server\"").
    static std::string quoted(std::string_view name);

    sqlite3* handle() const { return database_; }

private:
    explicit SQLiteDatabase(sqlite3* database) : database_(database) {}
    sqlite3* database_;
};
