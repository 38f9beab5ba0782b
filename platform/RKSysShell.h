#pragma once
// Opening links, mail and documents, and starting programs. Everything is
// started by posix_spawn with an argument vector: no shell ever reads a
// target or a parameter. Links and documents go to xdg-open (found on PATH)
// as its one argument.
#include <string>
#include <vector>

// xdg-open with the target (ANSI text; a local path is turned into the
// native one first). True when the opener was started and, if it ended
// within a few seconds, ended with status 0.
// Only local paths and http, https, ftp, mailto and file links are handed
// on; any other scheme (javascript:, smb:, a desktop's own) answers false.
bool RKSysShellOpen(const char* target);
// Whether RKSysShellOpen hands the target on (by its scheme, any case).
bool RKSysIsOpenableLink(const char* target);
// Starts a native program (ANSI path, Windows path rules) with the
// parameters split by the Windows command-line rules, in the given working
// folder (empty: the current one). Windows programs (".exe", ".com", ".bat",
// ".scr") cannot run here and answer false, as does a missing file. A
// document or a folder (a file that is not executable) goes to xdg-open as
// its one argument, in that working folder, and the parameters are not
// passed. Does not wait for a program.
bool RKSysRunProgram(const char* path, const char* parameters, const char* workingFolder);
// The command line split as the original system's run-time library splits
// it: white space separates, double quotes group, 2n backslashes before a
// quote give n and a grouping quote, 2n+1 give n and a literal quote, and a
// doubled quote inside a group is a literal quote.
std::vector<std::string> RKSysSplitCommandLine(const char* parameters);
// True for the extensions of programs only the original system runs.
bool RKSysIsWindowsProgram(const char* path);
// Whether the file (ANSI path, Windows path rules) is the program this
// process runs, by its identity on the disk, not its name.
bool RKSysIsOwnProgram(const char* path);
// Replaces this process by a fresh run of its own program (the file it was
// started from, even when that name now holds another file) with the
// arguments, argv[0] first, and the present environment. Output is flushed
// and descriptors above 2 are closed on the way. Answers false (and sets the
// last error) only when that failed.
bool RKSysRunSelfAgain(const std::vector<std::string>& arguments);
