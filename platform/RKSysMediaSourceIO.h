#pragma once
// A read position over a media source, with FFmpeg's read and seek
// callbacks for an AVIOContext over it: each reader keeps its own.
#include <cstdint>
#include <cstdio>

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include "platform/RKSysMediaSource.h"

struct RKSysMediaSourceIO {
    RKSysMediaSource* source = nullptr;
    int64_t position = 0;

    static int Read(void* opaque, uint8_t* buffer, int size)
    {
        auto* self = static_cast<RKSysMediaSourceIO*>(opaque);
        const int32_t n = self->source->ReadAt(self->position, buffer, size);
        if (n < 0)
            return AVERROR(EIO);
        if (n == 0)
            return AVERROR_EOF;
        self->position += n;
        return n;
    }
    static int64_t Seek(void* opaque, int64_t offset, int whence)
    {
        auto* self = static_cast<RKSysMediaSourceIO*>(opaque);
        const int64_t size = self->source->GetSize();
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return size;
        case SEEK_SET:
            break;
        case SEEK_CUR:
            offset += self->position;
            break;
        case SEEK_END:
            if (size < 0)
                return -1;
            offset += size;
            break;
        default:
            return -1;
        }
        if (offset < 0 || (size >= 0 && offset > size))
            return -1;
        self->position = offset;
        return offset;
    }
};

// The demuxer of a file, or of a source read through its own reader (the
// reader starts at 0); hint names a format to force. The format context and
// the reader's context belong to the caller, freed by RKSysCloseMediaInput
// also after a failed open.
inline bool RKSysOpenMediaInput(AVFormatContext*& format, AVIOContext*& io, RKSysMediaSourceIO& reader,
                                const std::string& path, RKSysMediaSource* source, const char* hint)
{
    constexpr int kIoBuffer = 32768;
    format = avformat_alloc_context();
    if (!format)
        return false;
    if (source) {
        reader.source = source;
        reader.position = 0;
        auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBuffer));
        io = avio_alloc_context(buffer, kIoBuffer, 0, &reader, RKSysMediaSourceIO::Read, nullptr,
                                RKSysMediaSourceIO::Seek);
        if (!io) {
            av_free(buffer);
            return false;
        }
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    const AVInputFormat* forced = hint ? av_find_input_format(hint) : nullptr;
    // A name comes from the publication: it opens a local file and nothing
    // else, so no web address, network protocol or nested reader is
    // reached through it (and a file it names opens files only).
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&format, source ? nullptr : path.c_str(), forced, &options);
    av_dict_free(&options);
    if (opened < 0) {
        format = nullptr; // freed by the failed open
        return false;
    }
    return avformat_find_stream_info(format, nullptr) >= 0;
}

inline void RKSysCloseMediaInput(AVFormatContext*& format, AVIOContext*& io)
{
    if (format)
        avformat_close_input(&format);
    if (io) {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
}

// The decoder of the best stream of a type, decoding on one thread so that
// frames come in stream order, the same on every run; index is the stream's.
inline bool RKSysOpenMediaDecoder(AVFormatContext* format, AVMediaType type, int& index, AVCodecContext*& decoder)
{
    const AVCodec* codec = nullptr;
    index = av_find_best_stream(format, type, -1, -1, &codec, 0);
    if (index < 0 || !codec)
        return false;
    decoder = avcodec_alloc_context3(codec);
    if (!decoder || avcodec_parameters_to_context(decoder, format->streams[index]->codecpar) < 0)
        return false;
    decoder->thread_count = 1;
    return avcodec_open2(decoder, codec, nullptr) >= 0;
}
