#pragma once
// Runs the independent Python model of the transitions on command lines.
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testsupport/RKTestTempDir.h"

// Answers of one of the transitions' Python models (a file of
// transitions/tests) for the command lines, one line each.
inline std::vector<std::string> RunTransitionModelScript(const std::string& script,
                                                         const std::vector<std::string>& commands)
{
    std::vector<std::string> answers;
    const char* source = std::getenv("RK_SOURCE_DIR");
    if (!source)
        return answers;
    RKTestTempDir dir;
    const std::string in = dir.Path() + "/in.txt", out = dir.Path() + "/out.txt";
    if (FILE* f = std::fopen(in.c_str(), "w")) {
        for (const std::string& c : commands)
            std::fprintf(f, "%s\n", c.c_str());
        std::fclose(f);
    }
    const std::string command =
        "/usr/bin/python3 " + std::string(source) + "/transitions/tests/" + script + " < " + in + " > " + out;
    if (std::system(command.c_str()) != 0)
        return answers;
    if (FILE* f = std::fopen(out.c_str(), "r")) {
        char* line = nullptr;
        size_t size = 0;
        ssize_t n;
        while ((n = getline(&line, &size, f)) > 0) {
            std::string s(line, size_t(n));
            while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
                s.pop_back();
            answers.push_back(s);
        }
        std::free(line);
        std::fclose(f);
    }
    return answers;
}

// Answers of the model of the clock, ramps, orders and masks.
inline std::vector<std::string> RunTransitionModel(const std::vector<std::string>& commands)
{
    return RunTransitionModelScript("transition_model.py", commands);
}
