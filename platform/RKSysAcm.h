#pragma once
// The audio compression manager: conversion streams between wave formats.
// PCM of 8 or 16 bits converts to PCM of any channel count (1 or 2), sample
// size (8 or 16 bits) and rate. Every other format FFmpeg decodes (PCM of
// 24-64 bits, float, A-law, µ-law, the ADPCM kinds, GSM, MPEG audio, G.726
// ..., also behind the extensible record with its channel mask) converts to
// 16-bit PCM of its own rate and channels; more than two channels fold to
// stereo or mono. Other pairs are not possible, as with a system that has
// no codec for them; callers chain two streams through 16-bit PCM where one
// does not do.
//
// Formats are passed as a pointer to the 18-byte record followed by its
// cbSize extra bytes (tag 1 needs none).
#include <cstdint>

#include "platform/RKSysWaveFormat.h"

struct RKSysAcmStream;
using RKSysHACMSTREAM = RKSysAcmStream*;

constexpr uint32_t RKSYS_MMSYSERR_NOERROR = 0;
constexpr uint32_t RKSYS_MMSYSERR_INVALHANDLE = 5;
constexpr uint32_t RKSYS_MMSYSERR_INVALPARAM = 11;
constexpr uint32_t RKSYS_ACMERR_NOTPOSSIBLE = 512;
constexpr uint32_t RKSYS_ACMERR_UNPREPARED = 514;

constexpr uint32_t RKSYS_ACM_STREAMOPENF_QUERY = 0x00000001;
constexpr uint32_t RKSYS_ACM_STREAMOPENF_NONREALTIME = 0x00000004;
constexpr uint32_t RKSYS_ACM_STREAMSIZEF_SOURCE = 0x00000000;
constexpr uint32_t RKSYS_ACM_STREAMSIZEF_DESTINATION = 0x00000001;
// Convert: the last block of the stream; what the stream still holds comes out.
constexpr uint32_t RKSYS_ACM_STREAMCONVERTF_END = 0x00000020;

constexpr uint32_t RKSYS_ACMSTREAMHEADER_STATUSF_DONE = 0x00010000;
constexpr uint32_t RKSYS_ACMSTREAMHEADER_STATUSF_PREPARED = 0x00020000;

struct RKSysAcmStreamHeader {
    uint32_t fdwStatus = 0;
    const uint8_t* pbSrc = nullptr;
    uint32_t cbSrcLength = 0;
    uint32_t cbSrcLengthUsed = 0;
    uint8_t* pbDst = nullptr;
    uint32_t cbDstLength = 0;
    uint32_t cbDstLengthUsed = 0;
};

// With RKSYS_ACM_STREAMOPENF_QUERY only tells whether the pair converts
// (out may be null); otherwise opens a stream.
uint32_t RKSysAcmStreamOpen(RKSysHACMSTREAM* out, const RKSysWaveFormatEx* source,
                            const RKSysWaveFormatEx* destination, uint32_t flags);
uint32_t RKSysAcmStreamClose(RKSysHACMSTREAM stream);
// Bytes on the other side for a count on one side (flags: SOURCE or
// DESTINATION); RKSYS_ACMERR_NOTPOSSIBLE when the answer would be 0.
uint32_t RKSysAcmStreamSize(RKSysHACMSTREAM stream, uint32_t input, uint32_t* output, uint32_t flags);
uint32_t RKSysAcmStreamPrepareHeader(RKSysHACMSTREAM stream, RKSysAcmStreamHeader* header);
uint32_t RKSysAcmStreamUnprepareHeader(RKSysHACMSTREAM stream, RKSysAcmStreamHeader* header);
// Takes every source byte (a partial block is held for the next call) and
// gives as many destination bytes as fit; what does not fit is held too.
uint32_t RKSysAcmStreamConvert(RKSysHACMSTREAM stream, RKSysAcmStreamHeader* header, uint32_t flags);
