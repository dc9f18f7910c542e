#pragma once

#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"

// Python for the independent readers: always the interpreter the tree was configured with
// (Debian's, see cmake/Python.cmake), never whatever python3 comes first on the PATH.

using PythonRun = ProgramRun;

// Runs the interpreter with the arguments (a script's path and its arguments, or "-c" and the
// code), with the input on its standard input, and waits for it to end.
PythonRun runPython(const std::vector<std::string>& arguments, const std::string& input = {});
// The same for a Python reader of what a test wrote, whose crash before it printed anything is
// no verdict (IndependentReader.h): such a run is made once more.
PythonRun runPythonReader(const std::vector<std::string>& arguments, const std::string& input = {});
