// Scripts as whole processes: tools/rkscript on a script file beside a
// Duktape program (ScriptProcessRunner.cpp) on the same file, each started
// with posix_spawn and waited for, so the loader's start-up, the engine's
// set-up and the exit count as a user of a script tool sees them. Cases: a
// one-line script (goal 1.0: start-up alone) and many small calls (Tak,
// goal 0.8 as in the in-process programs). Prints the ratios.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <string>

#include "bench/RKBenchCompare.h"
#include "bench/RKBenchTakProgram.h"
#include "testsupport/RKTestTempDir.h"

extern char** environ;

namespace {

struct Case {
    const char* name;
    const char* text;
    double goal;
};

const Case kCases[] = {
    {"OneLine", "var x = 1;\n", 1.0},
    {"Tak", kRKBenchTakProgram, 0.8},
};

std::map<std::string, double>& Ratios()
{
    static std::map<std::string, double> r;
    return r;
}

// Starts the program on the file and waits; false unless it exits with 0.
bool Run(const std::string& program, const std::string& file)
{
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(file.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ScriptProcess(benchmark::State& state)
{
    const Case& c = kCases[state.range(0)];
    static RKTestTempDir dir;
    const std::string file = dir.Write(std::string(c.name) + ".js", c.text);
    const std::string ours = RKTestInBuild(RK_RKSCRIPT_IN_BUILD);
    const std::string theirs = RKTestInBuild(RK_DUK_RUNNER_IN_BUILD);
    bool ok = true;
    RKBench::CompareAlternating(
        state, [&] { ok = Run(ours, file) && ok; }, [&] { ok = Run(theirs, file) && ok; }, c.goal);
    if (!ok)
        state.SkipWithError("a script process failed");
    state.SetLabel(c.name);
    Ratios()[c.name] = state.counters["ratio"];
}
BENCHMARK(BM_ScriptProcess)->DenseRange(0, 1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const Case& c : kCases)
        if (Ratios().count(c.name))
            std::printf("%s: rkscript / Duktape, whole process, %.2f (goal <= %.1f)\n", c.name, Ratios()[c.name],
                        c.goal);
    benchmark::Shutdown();
    return 0;
}
