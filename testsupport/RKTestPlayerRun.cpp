#include "testsupport/RKTestPlayerRun.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"

extern char** environ;

namespace RKTestPlayerRunImpl {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

RKTestTempDir& Folders()
{
    static RKTestTempDir dir;
    return dir;
}

// The player's own high-water mark, read while it runs. Its resource usage
// at the end would not do: the spawned child shared the test program's
// memory until it started the player, and the kernel keeps that peak.
long HighWaterKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

std::string DefaultProgram()
{
    const char* bin = std::getenv("RK_BINARY_DIR");
    return std::string(bin ? bin : ".") + "/player/player";
}

void ReadFrames(const std::string& folder, std::vector<RKTestPlayerFrame>& frames)
{
    std::ifstream list(folder + "/frames.txt");
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        RKTestPlayerFrame f;
        std::string number, size;
        fields >> number >> f.timeMs >> size;
        std::getline(fields, f.title);
        if (!f.title.empty() && f.title[0] == ' ')
            f.title.erase(0, 1);
        f.number = uint32_t(std::strtoul(number.c_str(), nullptr, 10));
        std::sscanf(size.c_str(), "%dx%d", &f.width, &f.height);
        f.file = folder + "/" + number + ".png";
        frames.push_back(f);
    }
}

} // namespace RKTestPlayerRunImpl

RKTestPlayerResult RKTestRunPlayer(const RKTestPlayerOptions& options)
{
    using namespace RKTestPlayerRunImpl;
    static int runs = 0;
    RKTestPlayerResult result;
    result.folder = Folders().Path() + "/run" + std::to_string(++runs);
    const std::string frames = result.folder + "/frames";
    std::string mk = "mkdir -p '" + frames + "'";
    if (std::system(mk.c_str()) != 0)
        return result;
    const std::string input = result.folder + "/input.txt";
    const std::string trace = result.folder + "/trace.txt";
    const std::string out = result.folder + "/stdout.txt";
    const std::string err = result.folder + "/stderr.txt";
    if (!options.input.empty())
        std::ofstream(input) << options.input;

    std::vector<std::string> env;
    // A setting the options give replaces the inherited one of that name.
    auto given = [&options](const std::string& v) {
        for (const std::string& o : options.environment) {
            const size_t eq = o.find('=');
            if (eq != std::string::npos && v.compare(0, eq + 1, o, 0, eq + 1) == 0)
                return true;
        }
        return false;
    };
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.starts_with("RK_DISPLAY=") || v.starts_with("RK_FRAMES=") || v.starts_with("RK_INPUT=") ||
            v.starts_with("RK_TRACE=") || v.starts_with("RK_SCREEN=") || v.starts_with("RK_JOYSTICK=") ||
            v.starts_with("RK_END=") || v.starts_with("RK_AUDIO=") || given(v))
            continue;
        env.push_back(v);
    }
    // A test of the display's own setting gives it.
    if (!given("RK_DISPLAY="))
        env.push_back("RK_DISPLAY=headless");
    env.push_back("RK_FRAMES=" + frames);
    env.push_back("RK_TRACE=" + trace);
    const std::string end = result.folder + "/end.txt";
    env.push_back("RK_END=" + end);
    env.insert(env.end(), options.environment.begin(), options.environment.end());
    if (!options.input.empty())
        env.push_back("RK_INPUT=" + input);
    if (options.captureAudio) {
        result.audio = result.folder + "/audio.wav";
        env.push_back("RK_AUDIO=" + result.audio);
    }
    if (!options.screen.empty())
        env.push_back("RK_SCREEN=" + options.screen);
    if (!options.joystick.empty()) {
        const std::string joystick = result.folder + "/joystick.txt";
        std::ofstream(joystick) << options.joystick;
        env.push_back("RK_JOYSTICK=" + joystick);
    }
    std::vector<char*> envp;
    for (std::string& v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    std::string program = options.program.empty() ? DefaultProgram() : options.program;
    std::vector<std::string> args{program};
    args.insert(args.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        result.err = "cannot start " + program;
        return result;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
    int status = 0;
    rusage usage{};
    long peakKb = 0;
    for (;;) {
        peakKb = std::max(peakKb, HighWaterKb(pid));
        pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.peakMemoryKb = peakKb;
    result.endTimeMs = std::strtoull(ReadAll(end).c_str(), nullptr, 10);
    if (!result.timedOut && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    result.out = ReadAll(out);
    result.err = ReadAll(err);
    result.trace = ReadAll(trace);
    ReadFrames(frames, result.frames);
    return result;
}

RKTestPlayerResult RKTestRunPlayerOnDescription(const std::string& description, RKTestPlayerOptions options)
{
    std::string path = RKTestWritePublication(description);
    if (path.empty())
        return RKTestPlayerResult();
    options.arguments.insert(options.arguments.begin(), path);
    return RKTestRunPlayer(options);
}

bool RKTestReadPng(const std::string& path, int32_t& width, int32_t& height, std::vector<uint32_t>& rgb)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = int32_t(image.width);
    height = int32_t(image.height);
    rgb.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = (uint32_t(pixels[i * 3]) << 16) | (uint32_t(pixels[i * 3 + 1]) << 8) | pixels[i * 3 + 2];
    return true;
}

bool RKTestReadPngPixel(const std::string& path, int32_t x, int32_t y, uint32_t& rgb)
{
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    if (!RKTestReadPng(path, width, height, pixels) || x < 0 || y < 0 || x >= width || y >= height)
        return false;
    rgb = pixels[size_t(y) * size_t(width) + size_t(x)];
    return true;
}

int RKTestRunOracle(const RKTestPlayerResult& run, const std::string& command, std::string& output)
{
    const std::string report = run.folder + "/oracle.txt";
    const int status = std::system((command + " > '" + report + "' 2>&1").c_str());
    output = RKTestPlayerRunImpl::ReadAll(report);
    return status;
}

std::string RKTestDescriptionText(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

std::string RKTestTwoScriptsPublication(const std::string& title, const std::vector<std::string>& variables,
                                        const std::string& first, const std::string& later, int laterMs)
{
    const std::string name = RKTestDescriptionText(title);
    std::string d = "container plain version 0x05000110\n"
                    "translations\n  text 161 \"" + name + "\"\n"
                    "publication\n  properties\n    title \"" + name + "\"\n    size 160 120\n    window 0x4E\n";
    if (!variables.empty()) {
        d += "    variables\n";
        for (const std::string& v : variables)
            d += "      var \"" + RKTestDescriptionText(v) + "\" 0\n";
    }
    return d + "  chapter 0/2/1\n    properties\n      window 160 120\n      pagesize 160 120\n"
               "      minimum 160 120\n      title \"" + name + "\"\n"
               "    page 0/4/1 name \"First\" content 10\n"
               "      properties rect 0 0 160 120 name \"First\" colour 0x00FFFFFF\n"
               "        events\n"
               "          event 3/0/1 name \"start\"\n"
               "            scriptaction 3/48/1 text \"" + RKTestDescriptionText(first) + "\"\n"
               "            trigger 3/22/1\n"
               "      sequence 0/12/6\n        properties\n          repeats 0\n          autostart 1\n"
               "          track\n            time " + std::to_string(laterMs) + "\n"
               "            scriptaction 3/48/2 text \"" + RKTestDescriptionText(later) + "\"\n"
               "        name \"Timing\"\n";
}
