#pragma once
// What the Flash players learn of a source before they embed the player:
// its kind (an FLV video, a Flash movie or the online video site), the
// movie's size, frame rate and frame count from a Flash movie's header, and
// an FLV file's length and size from its last tag. Addresses are classified
// by their text alone.
#include <cstdint>
#include <string>

#include "rklib2/RKUtil2/RKRect.h"

struct RKFlashMovieInfo {
    enum : int32_t { kSourceNone = -1, kSourceFLV = 0, kSourceMovie = 1, kSourceVideoSite = 2 };
    // The length and size an FLV address is given before any byte of it is read.
    static constexpr int32_t kOnlineDurationMs = 0x0FFFFFF0, kOnlineBytes = 0x0FFFFF00;
    int32_t sourceKind = kSourceNone;
    int32_t frameCount = 0;
    int32_t frameRate = 25;
    RKRect movieRect{0, 0, 320, 240};
    int32_t durationMs = 0;
    int32_t bytesTotal = 0;
};

// The online video site's address prefix: the setting RK_VIDEO_SITE.
std::string RKFlashVideoSitePrefix();

// False when the file cannot be read as far as its kind's header needs, and
// for an address that is neither the video site's nor an FLV file's (it has
// nothing to play it).
bool RKFlashProbeMovie(const char* name, RKFlashMovieInfo& info);
