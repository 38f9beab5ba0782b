#pragma once
// The pictures of a panorama node: its tiles, from the image and hot-spot
// tracks of the movie, decoded by the media layer and put together into
// the unrotated cylinder the warp reads; and the views of an object node.
#include <string>
#include <vector>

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

// One view of an object node (view = row x columns + column), at the
// frame's own size.
bool ObjectView(const std::string& path, const RKSysQtvrMovie& file, const RKSysQtvrNode& node, uint32_t view,
                std::vector<uint32_t>& pixels, int32_t& width, int32_t& height, std::string& error);

} // namespace RKSysPanoramaDecode
