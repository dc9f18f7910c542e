#pragma once

#include <string>

// Runs a shell command and answers what it printed on its standard output and error (for
// independent readers such as pngcheck, qpdf or Python).
std::string commandOutput(const std::string& command);
