#pragma once
// The graphics library's module: its class ids, in the order requests are
// matched, and the module getter the player's start-up registers first.
#include "rklib2/RKUtil2/IRKLibraryEntryPoint.h"

inline constexpr RKGUID CLSID_RKGfxSession = RKMakeGUID("{A0A3DB30-966F-4995-8B8F-CD20531AD80E}");
inline constexpr RKGUID CLSID_RKGfxDrawContextHost = RKMakeGUID("{8B0BF8D6-F328-41B5-87E6-348646713F45}");
inline constexpr RKGUID CLSID_RKDIBAlphaSurface = RKMakeGUID("{4087B0F7-D7F9-4FB5-9159-8810B95DAC8B}");
inline constexpr RKGUID CLSID_RKDIBSurface = RKMakeGUID("{52F6095E-B667-4C10-A4A8-6D3FC9A58E18}");
inline constexpr RKGUID CLSID_RKDXSurface = RKMakeGUID("{0D5B0836-4821-4902-8E80-8DB5A31C491F}");
inline constexpr RKGUID CLSID_RKDXOverlaySurface = RKMakeGUID("{40FA5F8B-F89F-4895-87EA-EA0303379F31}");
inline constexpr RKGUID CLSID_RKGfxTextureMapper2 = RKMakeGUID("{A61CA31D-7BB0-48C7-BF63-4FFA55752CA4}");
inline constexpr RKGUID CLSID_RKGfxGraduatedFill = RKMakeGUID("{5DE1E463-6420-4146-8AE7-215E1D6FB914}");
inline constexpr RKGUID CLSID_RKGfxBrushColour = RKMakeGUID("{13F6B19D-7823-458D-B1DE-B5441623BFB4}");
inline constexpr RKGUID CLSID_RKGfxBrushAlpha = RKMakeGUID("{E8E7B811-577E-40F4-86E5-659423B03D98}");
inline constexpr RKGUID CLSID_RKGfxBrushGraduated = RKMakeGUID("{B623B15A-1769-42C5-8BD7-0CA9B12E75AF}");
inline constexpr RKGUID CLSID_RKGfxBrushTexture = RKMakeGUID("{2887CCEB-9B6A-4672-9028-B132241A15EF}");
inline constexpr RKGUID CLSID_RKGfxBrushBumpMap = RKMakeGUID("{E06385A3-80E9-4CDE-BA2F-D0CE5B85BFBF}");
inline constexpr RKGUID CLSID_RKGfxBrushAlphaEffect = RKMakeGUID("{0413B6F3-308A-4ECE-9085-1B56DBF8AC03}");
inline constexpr RKGUID CLSID_RKGfxFillAlpha = RKMakeGUID("{56BBAFEF-6A4C-4CCD-937B-2073BEAF0A46}");
inline constexpr RKGUID CLSID_RKGfxFillColour = RKMakeGUID("{26CA9DAD-D29D-4BF9-A191-E812A1E9AE49}");
inline constexpr RKGUID CLSID_RKGfxFillGraduated = RKMakeGUID("{0949F16D-B3FE-46CF-9204-AF3498636D95}");
inline constexpr RKGUID CLSID_RKGfxFillTexture = RKMakeGUID("{4D0AE694-6901-42E1-891F-609BED8F5455}");
inline constexpr RKGUID CLSID_RKGfxFillAlphaEffect = RKMakeGUID("{A8DDF503-C043-41B6-96CC-6CA275FB4B3E}");
inline constexpr RKGUID CLSID_RKGfxFillBumpMap = RKMakeGUID("{04B3F51B-231B-4E51-A07E-C2FDCC2FC9F0}");
inline constexpr RKGUID CLSID_RKGfxDC = RKMakeGUID("{06BD99B2-D8D9-4632-BA78-0AF4B22F5FAD}");

// The class table, ended by a null pair (21 rows before it).
const RKClassTableEntry* RKGetGfxLibraryClassTable();

// The module getter: the first call makes the entry point over the table;
// every call answers it with one reference for the caller.
IRKLibraryEntryPoint* RKGetGfxLibraryEntryPoint();
