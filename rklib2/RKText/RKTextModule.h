#pragma once
// The text library's module: its class ids and its entry point, which
// start-up registers with the application object (fifth, after the
// graphics library, the drawables, the drawing module and the vector
// library).
#include "rklib2/RKUtil2/IRKLibraryEntryPoint.h"
#include "rklib2/RKUtil2/RKGUID.h"

inline constexpr RKGUID CLSID_RKTextFontMan = RKMakeGUID("{7AC92E27-9AC6-4EF7-BD3D-47CF537BFC49}");
inline constexpr RKGUID CLSID_RKPaginatedText = RKMakeGUID("{D7FCD863-26B3-44E7-AC0F-E1F6C9CF1139}");
inline constexpr RKGUID CLSID_RKTextItem2 = RKMakeGUID("{1FEC1605-B7A6-4522-924A-404D553E5221}");
inline constexpr RKGUID CLSID_RKTextToMovieConverter = RKMakeGUID("{F0374451-A719-4CB9-804B-A710DA15EE0B}");
inline constexpr RKGUID CLSID_RKLetterRenderItem = RKMakeGUID("{6C7D90F0-E45B-4C26-86D9-324744DE8AE2}");
inline constexpr RKGUID CLSID_RKTextStyle2 = RKMakeGUID("{C954CC98-857E-486D-A1B1-8B95C442FA79}");

class RKTextModule {
public:
    // The first call makes the entry point over the class table and hands
    // out its first reference; later calls add a reference to the same one.
    static IRKLibraryEntryPoint* GetEntryPoint();
    // The class table: eight pairs in their stored order, then the null pair.
    static const RKClassTableEntry* GetClassTable();
    // What makes the text-to-movie converter, given by the movie module.
    static void SetMovieConverterMaker(RKCreatorFunction maker);
};
