#include "platform/RKSysMovieVRDecode.h"

#include <algorithm>
#include <cmath>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "platform/RKSysMediaSourceIO.h"

namespace RKSysPanoramaDecodeImpl {

using RKSysQtvr::Code;

constexpr double kDegree = 3.14159265358979323846 / 180.0;
constexpr int64_t kMaxPixels = int64_t(1) << 26;
constexpr uint32_t kMaxTiles = 4096;

// The frames of one track's samples, decoded with the codec the demuxer
// reads from the track's description.
class TileDecoder {
public:
    ~TileDecoder()
    {
        if (m_scale)
            sws_freeContext(m_scale);
        if (m_frame)
            av_frame_free(&m_frame);
        if (m_codec)
            avcodec_free_context(&m_codec);
        RKSysCloseMediaInput(m_format, m_io);
    }
    bool Open(const std::string& path, uint32_t trackId, std::string& error)
    {
        if (!RKSysOpenMediaInput(m_format, m_io, m_reader, path, nullptr, nullptr)) {
            error = "the media layer cannot open the movie";
            return false;
        }
        const AVStream* stream = nullptr;
        for (unsigned i = 0; i < m_format->nb_streams; ++i)
            if (uint32_t(m_format->streams[i]->id) == trackId)
                stream = m_format->streams[i];
        if (!stream || stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
            error = "a tile track is no video track";
            return false;
        }
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        m_codec = codec ? avcodec_alloc_context3(codec) : nullptr;
        m_frame = av_frame_alloc();
        if (!m_codec || !m_frame || avcodec_parameters_to_context(m_codec, stream->codecpar) < 0 ||
            avcodec_open2(m_codec, codec, nullptr) < 0) {
            error = "the tiles' codec is not available";
            return false;
        }
        return true;
    }
    // One sample; with ids its 8-bit values, else 0x00RRGGBB pixels. A
    // size of 0 takes the frame's own.
    bool Decode(const std::vector<uint8_t>& bytes, int32_t& w, int32_t& h, bool ids, std::vector<uint32_t>& pixels,
                std::vector<uint8_t>& values, std::string& error)
    {
        AVPacket* packet = av_packet_alloc();
        bool got = false;
        if (packet && av_new_packet(packet, int(bytes.size())) == 0) {
            std::copy(bytes.begin(), bytes.end(), packet->data);
            packet->flags |= AV_PKT_FLAG_KEY;
            if (avcodec_send_packet(m_codec, packet) == 0)
                got = avcodec_receive_frame(m_codec, m_frame) == 0;
        }
        av_packet_free(&packet);
        if (!got) {
            error = "a tile does not decode";
            return false;
        }
        bool ok = true;
        if (w <= 0 && h <= 0 && m_frame->width > 0 && m_frame->height > 0 &&
            int64_t(m_frame->width) * m_frame->height <= kMaxPixels) {
            w = m_frame->width;
            h = m_frame->height;
        }
        if (m_frame->width != w || m_frame->height != h) {
            error = "a tile's size is not the panorama's";
            ok = false;
        } else if (ids) {
            const auto format = AVPixelFormat(m_frame->format);
            if (format != AV_PIX_FMT_PAL8 && format != AV_PIX_FMT_GRAY8) {
                error = "the hot-spot tiles are not 8-bit";
                ok = false;
            } else {
                values.resize(size_t(w) * size_t(h));
                for (int32_t y = 0; y < h; ++y) {
                    const uint8_t* row = m_frame->data[0] + ptrdiff_t(y) * m_frame->linesize[0];
                    std::copy(row, row + w, &values[size_t(y) * size_t(w)]);
                }
            }
        } else {
            m_scale = sws_getCachedContext(m_scale, w, h, AVPixelFormat(m_frame->format), w, h, AV_PIX_FMT_BGR0,
                                           SWS_POINT, nullptr, nullptr, nullptr);
            pixels.resize(size_t(w) * size_t(h));
            uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(pixels.data()), nullptr, nullptr, nullptr};
            int strides[4] = {w * 4, 0, 0, 0};
            if (!m_scale || sws_scale(m_scale, m_frame->data, m_frame->linesize, 0, h, planes, strides) != h) {
                error = "a tile cannot be converted";
                ok = false;
            }
            for (uint32_t& p : pixels)
                p &= 0x00FFFFFF;
        }
        av_frame_unref(m_frame);
        return ok;
    }

private:
    AVFormatContext* m_format = nullptr;
    AVIOContext* m_io = nullptr;
    RKSysMediaSourceIO m_reader;
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    SwsContext* m_scale = nullptr;
};

// The stored picture of sizeX x sizeY in framesX x framesY tiles (raster
// order) from the node's samples of the track, put back into the
// panorama's orientation: a picture stored rotated 90 degrees
// counterclockwise is turned back (stored (sx, sy) is panorama
// (width - 1 - sy, sx)).
template <class T>
bool Assemble(const std::string& path, const RKSysQtvrTrack& track, const std::vector<RKSysQtvrSample>& samples,
              uint32_t sizeX, uint32_t sizeY, uint16_t framesX, uint16_t framesY, bool horizontal, bool ids,
              std::vector<T>& out, int32_t& width, int32_t& height, std::string& error)
{
    if (!sizeX || !sizeY || !framesX || !framesY || sizeX % framesX || sizeY % framesY ||
        int64_t(sizeX) * sizeY > kMaxPixels || uint32_t(framesX) * framesY > kMaxTiles) {
        error = "the panorama's image size or tiles are out of range";
        return false;
    }
    const uint32_t tiles = uint32_t(framesX) * framesY;
    if (samples.size() < tiles) {
        error = "the tile track holds fewer tiles than the panorama has";
        return false;
    }
    TileDecoder decoder;
    if (!decoder.Open(path, track.id, error))
        return false;
    const int32_t tw = int32_t(sizeX / framesX), th = int32_t(sizeY / framesY);
    std::vector<T> stored(size_t(sizeX) * sizeY);
    std::vector<uint8_t> bytes, values;
    std::vector<uint32_t> pixels;
    for (uint32_t t = 0; t < tiles; ++t) {
        if (!RKSysQtvr::ReadSample(path, samples[t], bytes)) {
            error = "a tile cannot be read";
            return false;
        }
        int32_t w = tw, h = th;
        if (!decoder.Decode(bytes, w, h, ids, pixels, values, error))
            return false;
        const size_t left = size_t(t % framesX) * size_t(tw), top = size_t(t / framesX) * size_t(th);
        for (int32_t y = 0; y < th; ++y)
            for (int32_t x = 0; x < tw; ++x) {
                const size_t from = size_t(y) * size_t(tw) + size_t(x);
                stored[(top + size_t(y)) * sizeX + left + size_t(x)] = ids ? T(values[from]) : T(pixels[from]);
            }
    }
    if (horizontal) {
        width = int32_t(sizeX);
        height = int32_t(sizeY);
        out = std::move(stored);
        return true;
    }
    width = int32_t(sizeY);
    height = int32_t(sizeX);
    out.resize(stored.size());
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            out[size_t(y) * size_t(width) + size_t(x)] = stored[size_t(width - 1 - x) * sizeX + size_t(y)];
    return true;
}

} // namespace RKSysPanoramaDecodeImpl

bool RKSysPanoramaDecode::Node(const std::string& path, const RKSysQtvrMovie& file, const RKSysQtvrNode& node,
                               RKSysPanoramaNodeImage& image, std::string& error)
{
    using namespace RKSysPanoramaDecodeImpl;
    if (!node.hasPanorama) {
        error = "the node has no panorama sample";
        return false;
    }
    const RKSysQtvrPanorama& p = node.panorama;
    if (p.panoType == Code("cube")) {
        error = "cubic panoramas are not shown";
        return false;
    }
    if (p.panoType != 0 && p.panoType != Code("hcyl") && p.panoType != Code("vcyl")) {
        error = "the panorama's type is unknown";
        return false;
    }
    const RKSysQtvrTrack* track = file.Referenced(Code("imgt"), p.imageRefIndex);
    if (!track) {
        error = "the panorama's image track is missing";
        return false;
    }
    // A rotated picture may be described by the panorama's own size (wider
    // than high) and its strips across: the stored picture's, turned.
    const bool horizontal = p.Horizontal();
    auto stored = [&](uint32_t& x, uint32_t& y, uint16_t& fx, uint16_t& fy) {
        if (!horizontal && x > y) {
            std::swap(x, y);
            std::swap(fx, fy);
        }
    };
    uint32_t sx = p.imageSizeX, sy = p.imageSizeY, hx = p.hotSpotSizeX, hy = p.hotSpotSizeY;
    uint16_t fx = p.imageFramesX, fy = p.imageFramesY, hfx = p.hotSpotFramesX, hfy = p.hotSpotFramesY;
    stored(sx, sy, fx, fy);
    stored(hx, hy, hfx, hfy);
    RKSysCylinder& c = image.cylinder;
    if (!Assemble(path, *track, file.SamplesOf(*track, node, kMaxTiles), sx, sy, fx, fy, horizontal, false, c.pixels,
                  c.width, c.height, error))
        return false;
    if (const RKSysQtvrTrack* hot = file.Referenced(Code("hott"), p.hotSpotRefIndex)) {
        std::string ignored;
        if (!Assemble(path, *hot, file.SamplesOf(*hot, node, kMaxTiles), hx, hy, hfx, hfy, horizontal, true,
                      c.hotSpots, c.hotWidth, c.hotHeight, ignored)) {
            c.hotSpots.clear();
            c.hotWidth = c.hotHeight = 0;
        }
    }
    c.minPan = p.minPan * kDegree;
    c.maxPan = p.maxPan * kDegree;
    if (!(c.maxPan > c.minPan)) {
        c.minPan = 0;
        c.maxPan = 360 * kDegree;
    }
    if (p.maxTilt > p.minTilt && p.maxTilt < 90 && p.minTilt > -90) {
        c.minTilt = p.minTilt * kDegree;
        c.maxTilt = p.maxTilt * kDegree;
    } else {
        // The picture's own height about the horizon.
        c.maxTilt = std::atan((c.height / 2.0) / c.Radius());
        c.minTilt = -c.maxTilt;
    }
    const double span = c.maxTilt - c.minTilt;
    image.maxFov = p.maxFov > 0 ? std::min(p.maxFov * kDegree, span) : span;
    image.minFov = std::min(p.minFov > 0 ? p.minFov * kDegree : 5 * kDegree, image.maxFov);
    image.defaultPan = p.defaultPan * kDegree;
    image.defaultTilt = p.defaultTilt * kDegree;
    image.defaultFov = p.defaultFov > 0 ? p.defaultFov * kDegree : image.maxFov;
    return true;
}

bool RKSysPanoramaDecode::ObjectView(const std::string& path, const RKSysQtvrMovie& file, const RKSysQtvrNode& node,
                                     uint32_t view, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height,
                                     std::string& error)
{
    using namespace RKSysPanoramaDecodeImpl;
    const RKSysQtvrTrack* track = file.Referenced(Code("imgt"), 1, true);
    for (size_t i = 0; !track && i < file.tracks.size(); ++i)
        if (file.tracks[i].handler == Code("vide"))
            track = &file.tracks[i];
    if (!track || !track->scale || file.vrTrack < 0) {
        error = "the object's image track is missing";
        return false;
    }
    // View k starts k view durations (in the movie's scale) after the node.
    const uint32_t vrScale = file.tracks[size_t(file.vrTrack)].scale;
    const uint32_t movieScale = file.movieScale ? file.movieScale : vrScale;
    const std::vector<RKSysQtvrSample> first = file.SamplesOf(*track, node, 1);
    if (first.empty() || !vrScale || !movieScale) {
        error = "the object has no views";
        return false;
    }
    const long double at = (long double)node.time / vrScale + (long double)view * node.object.viewDuration / movieScale;
    const RKSysQtvrSample* found = RKSysQtvrMovie::SampleAt(*track, at);
    const RKSysQtvrSample* chosen = found && found->time >= first.front().time ? found : &first.front();
    TileDecoder decoder;
    std::vector<uint8_t> bytes, values;
    if (!decoder.Open(path, track->id, error))
        return false;
    if (!RKSysQtvr::ReadSample(path, *chosen, bytes)) {
        error = "a view cannot be read";
        return false;
    }
    width = height = 0;
    return decoder.Decode(bytes, width, height, false, pixels, values, error);
}
