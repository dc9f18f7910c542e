/*
 * Puts STELVANE_PYTHON in front of the arguments and starts it directly, with no shell to quote
 * for.
 */
#include "tests/support/Python.h"

#include "tests/support/IndependentReader.h"

PythonRun runPython(const std::vector<std::string>& arguments, const std::string& input) {
    std::vector<std::string> command{STELVANE_PYTHON};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runProgram(command, input);
}

PythonRun runPythonReader(const std::vector<std::string>& arguments, const std::string& input) {
    // The fresh folder goes unused: both tries run in the test's own working folder.
    return runReader([&](const std::filesystem::path&) { return runPython(arguments, input); });
}
