// Starting another program by its full path (no search of PATH, no shell).
#pragma once
#include <windows.h>

#include <optional>
#include <string>

namespace kelvra::rt {

// Starts the program at `path` (a full path, GBK) with the argument text. False when the path
// is not absolute or the program could not be started. Does not wait.
bool SpawnProgram(const std::string& path, const std::string& arguments = "");

// Starts it and waits at most `timeout_ms` for it to end: its exit code, or nothing when it
// could not be started or did not end in time (it is then left running).
std::optional<unsigned long> RunProgramAndWait(const std::string& path, const std::string& arguments,
                                               unsigned long timeout_ms);

// Quotes one argument for a Windows command line (spaces, tabs and quotes are kept literally).
std::string QuoteArgument(const std::string& argument);

// The folder of the running program (GBK, no trailing "\"); every data path is built from it.
std::string ProgramFolder();

}  // namespace kelvra::rt
