// Our messages against an independent reader and writer of the format
// (tests/foundation/encrypted_data_reader.py: Python's hashlib and hmac with the openssl
// command for the cipher).

#include <cstdio>
#include <fstream>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "foundation/CryptoHelper.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

struct ReaderRun {
    int status = -1;
    std::string output;
};

ReaderRun runReader(const std::string& mode, const std::string& password, const std::string& input) {
    TemporaryDirectory folder;
    const std::string inputPath = (folder.path() / "input").string();
    std::ofstream(inputPath, std::ios::binary) << input;
    const std::string script = (sourceDirectory() / "tests/foundation/encrypted_data_reader.py").string();
    const std::string command = "python3 '" + script + "' " + mode + " '" + password + "' < '" + inputPath + "'";
    ReaderRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t length;
    while ((length = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, length);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

const std::string plaintexts[] = {
    "",
    "pw",
    "exactly16bytes!!",
    "a longer password with \xc3\xbc" "n\xc3\xaf" "c\xc3\xb8" "de, spanning several blocks of the cipher",
};

TEST(EncryptedDataReader, ReadsWhatWeWrite) {
    for (const std::string& plaintext : plaintexts) {
        SCOPED_TRACE(plaintext);
        const ReaderRun run = runReader("decrypt", "reader-secret", CryptoHelper::encrypt(plaintext, "reader-secret").value());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, plaintext);
    }
    // Stored passwords: the application's own password is part of the stored format.
    const ReaderRun stored = runReader("decrypt", "Qm7rTwk2PxLdv9Z", CryptoHelper::encrypt("stored").value());
    EXPECT_EQ(stored.status, 0);
    EXPECT_EQ(stored.output, "stored");
    // And it checks the HMAC: our message under another password does not read.
    EXPECT_EQ(runReader("decrypt", "other", CryptoHelper::encrypt("x", "reader-secret").value()).status, 1);
}

TEST(EncryptedDataReader, WeReadWhatItWrites) {
    for (const std::string& plaintext : plaintexts) {
        SCOPED_TRACE(plaintext);
        const ReaderRun run = runReader("encrypt", "reader-secret", plaintext);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(CryptoHelper::decrypt(run.output, "reader-secret"), plaintext);
        EXPECT_EQ(CryptoHelper::decrypt(run.output, "reader-secreT"), std::nullopt);
    }
}

}  // namespace
