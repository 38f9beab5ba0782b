#pragma once
// FFmpeg's own loop, the peer of the video streams: decode the next frame of
// a file's video (from its start again at the end) and convert it into a
// 32-bit buffer with sws_scale.
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace RKBench {

struct FfmpegLoop {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    int index = -1;
    std::vector<uint8_t> buffer;
    int w, h;

    FfmpegLoop(const std::string& path, int width, int height) : w(width), h(height)
    {
        avformat_open_input(&format, path.c_str(), nullptr, nullptr);
        avformat_find_stream_info(format, nullptr);
        const AVCodec* codec = nullptr;
        index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, format->streams[index]->codecpar);
        decoder->thread_count = 1;
        avcodec_open2(decoder, codec, nullptr);
        // The scaler's vector loops write a little past a row's end: the
        // last row's overshoot lands in padding.
        buffer.resize(size_t(w) * h * 4 + 256);
    }
    ~FfmpegLoop()
    {
        sws_freeContext(scaler);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
        av_packet_free(&packet);
        av_frame_free(&frame);
    }
    void Next()
    {
        for (;;) {
            if (avcodec_receive_frame(decoder, frame) == 0)
                break;
            if (av_read_frame(format, packet) < 0) {
                av_seek_frame(format, index, 0, AVSEEK_FLAG_BACKWARD);
                avcodec_flush_buffers(decoder);
                continue;
            }
            if (packet->stream_index == index)
                avcodec_send_packet(decoder, packet);
            av_packet_unref(packet);
        }
        // Made once: a cached context is made anew for every frame, since
        // the scaler records BGR0 as a format with alpha.
        if (!scaler)
            scaler = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), w, h, AV_PIX_FMT_BGR0,
                                    SWS_BICUBIC, nullptr, nullptr, nullptr);
        uint8_t* planes[4] = {buffer.data(), nullptr, nullptr, nullptr};
        int pitches[4] = {w * 4, 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, pitches);
    }
};

} // namespace RKBench
