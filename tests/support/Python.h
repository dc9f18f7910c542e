#pragma once

#include <string>
#include <vector>

// Python for the independent readers: always the interpreter the tree was configured with
// (Debian's, see cmake/Python.cmake), never whatever python3 comes first on the PATH.

struct PythonRun {
    int status = -1;     // the exit status; -1 when it could not start or was killed
    std::string output;  // what it wrote to its standard output
    std::string errors;  // and to its standard error
};

// Runs the interpreter with the arguments (a script's path and its arguments, or "-c" and the
// code), with the input on its standard input, and waits for it to end.
PythonRun runPython(const std::vector<std::string>& arguments, const std::string& input = {});
