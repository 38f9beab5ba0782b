#pragma once
// The player's command line: the publication to open and the options that
// the publication's scripts see as COMMAND_PARAM_n. A Linux path holds "/",
// so the path is the first argument (unless it starts with "/" and names no
// file, then it is the first option); the remaining arguments, joined by
// single spaces, are read by the option rules: each option starts with "/"
// and runs to the next space outside double quotes, quotes kept, and an
// option followed by anything but one space and "/" ends the options.
#include <string>
#include <string_view>
#include <vector>

class PLXPlayerCommandLine {
public:
    // arguments are argv[1..]. The path is empty when the line gives none.
    static void Split(const std::vector<std::string>& arguments, std::string& path, std::vector<std::string>& options);
    // The option rules on a text that starts with "/" (anything else gives
    // no options).
    static void ParseOptions(std::string_view text, std::vector<std::string>& options);
    // The publication opened when the line names none: the program's own
    // file with the extension ".plx" (added when its name has none) when
    // that file exists, else the program file itself, which may carry an
    // embedded publication.
    static std::string DefaultPublication(const std::string& programPath);
    // The running program's file (/proc/self/exe), "" when unknown.
    static std::string GetProgramPath();
};
