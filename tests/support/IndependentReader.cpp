/*
 * Runs outside programs on a file and decides whether a failed run says anything about that file.
 * The attempt goes through runReader, which gives it a temporary folder and repeats it once if it
 * broke down with no output. A conversion adds a step inside the attempt: the converted file is
 * read back as the run's output before the folder is removed, so the same emptiness check covers
 * it.
 */
#include "tests/support/IndependentReader.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "tests/support/TemporaryDirectory.h"
#include "tests/support/TimeLimits.h"

namespace {

// What a reader's run was, in a few words.
std::string ending(const ProgramRun& run) {
    // Statuses above 128 carry a signal number, so 139 reads as signal 11; the upper bound leaves
    // larger statuses as plain exit statuses.
    if (run.status < 0) return "it could not start";
    if (run.status > 128 && run.status <= 128 + SIGRTMAX) return "it ended on signal " + std::to_string(run.status - 128);
    return "exit status " + std::to_string(run.status);
}

// No verdict on the file: the reader could not start (nothing spawned, or the shell or the
// `timeout` command found nothing to run) or ended on a signal, having produced nothing.
bool crashedBeforeProducing(const ProgramRun& run) {
    if (!run.output.empty()) return false;
    // 124, with which `timeout` reports that the time ran out, is not among these, so a hung
    // reader is not run again.
    return run.status < 0 || run.status == 126 || run.status == 127 || (run.status > 128 && run.status <= 128 + SIGRTMAX);
}

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

ProgramRun runReader(const std::function<ProgramRun(const std::filesystem::path& folder)>& attempt) {
    ProgramRun first;
    {
        // The inner block removes the first folder before a second try begins; whatever the caller
        // needs from it must already be in the ProgramRun.
        TemporaryDirectory folder;
        first = attempt(folder.path());
    }
    if (!crashedBeforeProducing(first)) return first;
    // Said where a run's log keeps it: a second try is the exception.
    std::fprintf(stderr, "A reader of the file produced nothing (%s): it runs once more on a new profile.\n",
                 ending(first).c_str());
    TemporaryDirectory folder;
    ProgramRun second = attempt(folder.path());
    // A second run that succeeds with output is returned without the first run's words, which then
    // stand only on stderr.
    if (second.status != 0 || second.output.empty())
        second.errors = "First run (" + ending(first) + "):\n" + first.errors + "\nSecond run (" + ending(second) + "):\n" +
                        second.errors;
    return second;
}

ProgramRun runConverter(const std::function<std::vector<std::string>(const std::filesystem::path& folder)>& arguments,
                        const std::string& product) {
    return runReader([&](const std::filesystem::path& folder) {
        ProgramRun run = runProgram(arguments(folder), {}, folder);
        // Must come before the next line, which replaces the program's own output with the
        // product's bytes.
        run.errors = run.output + run.errors;
        // A product that was never written reads as empty, which runReader takes as nothing
        // produced.
        run.output = fileBytes(folder / product);
        return run;
    });
}

ProgramRun libreOfficeConverts(const std::string& path, const std::string& format) {
    // "csv:<filter>:<options>" gives "csv"; with no colon, find answers npos and the whole format
    // is the extension.
    const std::string extension = format.substr(0, format.find(':'));
    const std::string product = std::filesystem::path(path).stem().string() + "." + extension;
    return runConverter(
        [&](const std::filesystem::path& folder) {
            // The command runs inside the fresh folder, so `path` has to be absolute. The profile
            // lies in that folder too, which keeps the run apart from any other LibreOffice using
            // the default profile.
            return std::vector<std::string>{"timeout", std::to_string(scaledWholeSeconds(120)), "soffice",
                                            "-env:UserInstallation=file://" + (folder / "profile").string(), "--headless",
                                            "--convert-to", format, "--outdir", folder.string(), path};
        },
        product);
}
