#pragma once
// What the media fuzz targets play into: a window and graphics session, the
// headless mixer started, a 320x240 page surface, and a temporary file name
// of this process for the input bytes.
#include <string>
#include <unistd.h>

#include "platform/RKSysAudioMixer.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "testsupport/RKTestGfxWindowHost.h"

struct RKTestMediaFuzzHost : RKTestGfxWindowHost {
    // The file is /tmp/STEM-PID followed by the extension.
    RKTestMediaFuzzHost(const char* className, const char* stem, const char* extension)
        : RKTestGfxWindowHost(className, 320, 240)
    {
        RKSysAudioMixer::Configure(RKSysAudioBackend::Headless);
        RKSysAudioMixer::Get().Start();
        page.Attach(new RKDIBSurface(nullptr, gfx.Get()));
        page->CreateWithDepth(RKRect(0, 0, 320, 240), 32);
        path = std::string("/tmp/") + stem + "-" + std::to_string(getpid()) + extension;
    }
    RKInterfacePtr<RKDIBSurface> page;
    std::string path;
};
