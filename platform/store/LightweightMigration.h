#pragma once

// Brings a store file written by an earlier version of the model up to the current one,
// when the change can be inferred: entities added (their tables created), attributes added
// (columns added, empty in existing rows), attributes removed (the table copied without
// them), entities removed (their tables dropped). An attribute whose kind changed cannot be
// inferred: the plan is refused and the file stays as it is.

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/store/NSManagedObjectModel.h"
#include "platform/store/SQLiteDatabase.h"
#include "platform/store/StoreSchema.h"

class LightweightMigration {
public:
    // The steps from the file's tables to the model; std::nullopt and `error` when the change
    // cannot be inferred.
    static std::optional<LightweightMigration> plan(const StoreSchema::Tables& tables, const NSManagedObjectModel& model,
                                                    NSError* error);

    // Runs the steps and writes the new metadata, inside the caller's transaction.
    bool apply(SQLiteDatabase& database, const NSManagedObjectModel& model, NSError* error) const;

private:
    // SQL statements in order.
    std::vector<std::string> statements_;
};
