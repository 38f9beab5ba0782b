#include "platform/RKSysQtvrFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace RKSysQtvrImpl {

using RKSysQtvr::Code;

// Bounds that keep a damaged file from asking for more than a movie of
// this kind can hold.
constexpr uint64_t kMaxMovieAtom = 64u << 20;
constexpr uint64_t kMaxSample = 64u << 20;
constexpr uint32_t kMaxSamples = 1u << 20;
constexpr int kMaxAtomDepth = 16;
constexpr uint32_t kMaxNodes = 4096;
// All tracks' samples together, and the tracks and top-level atoms read.
constexpr uint64_t kMaxAllSamples = 1u << 22;
constexpr size_t kMaxTracks = 1024;
constexpr uint32_t kMaxTopAtoms = 1u << 16;

struct FileCloser {
    void operator()(std::FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Big-endian reads inside a byte range; a read past the end sets bad.
struct Reader {
    const uint8_t* p;
    size_t size;
    size_t at = 0;
    bool bad = false;
    Reader(const uint8_t* bytes, size_t n, size_t start = 0) : p(bytes), size(n), at(start) {}
    bool Has(size_t n) const { return !bad && at <= size && size - at >= n; }
    uint64_t Read(int bytes)
    {
        if (!Has(size_t(bytes))) {
            bad = true;
            at = size;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = v << 8 | p[at++];
        return v;
    }
    uint32_t U32() { return uint32_t(Read(4)); }
    uint16_t U16() { return uint16_t(Read(2)); }
    uint8_t U8() { return uint8_t(Read(1)); }
    float F32()
    {
        const uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    void Skip(size_t n)
    {
        if (!Has(n)) {
            bad = true;
            at = size;
        } else {
            at += n;
        }
    }
};

// A box of the movie atom: its type and its contents' range.
struct Box {
    uint32_t type;
    size_t begin, end;
};

// The boxes inside [begin, end); false on a box that runs past its parent.
bool Boxes(const std::vector<uint8_t>& data, size_t begin, size_t end, std::vector<Box>& out)
{
    out.clear();
    size_t at = begin;
    while (end - at >= 8) {
        Reader r(data.data(), end, at);
        uint64_t size = r.U32();
        const uint32_t type = r.U32();
        size_t head = 8;
        if (size == 1) {
            size = r.Read(8);
            head = 16;
        } else if (size == 0) {
            size = end - at;
        }
        if (r.bad || size < head || size > end - at)
            return false;
        out.push_back(Box{type, at + head, at + size_t(size)});
        at += size_t(size);
    }
    return true;
}

const Box* Find(const std::vector<Box>& boxes, uint32_t type)
{
    for (const Box& b : boxes)
        if (b.type == type)
            return &b;
    return nullptr;
}

// The children of the box of that type found in list, or false.
bool Inside(const std::vector<uint8_t>& data, const std::vector<Box>& list, uint32_t type, std::vector<Box>& out)
{
    const Box* b = Find(list, type);
    return b && Boxes(data, b->begin, b->end, out);
}

bool ReadSampleTable(const std::vector<uint8_t>& data, const std::vector<Box>& stbl, RKSysQtvrTrack& track,
                     std::string& error)
{
    const Box* stsd = Find(stbl, Code("stsd"));
    const Box* stts = Find(stbl, Code("stts"));
    const Box* stsc = Find(stbl, Code("stsc"));
    const Box* stsz = Find(stbl, Code("stsz"));
    const Box* stco = Find(stbl, Code("stco"));
    const Box* co64 = Find(stbl, Code("co64"));
    if (!stts || !stsc || !stsz || (!stco && !co64)) {
        error = "a track's sample table is incomplete";
        return false;
    }
    if (stsd) {
        Reader r(data.data(), stsd->end, stsd->begin);
        r.Skip(4);
        if (r.U32() > 0) {
            const uint32_t size = r.U32();
            if (!r.bad && size >= 16 && size - 4 <= stsd->end - r.at) {
                const size_t start = r.at + 12;
                track.description.assign(data.begin() + ptrdiff_t(start), data.begin() + ptrdiff_t(r.at - 4 + size));
            }
        }
    }
    // Sizes.
    Reader sz(data.data(), stsz->end, stsz->begin);
    sz.Skip(4);
    const uint32_t fixed = sz.U32(), count = sz.U32();
    if (sz.bad || count > kMaxSamples || (fixed == 0 && !sz.Has(size_t(count) * 4))) {
        error = "a track's sample sizes are damaged";
        return false;
    }
    track.samples.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        track.samples[i].size = fixed ? fixed : sz.U32();
    // Times.
    Reader ts(data.data(), stts->end, stts->begin);
    ts.Skip(4);
    const uint32_t runs = ts.U32();
    if (ts.bad || !ts.Has(size_t(runs) * 8)) {
        error = "a track's sample times are damaged";
        return false;
    }
    int64_t time = 0;
    uint32_t n = 0;
    for (uint32_t i = 0; i < runs && n < count; ++i) {
        const uint32_t c = ts.U32(), d = ts.U32();
        for (uint32_t k = 0; k < c && n < count; ++k, ++n) {
            track.samples[n].time = time;
            track.samples[n].duration = d;
            time += d;
        }
    }
    if (n < count) {
        error = "a track's sample times do not cover its samples";
        return false;
    }
    // Chunk offsets.
    std::vector<int64_t> chunks;
    const Box* co = stco ? stco : co64;
    Reader cr(data.data(), co->end, co->begin);
    cr.Skip(4);
    const uint32_t chunkCount = cr.U32();
    const int width = stco ? 4 : 8;
    if (cr.bad || chunkCount > kMaxSamples || !cr.Has(size_t(chunkCount) * size_t(width))) {
        error = "a track's chunk offsets are damaged";
        return false;
    }
    for (uint32_t i = 0; i < chunkCount; ++i)
        chunks.push_back(int64_t(cr.Read(width)));
    // Samples to chunks.
    Reader sc(data.data(), stsc->end, stsc->begin);
    sc.Skip(4);
    const uint32_t entries = sc.U32();
    if (sc.bad || !sc.Has(size_t(entries) * 12)) {
        error = "a track's sample-to-chunk table is damaged";
        return false;
    }
    struct Entry {
        uint32_t first, perChunk;
    };
    std::vector<Entry> table;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t first = sc.U32(), per = sc.U32();
        sc.U32();
        if (first == 0 || (!table.empty() && first <= table.back().first) || per == 0) {
            error = "a track's sample-to-chunk table is damaged";
            return false;
        }
        table.push_back(Entry{first, per});
    }
    uint32_t sample = 0;
    for (size_t e = 0; e < table.size() && sample < count; ++e) {
        const uint32_t last = e + 1 < table.size() ? table[e + 1].first - 1 : chunkCount;
        for (uint32_t c = table[e].first; c <= last && c <= chunkCount && sample < count; ++c) {
            int64_t offset = chunks[c - 1];
            for (uint32_t k = 0; k < table[e].perChunk && sample < count; ++k, ++sample) {
                track.samples[sample].offset = offset;
                offset += track.samples[sample].size;
            }
        }
    }
    if (sample < count) {
        error = "a track's chunks do not hold its samples";
        return false;
    }
    return true;
}

bool ReadTrack(const std::vector<uint8_t>& data, const Box& trak, RKSysQtvrTrack& track, std::string& error)
{
    std::vector<Box> kids, mdia, minf, stbl;
    if (!Boxes(data, trak.begin, trak.end, kids)) {
        error = "a track atom is damaged";
        return false;
    }
    if (const Box* tkhd = Find(kids, Code("tkhd"))) {
        Reader r(data.data(), tkhd->end, tkhd->begin);
        const uint8_t version = r.U8();
        r.Skip(3);
        r.Skip(version == 1 ? 16 : 8);
        track.id = r.U32();
        r.Skip(4);
        r.Skip(version == 1 ? 8 : 4);
        r.Skip(8 + 8 + 36);
        track.width = int32_t(r.U32() >> 16);
        track.height = int32_t(r.U32() >> 16);
        if (r.bad) {
            error = "a track header is damaged";
            return false;
        }
    }
    std::vector<Box> tref, refs;
    if (Inside(data, kids, Code("tref"), refs))
        for (const Box& b : refs) {
            Reader r(data.data(), b.end, b.begin);
            auto& ids = track.references[b.type];
            while (r.Has(4))
                ids.push_back(r.U32());
        }
    if (!Inside(data, kids, Code("mdia"), mdia)) {
        error = "a track has no media atom";
        return false;
    }
    if (const Box* mdhd = Find(mdia, Code("mdhd"))) {
        Reader r(data.data(), mdhd->end, mdhd->begin);
        const uint8_t version = r.U8();
        r.Skip(3 + (version == 1 ? 16 : 8));
        track.scale = r.U32();
    }
    if (const Box* hdlr = Find(mdia, Code("hdlr"))) {
        Reader r(data.data(), hdlr->end, hdlr->begin);
        r.Skip(8);
        track.handler = r.U32();
    }
    if (!Inside(data, mdia, Code("minf"), minf) || !Inside(data, minf, Code("stbl"), stbl)) {
        error = "a track has no sample table";
        return false;
    }
    return ReadSampleTable(data, stbl, track, error);
}

bool ParseAtoms(const uint8_t* bytes, size_t begin, size_t end, int depth, std::vector<RKSysQtvr::Atom>& out,
                uint32_t count, std::string& error)
{
    if (depth > kMaxAtomDepth) {
        error = "the atoms nest too deeply";
        return false;
    }
    size_t at = begin;
    for (uint32_t i = 0; i < count; ++i) {
        Reader r(bytes, end, at);
        const uint32_t size = r.U32();
        RKSysQtvr::Atom atom;
        atom.type = r.U32();
        atom.id = r.U32();
        r.Skip(2);
        const uint16_t children = r.U16();
        r.Skip(4);
        if (r.bad || size < 20 || size > end - at) {
            error = "an atom runs past its container";
            return false;
        }
        atom.data = at + 20;
        atom.size = size - 20;
        if (children && !ParseAtoms(bytes, atom.data, at + size, depth + 1, atom.children, children, error))
            return false;
        out.push_back(std::move(atom));
        at += size;
    }
    return true;
}

// Reads a whole sample into an atom container.
bool SampleAtoms(const std::string& path, const RKSysQtvrSample& sample, std::vector<uint8_t>& bytes,
                 RKSysQtvr::Atom& root, std::string& error)
{
    if (!RKSysQtvr::ReadSample(path, sample, bytes)) {
        error = "a VR sample cannot be read";
        return false;
    }
    return RKSysQtvr::ParseAtomContainer(bytes.data(), bytes.size(), root, error);
}

bool ReadPanorama(const uint8_t* bytes, const RKSysQtvr::Atom& pdat, RKSysQtvrPanorama& p, std::string& error)
{
    Reader r(bytes, pdat.data + pdat.size, pdat.data);
    r.Skip(4);
    p.imageRefIndex = r.U32();
    p.hotSpotRefIndex = r.U32();
    p.minPan = r.F32();
    p.maxPan = r.F32();
    p.minTilt = r.F32();
    p.maxTilt = r.F32();
    p.minFov = r.F32();
    p.maxFov = r.F32();
    p.defaultPan = r.F32();
    p.defaultTilt = r.F32();
    p.defaultFov = r.F32();
    p.imageSizeX = r.U32();
    p.imageSizeY = r.U32();
    p.imageFramesX = r.U16();
    p.imageFramesY = r.U16();
    p.hotSpotSizeX = r.U32();
    p.hotSpotSizeY = r.U32();
    p.hotSpotFramesX = r.U16();
    p.hotSpotFramesY = r.U16();
    p.flags = r.U32();
    if (r.Has(4))
        p.panoType = r.U32();
    if (r.bad) {
        error = "the panorama sample atom is too short";
        return false;
    }
    const float angles[] = {p.minPan, p.maxPan, p.minTilt, p.maxTilt, p.minFov, p.maxFov,
                            p.defaultPan, p.defaultTilt, p.defaultFov};
    for (float a : angles)
        if (!(a >= -3600.0f && a <= 3600.0f)) {
            error = "the panorama's angles are out of range";
            return false;
        }
    return true;
}

bool ReadObject(const uint8_t* bytes, const RKSysQtvr::Atom& obji, RKSysQtvrObject& o, std::string& error)
{
    Reader r(bytes, obji.data + obji.size, obji.data);
    r.Skip(4);
    o.movieType = r.U16();
    o.viewStates = r.U16();
    o.defaultViewState = r.U16();
    o.mouseDownViewState = r.U16();
    o.viewDuration = r.U32();
    o.columns = r.U32();
    o.rows = r.U32();
    o.mouseMotionScale = r.F32();
    o.minPan = r.F32();
    o.maxPan = r.F32();
    o.defaultPan = r.F32();
    o.minTilt = r.F32();
    o.maxTilt = r.F32();
    o.defaultTilt = r.F32();
    o.minFov = r.F32();
    o.fov = r.F32();
    o.defaultFov = r.F32();
    if (r.bad) {
        error = "the object sample atom is too short";
        return false;
    }
    const float angles[] = {o.mouseMotionScale, o.minPan, o.maxPan, o.defaultPan, o.minTilt,
                            o.maxTilt, o.defaultTilt, o.minFov, o.fov, o.defaultFov};
    for (float a : angles)
        if (!(a >= -3600.0f && a <= 3600.0f)) {
            error = "the object's angles are out of range";
            return false;
        }
    if (o.columns == 0 || o.rows == 0 || uint64_t(o.columns) * o.rows > 4096) {
        error = "the object's views are out of range";
        return false;
    }
    return true;
}

bool ReadNodeInfo(const uint8_t* bytes, const RKSysQtvr::Atom& root, RKSysQtvrNode& node)
{
    if (const RKSysQtvr::Atom* ndhd = root.Child(Code("ndhd"))) {
        Reader r(bytes, ndhd->data + ndhd->size, ndhd->data);
        r.Skip(4);
        const uint32_t type = r.U32(), id = r.U32();
        if (!r.bad) {
            node.type = type;
            // The node's own header names it; the world's list only stands in.
            if (id)
                node.id = id;
        }
    }
    const RKSysQtvr::Atom* parent = root.Child(Code("hspa"));
    if (!parent)
        return true;
    for (const RKSysQtvr::Atom& spot : parent->children) {
        if (spot.type != Code("hots"))
            continue;
        RKSysQtvrHotSpot h;
        h.id = spot.id;
        if (const RKSysQtvr::Atom* info = spot.Child(Code("hsin"))) {
            Reader r(bytes, info->data + info->size, info->data);
            r.Skip(4);
            h.type = r.U32();
        }
        if (const RKSysQtvr::Atom* link = spot.Child(Code("link"))) {
            Reader r(bytes, link->data + link->size, link->data);
            r.Skip(4);
            h.targetNode = r.U32();
            // The view it comes from (flags, three angles, a centre), then
            // the one it goes to.
            r.Skip(4 + 12 + 8);
            const uint32_t valid = r.U32();
            const float pan = r.F32(), tilt = r.F32(), fov = r.F32();
            if (!r.bad && std::isfinite(pan) && std::isfinite(tilt) && std::isfinite(fov)) {
                h.toValid = valid;
                h.toPan = pan;
                h.toTilt = tilt;
                h.toFov = fov;
            }
        }
        node.hotSpots.push_back(h);
    }
    return true;
}

} // namespace RKSysQtvrImpl

bool RKSysQtvrPanorama::Horizontal() const
{
    // The orientation is the type's when given, else the flags' (bit 1).
    if (panoType == RKSysQtvr::Code("hcyl"))
        return true;
    if (panoType == RKSysQtvr::Code("vcyl"))
        return false;
    return (flags & 2) != 0;
}

const RKSysQtvr::Atom* RKSysQtvr::Atom::Child(uint32_t t, uint32_t wanted) const
{
    for (const Atom& a : children)
        if (a.type == t && (wanted == 0 || a.id == wanted))
            return &a;
    return nullptr;
}

bool RKSysQtvr::ParseAtomContainer(const uint8_t* bytes, size_t size, Atom& root, std::string& error)
{
    root = Atom{};
    // Ten reserved bytes and a lock count, then the root atom.
    if (size < 12 + 20) {
        error = "an atom container is too short";
        return false;
    }
    std::vector<Atom> top;
    if (!RKSysQtvrImpl::ParseAtoms(bytes, 12, size, 0, top, 1, error))
        return false;
    root = std::move(top.front());
    return true;
}

bool RKSysQtvr::ReadSample(const std::string& path, const RKSysQtvrSample& sample, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (sample.size > RKSysQtvrImpl::kMaxSample || sample.offset < 0)
        return false;
    RKSysQtvrImpl::File f(std::fopen(path.c_str(), "rb"));
    if (!f || fseeko(f.get(), off_t(sample.offset), SEEK_SET) != 0)
        return false;
    bytes.resize(sample.size);
    return std::fread(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
}

const RKSysQtvrTrack* RKSysQtvrMovie::TrackById(uint32_t id) const
{
    for (const RKSysQtvrTrack& t : tracks)
        if (t.id == id)
            return &t;
    return nullptr;
}

const RKSysQtvrNode* RKSysQtvrMovie::Node(uint32_t id) const
{
    for (const RKSysQtvrNode& n : nodes)
        if (n.id == id)
            return &n;
    return nullptr;
}

const RKSysQtvrTrack* RKSysQtvrMovie::Referenced(uint32_t kind, uint32_t index, bool object) const
{
    const int32_t from = object ? objectTrack : panoTrack;
    if (from < 0)
        return nullptr;
    const auto& refs = tracks[size_t(from)].references;
    auto it = refs.find(kind);
    if (it == refs.end() || index < 1 || index > it->second.size())
        return nullptr;
    return TrackById(it->second[index - 1]);
}

std::vector<RKSysQtvrSample> RKSysQtvrMovie::SamplesOf(const RKSysQtvrTrack& track, const RKSysQtvrNode& node,
                                                      size_t limit) const
{
    std::vector<RKSysQtvrSample> out;
    const uint32_t vrScale = vrTrack >= 0 ? tracks[size_t(vrTrack)].scale : 0;
    if (!vrScale || !track.scale)
        return out;
    // Compared in seconds; the samples' times only grow, so the first is
    // found by halving.
    const long double start = (long double)node.time / vrScale, end = (long double)(node.time + node.duration) / vrScale;
    const auto first = std::lower_bound(track.samples.begin(), track.samples.end(), start,
                                        [&](const RKSysQtvrSample& s, long double t) {
                                            return (long double)s.time / track.scale < t;
                                        });
    for (auto it = first; it != track.samples.end() && out.size() < limit; ++it) {
        if (node.duration > 0 && (long double)it->time / track.scale >= end)
            break;
        out.push_back(*it);
    }
    return out;
}

const RKSysQtvrSample* RKSysQtvrMovie::SampleAt(const RKSysQtvrTrack& track, long double seconds)
{
    if (!track.scale || track.samples.empty())
        return nullptr;
    const auto after = std::upper_bound(track.samples.begin(), track.samples.end(), seconds + 1e-9L,
                                        [&](long double t, const RKSysQtvrSample& s) {
                                            return t < (long double)s.time / track.scale;
                                        });
    return after == track.samples.begin() ? nullptr : &*(after - 1);
}

bool RKSysQtvr::Read(const std::string& path, RKSysQtvrMovie& movie, std::string& error)
{
    using namespace RKSysQtvrImpl;
    movie = RKSysQtvrMovie{};
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        error = "the file cannot be opened";
        return false;
    }
    // The movie atom among the top-level atoms.
    std::vector<uint8_t> moov;
    int64_t at = 0;
    for (uint32_t atoms = 0; atoms < kMaxTopAtoms; ++atoms) {
        uint8_t head[16];
        if (fseeko(f.get(), off_t(at), SEEK_SET) != 0 || std::fread(head, 1, 8, f.get()) != 8)
            break;
        uint64_t size = uint64_t(head[0]) << 24 | uint64_t(head[1]) << 16 | uint64_t(head[2]) << 8 | head[3];
        const uint32_t type = uint32_t(head[4]) << 24 | uint32_t(head[5]) << 16 | uint32_t(head[6]) << 8 | head[7];
        uint64_t headSize = 8;
        if (size == 1) {
            if (std::fread(head + 8, 1, 8, f.get()) != 8)
                break;
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = size << 8 | head[i];
            headSize = 16;
        }
        if (size == 0 || size < headSize)
            break;
        if (type == Code("moov")) {
            if (size - headSize > kMaxMovieAtom) {
                error = "the movie atom is too large";
                return false;
            }
            moov.resize(size_t(size - headSize));
            if (std::fread(moov.data(), 1, moov.size(), f.get()) != moov.size()) {
                error = "the movie atom is cut short";
                return false;
            }
            break;
        }
        if (size > uint64_t(INT64_MAX) - uint64_t(at))
            break;
        at += int64_t(size);
    }
    f.reset();
    if (moov.empty()) {
        error = "the file has no movie atom";
        return false;
    }
    std::vector<Box> top;
    if (!Boxes(moov, 0, moov.size(), top)) {
        error = "the movie atom is damaged";
        return false;
    }
    if (const Box* mvhd = Find(top, Code("mvhd"))) {
        Reader r(moov.data(), mvhd->end, mvhd->begin);
        const uint8_t version = r.U8();
        r.Skip(3 + (version == 1 ? 16 : 8));
        movie.movieScale = r.U32();
    }
    uint64_t allSamples = 0;
    for (const Box& b : top) {
        if (b.type != Code("trak"))
            continue;
        RKSysQtvrTrack track;
        if (!ReadTrack(moov, b, track, error))
            return false;
        allSamples += track.samples.size();
        if (allSamples > kMaxAllSamples || movie.tracks.size() >= kMaxTracks) {
            error = "the movie has too many tracks or samples";
            return false;
        }
        if (track.handler == Code("qtvr") && movie.vrTrack < 0)
            movie.vrTrack = int32_t(movie.tracks.size());
        if (track.handler == Code("pano") && movie.panoTrack < 0)
            movie.panoTrack = int32_t(movie.tracks.size());
        if (track.handler == Code("obje") && movie.objectTrack < 0)
            movie.objectTrack = int32_t(movie.tracks.size());
        movie.tracks.push_back(std::move(track));
    }
    if (movie.vrTrack < 0) {
        error = "the movie has no QuickTime VR track";
        return false;
    }
    const RKSysQtvrTrack& vr = movie.tracks[size_t(movie.vrTrack)];
    // The world: the default node and the node list.
    std::vector<uint8_t> bytes;
    Atom world;
    if (vr.description.empty() || !ParseAtomContainer(vr.description.data(), vr.description.size(), world, error)) {
        error = "the VR world atom is missing or damaged" + (error.empty() ? std::string() : ": " + error);
        return false;
    }
    if (const Atom* header = world.Child(Code("vrsc"))) {
        Reader r(vr.description.data(), header->data + header->size, header->data);
        r.Skip(8);
        movie.defaultNode = r.U32();
    }
    if (vr.samples.size() > kMaxNodes) {
        error = "the movie has too many nodes";
        return false;
    }
    std::vector<uint32_t> listed;
    if (const Atom* parent = world.Child(Code("vrnp")))
        for (const Atom& n : parent->children)
            if (n.type == Code("vrni"))
                listed.push_back(n.id);
    // A node a VR sample, in order.
    for (size_t i = 0; i < vr.samples.size(); ++i) {
        RKSysQtvrNode node;
        node.id = i < listed.size() ? listed[i] : 0;
        node.time = vr.samples[i].time;
        node.duration = vr.samples[i].duration;
        Atom info;
        if (!SampleAtoms(path, vr.samples[i], bytes, info, error))
            return false;
        ReadNodeInfo(bytes.data(), info, node);
        if (!node.id)
            node.id = uint32_t(i + 1);
        movie.nodes.push_back(std::move(node));
    }
    if (movie.nodes.empty()) {
        error = "the movie has no nodes";
        return false;
    }
    if (!movie.Node(movie.defaultNode))
        movie.defaultNode = movie.nodes.front().id;
    // Each panoramic node's panorama sample: the one at the node's time.
    if (movie.panoTrack >= 0) {
        const RKSysQtvrTrack& pano = movie.tracks[size_t(movie.panoTrack)];
        for (RKSysQtvrNode& node : movie.nodes) {
            const std::vector<RKSysQtvrSample> samples = movie.SamplesOf(pano, node, 1);
            if (samples.empty())
                continue;
            Atom root;
            if (!SampleAtoms(path, samples.front(), bytes, root, error))
                return false;
            const Atom* pdat = root.Child(Code("pdat"));
            if (!pdat) {
                error = "a panorama sample has no panorama sample atom";
                return false;
            }
            if (!ReadPanorama(bytes.data(), *pdat, node.panorama, error))
                return false;
            node.hasPanorama = true;
            if (!node.type)
                node.type = Code("pano");
        }
    }
    // Each object node's object sample.
    if (movie.objectTrack >= 0) {
        const RKSysQtvrTrack& object = movie.tracks[size_t(movie.objectTrack)];
        for (RKSysQtvrNode& node : movie.nodes) {
            if (node.hasPanorama)
                continue;
            const std::vector<RKSysQtvrSample> samples = movie.SamplesOf(object, node, 1);
            if (samples.empty())
                continue;
            Atom root;
            if (!SampleAtoms(path, samples.front(), bytes, root, error))
                return false;
            const Atom* obji = root.Child(Code("obji"));
            if (!obji) {
                error = "an object sample has no object sample atom";
                return false;
            }
            if (!ReadObject(bytes.data(), *obji, node.object, error))
                return false;
            node.hasObject = true;
            node.type = Code("obje");
        }
    }
    return true;
}
