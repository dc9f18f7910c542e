#pragma once

// Reading CSV with Python's csv module, the independent reader the written files are checked
// against.

#include <fstream>
#include <sstream>
#include <string>

#include "platform/foundation/Value.h"
#include "tests/support/Python.h"

// The rows Python's csv module reads from the file, as a JSON array of arrays of strings;
// Nil when Python fails.
inline Value pythonReadsCSV(const std::string& csvPath) {
    const PythonRun run = runPythonReader({"-c",
                                     "import csv, json, sys\n"
                                     "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                     "    rows = list(csv.reader(f))\n"
                                     "json.dump(rows, sys.stdout)\n",
                                     csvPath});
    if (run.status != 0) return {};
    return Value::fromJSON(run.output);
}

inline std::string fileContents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
