#pragma once
// The DirectShow video module: its class table and the module getter that
// start-up registers sixth.
#include "rklib2/RKUtil2/IRKLibraryEntryPoint.h"

inline constexpr RKGUID CLSID_RKReferenceClock = RKMakeGUID("{B4DD318D-AEB3-4E9D-BA2F-A9C755D5CB55}");
inline constexpr RKGUID CLSID_RKAudioCaptureFilter = RKMakeGUID("{ADBC5C1F-08F7-42F2-A22B-9E934A46C456}");
inline constexpr RKGUID CLSID_RKVideoCaptureFilter = RKMakeGUID("{21E0D3FD-CD87-4E09-A4DB-80BF02D1A9C7}");
inline constexpr RKGUID CLSID_RKDSVideoExportStream = RKMakeGUID("{B437E81B-FE69-4B60-B057-7D25980BE610}");
inline constexpr RKGUID CLSID_RKAMovie = RKMakeGUID("{D7008D3C-4F18-4252-8950-03F04C5A45E3}");
inline constexpr RKGUID CLSID_RKFlashVideoStream = RKMakeGUID("{28F6736F-E6BB-4D47-AC66-AF40708399F1}");
inline constexpr RKGUID CLSID_RKFlashWndPlayer = RKMakeGUID("{ED74BD8C-BA1A-4B87-8392-12FD1E1BB3B8}");
// The FLC/FLI animation stream, which the video object asks for by this id.
inline constexpr RKGUID CLSID_RKFlcVideoStream = RKMakeGUID("{A7D2F715-5DD9-45C0-8966-B8E8E378EF96}");

const RKClassTableEntry* RKGetDSVideoLibraryClassTable();
IRKLibraryEntryPoint* RKGetDSVideoLibraryEntryPoint();

// A module of its own, beside the nine-row one, whose single class reads
// FLC and FLI animations through the same FFmpeg stream.
const RKClassTableEntry* RKGetFlcVideoLibraryClassTable();
IRKLibraryEntryPoint* RKGetFlcVideoLibraryEntryPoint();
