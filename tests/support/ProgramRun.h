#pragma once

// Another program a test runs (an independent reader, a client of our server), started directly
// rather than through a shell, with what it writes on each stream kept apart.

#include <filesystem>
#include <string>
#include <vector>

struct ProgramRun {
    // The exit status; 128 + N when it ended on signal N, as a shell tells it; -1 when it could
    // not start.
    int status = -1;
    std::string output;  // what it wrote to its standard output
    std::string errors;  // and to its standard error
};

// Runs the program (the first argument, looked for on the PATH when it names no folder) with the
// rest as its arguments and the input on its standard input, in the working folder when one is
// given, and waits for it to end.
ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& input = {},
                      const std::filesystem::path& workingFolder = {});
