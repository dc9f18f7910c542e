/*
 * Reads a module's expected screen records from its JSON fixture, picking the list by application
 * because two modules can share one file.
 */
#include "tests/Controller/ModuleScreens.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/TemporaryDirectory.h"

Array ModuleScreens::transcribed() const {
    const std::string path = sourceDirectory().string() + "/tests/fixtures/screens/" + transcription;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    // A file that could not be opened arrives here as empty text.
    const Value all = Value::fromJSON(text.str(), &error);
    if (!all[application].isArray()) throw std::runtime_error(path + " holds no list for " + application + " " + error);
    return all[application].asArray();
}
