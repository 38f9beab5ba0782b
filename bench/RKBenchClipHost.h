#pragma once
// The window host of the video benchmarks, with a folder of this process's
// own for the clips they make (removed with the host), and the clips:
// twenty seconds of ffmpeg's test pattern at 25 frames a second in H.264.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "testsupport/RKTestGfxWindowHost.h"

struct RKBenchClipHost : RKTestGfxWindowHost {
    // The folder is /tmp/<folderName>-<pid>.
    RKBenchClipHost(const char* className, const std::string& folderName)
        : RKTestGfxWindowHost(className, 640, 480), folder("/tmp/" + folderName + "-" + std::to_string(getpid()))
    {
        std::system(("mkdir -p " + folder).c_str());
    }
    ~RKBenchClipHost() { std::system(("rm -rf " + folder).c_str()); }

    // <name><w>x<h>.<extension> in the folder, made on first use with the
    // extra ffmpeg options; "" when ffmpeg fails.
    std::string Clip(const char* name, int w, int h, const char* extension, const std::string& options = "") const
    {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        const std::string path = folder + "/" + name + size + "." + extension;
        if (access(path.c_str(), R_OK) != 0) {
            const std::string cmd = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=" + size +
                                    ":rate=25:duration=20 -c:v libx264 -preset veryfast -pix_fmt yuv420p " + options +
                                    path;
            if (std::system(cmd.c_str()) != 0)
                return {};
        }
        return path;
    }

    const std::string folder;
};
