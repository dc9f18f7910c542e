// Opening store files written by other versions of the model: migrated when the change can
// be inferred, otherwise refused with the file left exactly as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/platform/store/StoreFixtures.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// A file of version 1 of the Workshop model: Gadget had no "blob" yet, Tool still had a
// "colour", and there was a Bench entity.
const char* const kVersion1 = R"sql(
CREATE TABLE "_StoreMetadata" (key TEXT PRIMARY KEY, value);
INSERT INTO "_StoreMetadata" VALUES ('ModelName', 'Workshop'), ('ModelVersion', 1), ('ModelHash', 'version-1');
CREATE TABLE "Gadget" ("_pk" INTEGER PRIMARY KEY AUTOINCREMENT, "id" INTEGER, "name" TEXT, "kind" INTEGER,
                       "active" INTEGER, "weight" REAL, "made" REAL);
INSERT INTO "Gadget" ("_pk", "id", "name", "kind", "active", "weight", "made")
  VALUES (5, 1, 'first', 1, 1, 1.5, 0), (9, 2, 'second', 2, 0, NULL, NULL), (12, 3, 'Sérver', 3, NULL, NULL, NULL);
CREATE TABLE "Tool" ("_pk" INTEGER PRIMARY KEY AUTOINCREMENT, "label" TEXT, "size" INTEGER, "colour" TEXT);
INSERT INTO "Tool" ("_pk", "label", "size", "colour") VALUES (3, 'hammer', 3, 'red');
CREATE TABLE "Bench" ("_pk" INTEGER PRIMARY KEY AUTOINCREMENT, "legs" INTEGER);
)sql";

// Reads in binary mode, so the string holds the bytes exactly, zeros and line ends included. A
// file that cannot be opened gives an empty string, not an error.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A store whose pages after the first were overwritten: its header and table list still
// read, its tables do not.
std::string withLaterPagesOverwritten(const std::string& path, const std::string& sql) {
    writeWithSQLite(path, sql);
    std::string bytes = contents(path);
    // Page 1 is bytes 0 to 4095 and holds SQLite's file header and the root of the table list, so
    // the overwriting starts at byte 4096. A file of 20480 bytes keeps its first page and loses
    // the other four.
    const std::size_t pageSize = 4096;
    for (std::size_t at = pageSize; at < bytes.size(); ++at) bytes[at] = char(0x5a);
    std::filesystem::remove(path);
    return bytes;
}

class MigrationTest : public testing::Test {
protected:
    std::string path() const { return folder_.string() + "/Workshop.sqlite"; }
    // Fetches plain dictionaries, so that whole tables compare with literal values. A failed fetch
    // is recorded with its error and yields an empty array, which lets the test run on to its
    // remaining checks.
    Array fetch(NSManagedObjectContext& context, const char* entity) {
        NSFetchRequest request(entity);
        request.setResultType(NSFetchRequestResultType::Dictionary);
        NSError error;
        auto rows = context.executeFetchRequest(request, &error);
        EXPECT_TRUE(rows) << error.description();
        return rows.value_or(Array());
    }
    TemporaryDirectory folder_;
};

TEST_F(MigrationTest, EarlierVersionOpensWithColumnsAddedAndEveryRowIntact) {
    writeWithSQLite(path(), kVersion1);
    auto opened = openStore(path());
    ASSERT_TRUE(opened.added) << opened.error.description();

    // NULL columns leave no key in the dictionary: the second Gadget has neither weight nor made,
    // and none of the three shows a blob, since the added column starts as NULL. The integers 1
    // and 0 in active come back as true and false, and 0 in made as a date.
    EXPECT_EQ(Value(fetch(*opened.context, "Gadget")),
              Value::array({Value::dictionary({{"id", 1}, {"name", "first"}, {"kind", 1}, {"active", true}, {"weight", 1.5},
                                               {"made", Date{0}}}),
                            Value::dictionary({{"id", 2}, {"name", "second"}, {"kind", 2}, {"active", false}}),
                            Value::dictionary({{"id", 3}, {"name", "Sérver"}, {"kind", 3}})}));
    EXPECT_EQ(Value(fetch(*opened.context, "Tool")), Value::array({Value::dictionary({{"label", "hammer"}, {"size", 3}})}));
    // Rowids are the records' identity: they survive the copy of a table.
    EXPECT_EQ(queryWithSQLite(path(), "SELECT group_concat(_pk) FROM Gadget"), "5,9,12");
    EXPECT_EQ(queryWithSQLite(path(), "SELECT _pk FROM Tool"), "3");
    EXPECT_EQ(queryWithSQLite(path(), "SELECT count(*) FROM sqlite_master WHERE name = 'Bench'"), "0");
    EXPECT_EQ(queryWithSQLite(path(), "SELECT value FROM _StoreMetadata WHERE key = 'ModelVersion'"), "2");
    EXPECT_EQ(queryWithSQLite(path(), "PRAGMA integrity_check"), "ok");
    EXPECT_FALSE(std::filesystem::exists(path() + ".migrating"));

    // The new column takes values, and new rows do not reuse old identities.
    auto gadget = opened.context->insertNewObjectForEntityForName("Gadget");
    gadget->setValueForKey("blob", Value(Bytes{1, 2}));
    ASSERT_TRUE(opened.context->save(nullptr));
    // The highest old key is 12 although there are only three rows, so a counter restarted from
    // the row count would hand out 4 and fail here.
    EXPECT_GT(gadget->storeIdentifier(), 12);
    auto reopened = openStore(path());
    EXPECT_TRUE(reopened.added) << reopened.error.description();
}

TEST_F(MigrationTest, FilesThatCannotBeOpenedAreLeftByteForByte) {
    struct Case {
        const char* what;
        std::string sql;  // empty: `bytes` are written instead
        std::string bytes;
        Dictionary options;
        std::int64_t code;
    };
    std::string kindChanged = kVersion1;
    // 14 is the length of the text replaced, quotes included. Only the CREATE TABLE has INTEGER
    // after this name, so the INSERT keeps its column list.
    kindChanged.replace(kindChanged.find("\"kind\" INTEGER"), 14, "\"kind\" TEXT");
    std::string later = kVersion1;
    later.replace(later.find("('ModelVersion', 1)"), 19, "('ModelVersion', 3)");
    std::string otherModel = kVersion1;
    otherModel.replace(otherModel.find("'Workshop'"), 10, "'Kitchen'");
    std::string sameVersionOtherHash = kVersion1;
    // Only the version is raised to 2; the hash stays 'version-1'. Name and version then agree
    // with the model, and the recorded hash is what still differs in the metadata.
    sameVersionOtherHash.replace(sameVersionOtherHash.find("('ModelVersion', 1)"), 19, "('ModelVersion', 2)");
    // A view in the way of the copy of Tool makes the migration fail after its first steps.
    const std::string failsHalfway = std::string(kVersion1) + "CREATE VIEW \"Tool_migrating\" AS SELECT 1;";

    // The table is built before the loop, so withLaterPagesOverwritten may use path() while it is
    // still free. The bytes of the file that is not SQLite carry an explicit length, because the
    // zero byte in the middle would otherwise end the string.
    const Case cases[] = {
        {"attribute kind changed", kindChanged, "", migrationOptions(), NSMigrationMissingMappingModelError},
        {"later version", later, "", migrationOptions(), NSPersistentStoreIncompatibleVersionHashError},
        {"another model", otherModel, "", migrationOptions(), NSPersistentStoreIncompatibleVersionHashError},
        {"same version, other model", sameVersionOtherHash, "", migrationOptions(),
         NSPersistentStoreIncompatibleVersionHashError},
        {"earlier version without migration", kVersion1, "", Dictionary{}, NSPersistentStoreIncompatibleVersionHashError},
        {"migration fails halfway", failsHalfway, "", migrationOptions(), NSMigrationError},
        {"SQLite file of another program", "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('keep me');", "",
         migrationOptions(), NSFileReadCorruptFileError},
        {"not SQLite at all", "", std::string("Connections backup\n\0\x01\x02 not a database", 34), migrationOptions(),
         NSFileReadCorruptFileError},
        {"pages overwritten", "", withLaterPagesOverwritten(path(), kVersion1), migrationOptions(),
         NSFileReadCorruptFileError},
    };
    for (const auto& c : cases) {
        // The refused file of the case before is still there, and its tables would make the CREATE
        // TABLE statements of this one fail.
        std::filesystem::remove(path());
        if (!c.sql.empty()) {
            writeWithSQLite(path(), c.sql);
        } else {
            std::ofstream(path(), std::ios::binary) << c.bytes;
        }
        // Taken after the writer has closed the file and before the store sees it, so a difference
        // found later comes from openStore.
        const std::string before = contents(path());
        auto opened = openStore(path(), workshopModel(), c.options);
        EXPECT_FALSE(opened.added) << c.what;
        EXPECT_EQ(opened.error.domain(), NSCocoaErrorDomain) << c.what;
        EXPECT_EQ(opened.error.code(), c.code) << c.what << ": " << opened.error.description();
        // A person reads what is wrong with the file, never a placeholder for an empty error.
        const std::string description = opened.error.description();
        EXPECT_EQ(description.find("be completed"), std::string::npos) << c.what << ": " << description;
        if (c.code == NSFileReadCorruptFileError) {
            // rfind with position 0 can match only at the start, so a result of 0 means the
            // description begins with this sentence; more text may follow it.
            EXPECT_EQ(description.rfind("The file \u201CWorkshop.sqlite\u201D couldn\u2019t be opened because it isn\u2019t in "
                                        "the correct format.",
                                        0),
                      0u)
                << c.what << ": " << description;
        }
        EXPECT_FALSE(opened.coordinator->hasPersistentStore()) << c.what;
        // Compared inside EXPECT_TRUE so that a mismatch prints the name of the case and not two
        // whole database files.
        EXPECT_TRUE(contents(path()) == before) << c.what;
        EXPECT_FALSE(std::filesystem::exists(path() + ".migrating")) << c.what;
        // A rollback journal left beside the file could make SQLite change the file the next time
        // it is opened.
        EXPECT_FALSE(std::filesystem::exists(path() + "-journal")) << c.what;
    }
}

TEST_F(MigrationTest, StoreOfTheCurrentModelWithAChangedTableIsRefused) {
    { openStore(path()); }
    // ALTER TABLE changes the table and leaves the metadata rows as they were, so the file still
    // claims to be of the current model.
    writeWithSQLite(path(), "ALTER TABLE Gadget ADD COLUMN extra TEXT");
    auto opened = openStore(path());
    EXPECT_FALSE(opened.added);
    // The migration options are on here by default too; they do not turn a differing table of the
    // current version into a migration.
    EXPECT_EQ(opened.error.code(), NSPersistentStoreIncompatibleVersionHashError);
}

}  // namespace
