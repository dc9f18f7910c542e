#pragma once

// Other programs that read what a test wrote (LibreOffice and Gnumeric converting a workbook,
// Python's readers, the PDF tools), run so that only their reading is a verdict on the file. A
// reader that could not start, or crashed (ended on a signal: an abort, a fault) before it
// produced anything, says nothing of the file: it runs once more on a new profile, and its
// failure stands, told with both runs' words, only when it fails again. A reader that ran and
// disagrees with the file, or hung, is answered at once.
//
//   ProgramRun run = libreOfficeConverts(path, "fods");   // run.output: the converted file
//   ASSERT_EQ(run.status, 0) << run.errors;

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"

// Runs a reader through `attempt`, which starts it with a fresh empty folder (for its profile,
// what it writes, and as its working folder where it wants one) and answers its run, `output`
// holding what the reader produced.
ProgramRun runReader(const std::function<ProgramRun(const std::filesystem::path& folder)>& attempt);

// Runs a reader that converts a file: `arguments` makes the command for the fresh folder it is
// given, run in that folder, and `product` names the file it writes there. The answer's output
// is that file's bytes (empty when it wrote none); its errors, all the program said.
ProgramRun runConverter(const std::function<std::vector<std::string>(const std::filesystem::path& folder)>& arguments,
                        const std::string& product);

// LibreOffice, headless on a profile of its own, converting the file to a format its
// --convert-to takes ("fods", "csv:<filter>:<options>"); within the time a program's run is
// given (TimeLimits.h).
ProgramRun libreOfficeConverts(const std::string& path, const std::string& format);
