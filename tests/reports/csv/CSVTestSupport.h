#pragma once

// Reading CSV with Python's csv module, the independent reader the written files are checked
// against.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/foundation/Value.h"

// The rows Python's csv module reads from the file, as a JSON array of arrays of strings;
// Nil when Python fails.
inline Value pythonReadsCSV(const std::string& csvPath) {
    const std::string script = csvPath + ".py";
    const std::string output = csvPath + ".json";
    {
        std::ofstream out(script);
        out << "import csv, json, sys\n"
               "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
               "    rows = list(csv.reader(f))\n"
               "with open(sys.argv[2], 'w', encoding='utf-8') as f:\n"
               "    json.dump(rows, f, ensure_ascii=False)\n";
    }
    const std::string command = "python3 '" + script + "' '" + csvPath + "' '" + output + "'";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    return Value::fromJSON(text.str());
}

inline std::string fileContents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
