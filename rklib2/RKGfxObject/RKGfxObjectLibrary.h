#pragma once
// The drawables module: its class ids and the module getter that start-up
// registers after the graphics library.
#include "rklib2/RKUtil2/IRKLibraryEntryPoint.h"

inline constexpr RKGUID CLSID_RKGfxBackground = RKMakeGUID("{90C4D3DF-C172-45F1-B576-D4B1E1062D60}");
inline constexpr RKGUID CLSID_RKGfxObjectSize = RKMakeGUID("{75326840-F4F7-4207-907B-56137E14FA17}");
inline constexpr RKGUID CLSID_RKGfxPolygon = RKMakeGUID("{A5668746-211D-40E7-BF50-4970E9140FEB}");
inline constexpr RKGUID CLSID_RKGfxBorder = RKMakeGUID("{5F0519D9-98C6-469E-925E-D01B6C22CCAC}");
inline constexpr RKGUID CLSID_RKGfxImageObject = RKMakeGUID("{F6BB5780-CE70-4437-BFDA-D5DB6E031C74}");
inline constexpr RKGUID CLSID_RKGfxVectorImage = RKMakeGUID("{8EC5FDD6-7C05-48E2-8FDC-6B02090B9782}");
inline constexpr RKGUID CLSID_RKGfxShadow = RKMakeGUID("{DBC9D2E9-20EB-4AE3-885B-206E180A7165}");
inline constexpr RKGUID CLSID_RKGfxFlare = RKMakeGUID("{D897150C-8F33-4D4F-9D8F-C9EB2B0DC906}");
inline constexpr RKGUID CLSID_RKGfxBitmapImage = RKMakeGUID("{17AAEEA9-CE51-44B1-8E13-983D3A0E989E}");
inline constexpr RKGUID CLSID_RKGfxTextObject = RKMakeGUID("{B90ABC38-AF49-4367-83EF-CD3C949B2896}");
inline constexpr RKGUID CLSID_RKGfxVideoStreamImage = RKMakeGUID("{5CF4B24F-A7F5-4B38-9F46-B2DD1E669FD1}");
inline constexpr RKGUID CLSID_RKGfxAlphaElement = RKMakeGUID("{E265A489-C88A-4D5C-8613-B8E109FD5A95}");
inline constexpr RKGUID CLSID_RKGfxTexture = RKMakeGUID("{689F581A-F66B-49F5-8D3E-4C694B17EB70}");
inline constexpr RKGUID CLSID_RKGfxMetaFileImage = RKMakeGUID("{875D6947-1F37-420C-85A6-E17269545D9D}");
inline constexpr RKGUID CLSID_RKGfxChequeredBackground = RKMakeGUID("{3A1C27E5-D779-4277-9620-369BFF112DAD}");
inline constexpr RKGUID CLSID_RKGfxIconImage = RKMakeGUID("{71E08C3C-A377-4664-AFF9-8B150B4B0621}");
inline constexpr RKGUID CLSID_RKGfxGDIText = RKMakeGUID("{3399BBC7-14B2-4E09-9FD1-DCD2C25C5358}");
inline constexpr RKGUID CLSID_RKGfxVectorAnim = RKMakeGUID("{E7444186-2E0D-4300-B456-10D35FB159F4}");
inline constexpr RKGUID CLSID_RKGfxThemeBackground = RKMakeGUID("{858D679B-5986-42F0-8714-132C8BF1F8C2}");
inline constexpr RKGUID CLSID_RKGfxBlur = RKMakeGUID("{C201E4BB-EFDE-4E80-A0F7-758ACCB9E09B}");

// The class table in stored order, ended by a null pair (20 rows before it).
const RKClassTableEntry* RKGetGfxObjectLibraryClassTable();

// The first call makes the entry point over the table; every call answers
// it with one reference for the caller.
IRKLibraryEntryPoint* RKGetGfxObjectLibraryEntryPoint();
