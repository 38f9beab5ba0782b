#pragma once
// Reads the animated-text effects of a text object ("VAGI" records with
// their "VAD", "CE" and "DD" records) into vector-animation objects made by
// class id.
#include <cstdint>

#include "rklib2/RKGfxUtil/IRKGfxDisplayData.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "vanim/IRKVADescriptions.h"
#include "vanim/IRKVATypedMovie.h"

class RKFolderFile;

class PLXTextAnimationReader {
public:
    // One "VAGI" record; when present the instance receives a new animation,
    // otherwise it keeps what it held. A missing record raises the file's
    // folder-not-found error.
    static void ReadTextAnimation(RKFolderFile& file, RKInterfacePtr<IRKVAVectorAnimationInstance>& instance);
    static void ReadAnimationDescription(RKFolderFile& file, IRKVAVectorAnimationGlobalDescription* global,
                                         int32_t index);
    static void ReadAnimationStep(RKFolderFile& file, RKVAEntryInfo& step);
    static void ReadDisplayData(RKFolderFile& file, RKInterfacePtr<IRKGfxDisplayData>& data);
};
