#pragma once
// The pictures of a panorama node: its tiles, from the image and hot-spot
// tracks of the movie, decoded by the media layer and put together into
// the unrotated cylinder the warp reads.
#include <string>

#include "platform/RKSysPanoramaWarp.h"
#include "platform/RKSysQtvrFile.h"

// One decoded node, with its viewing limits and defaults in radians.
struct RKSysPanoramaNodeImage {
    RKSysCylinder cylinder;
    double minFov = 0, maxFov = 0, defaultPan = 0, defaultTilt = 0, defaultFov = 0;
};

namespace RKSysPanoramaDecode {

// The node of the movie at path; false with error set when its tiles or
// sizes cannot make a panorama (a damaged hot-spot track leaves none).
bool Node(const std::string& path, const RKSysQtvrMovie& file, const RKSysQtvrNode& node,
          RKSysPanoramaNodeImage& image, std::string& error);

} // namespace RKSysPanoramaDecode
