#pragma once

#include <string>

// Runs a shell command (an independent reader such as pdfinfo or qpdf) and answers what it
// wrote to its standard output and error; its exit status goes to `status` when given.
std::string commandOutput(const std::string& command, int* status = nullptr);
