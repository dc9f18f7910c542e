/*
 * Hands the command to /bin/sh inside runReader, so a crash that left standard output empty gets
 * one more try.
 */
#include "tests/support/CommandOutput.h"

#include "tests/support/IndependentReader.h"

std::string commandOutput(const std::string& command, int* status) {
    const ProgramRun run = runReader([&](const std::filesystem::path&) { return runProgram({"/bin/sh", "-c", command}); });
    if (status) *status = run.status;
    return run.output + run.errors;
}
