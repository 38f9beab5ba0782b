#pragma once
// The parts of a QuickTime VR movie the panorama runtime needs, read from
// the file's own atoms: every track's sample table (offsets, sizes, times)
// and references; the VR track's world (default node, node list) and its
// node-information samples (hot spots with their kinds and link targets);
// the panorama track's samples (the panorama of each node: image and
// hot-spot track references, pan, tilt and field-of-view ranges and
// defaults, image size and frames across and down); the object track's
// samples (the grid of views of an object node). Bad input answers
// false with a message naming what was wrong.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct RKSysQtvrSample {
    int64_t offset = 0;
    uint32_t size = 0;
    int64_t time = 0, duration = 0; // in the track's media scale
};

struct RKSysQtvrTrack {
    uint32_t id = 0;
    uint32_t handler = 0; // the media handler's subtype ('vide', 'qtvr', 'pano')
    int32_t width = 0, height = 0;
    uint32_t scale = 0;
    std::vector<RKSysQtvrSample> samples;
    // Track references by kind ('imgt', 'hott'): track ids.
    std::map<uint32_t, std::vector<uint32_t>> references;
    // The first sample description's data after its 16-byte head.
    std::vector<uint8_t> description;
};

struct RKSysQtvrHotSpot {
    uint32_t id = 0;
    uint32_t type = 0;
    // Links only: the node, and the view there (degrees) where its flags
    // say so (1 pan, 2 tilt, 4 field of view).
    uint32_t targetNode = 0;
    uint32_t toValid = 0;
    float toPan = 0, toTilt = 0, toFov = 0;
};

// A panorama sample ('pdat'); angles in degrees.
struct RKSysQtvrPanorama {
    uint32_t imageRefIndex = 0, hotSpotRefIndex = 0;
    float minPan = 0, maxPan = 360, minTilt = 0, maxTilt = 0, minFov = 0, maxFov = 0;
    float defaultPan = 0, defaultTilt = 0, defaultFov = 0;
    uint32_t imageSizeX = 0, imageSizeY = 0;
    uint16_t imageFramesX = 0, imageFramesY = 0;
    uint32_t hotSpotSizeX = 0, hotSpotSizeY = 0;
    uint16_t hotSpotFramesX = 0, hotSpotFramesY = 0;
    uint32_t flags = 0;
    uint32_t panoType = 0;
    // The stored picture is the panorama unrotated (else rotated 90
    // degrees counterclockwise).
    bool Horizontal() const;
};

// An object sample ('obji'): a grid of views, columns across the pan
// range and rows down the tilt range; angles in degrees, the view duration
// in the movie's time scale.
struct RKSysQtvrObject {
    uint16_t movieType = 0, viewStates = 0, defaultViewState = 0, mouseDownViewState = 0;
    uint32_t viewDuration = 0, columns = 0, rows = 0;
    float mouseMotionScale = 0, minPan = 0, maxPan = 0, defaultPan = 0, minTilt = 0, maxTilt = 0, defaultTilt = 0;
    float minFov = 0, fov = 0, defaultFov = 0;
};

struct RKSysQtvrNode {
    uint32_t id = 0;
    uint32_t type = 0; // 'pano' or 'obje'
    int64_t time = 0, duration = 0; // of its VR sample, in the VR track's scale
    bool hasPanorama = false;
    RKSysQtvrPanorama panorama;
    bool hasObject = false;
    RKSysQtvrObject object;
    std::vector<RKSysQtvrHotSpot> hotSpots;
};

struct RKSysQtvrMovie {
    std::vector<RKSysQtvrTrack> tracks;
    int32_t vrTrack = -1, panoTrack = -1, objectTrack = -1; // indexes into tracks
    uint32_t movieScale = 0;
    uint32_t defaultNode = 0;
    std::vector<RKSysQtvrNode> nodes;

    const RKSysQtvrTrack* TrackById(uint32_t id) const;
    const RKSysQtvrNode* Node(uint32_t id) const;
    // The track a node's panorama (or object) track refers to by kind and
    // one-based index.
    const RKSysQtvrTrack* Referenced(uint32_t kind, uint32_t index, bool object = false) const;
    // The samples of track that fall within the node's time, in order, at
    // most limit of them.
    std::vector<RKSysQtvrSample> SamplesOf(const RKSysQtvrTrack& track, const RKSysQtvrNode& node,
                                           size_t limit) const;
    // The last sample of track starting at or before the time (seconds), or null.
    static const RKSysQtvrSample* SampleAt(const RKSysQtvrTrack& track, long double seconds);
};

namespace RKSysQtvr {

constexpr uint32_t Code(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint32_t(uint8_t(s[3]));
}

// Reads the movie at a native path. Answers false, with error set, when
// the file is no movie or holds no VR track; a VR movie whose panorama
// track or node atoms are damaged also answers false.
bool Read(const std::string& path, RKSysQtvrMovie& movie, std::string& error);
// The bytes of one sample (at most 64 MB).
bool ReadSample(const std::string& path, const RKSysQtvrSample& sample, std::vector<uint8_t>& bytes);

// A QT atom container's atoms, for the readers and their tests.
struct Atom {
    uint32_t type = 0, id = 0;
    size_t data = 0, size = 0; // the leaf data, within the container's bytes
    std::vector<Atom> children;
    const Atom* Child(uint32_t type, uint32_t id = 0) const; // id 0: the first of the type
};
bool ParseAtomContainer(const uint8_t* bytes, size_t size, Atom& root, std::string& error);

} // namespace RKSysQtvr
