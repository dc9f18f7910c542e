#pragma once

#include <string>

// Runs a shell command that reads what a test wrote (pdfinfo, qpdf, pdftotext...) and answers
// what it wrote to its standard output, then to its standard error; its exit status goes to
// `status` when given. A reader that crashed before writing anything runs once more
// (IndependentReader.h).
std::string commandOutput(const std::string& command, int* status = nullptr);
