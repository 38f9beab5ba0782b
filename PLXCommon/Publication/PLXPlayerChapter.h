#pragma once
// The player's chapter: the record copied into memory without its data
// block, the property sets, the title of the properties as its name (no
// name field of its own), then the pages.
#include "PLXCommon/Publication/PLXChapter.h"

class PLXCodedObject;

class PLXPlayerChapter : public PLXChapter {
public:
    explicit PLXPlayerChapter(const PLXObjectCode& code) : PLXChapter(code) { GetPropertySets().CreateDefaultSet(); }

    void Read(RKFolderFile& file) override;
    PLXObjectProperties* CreateProperties() override { return new PLXChapterProperties; }

    // The class registry's creator (code 0/2).
    static PLXCodedObject* Create(uint32_t word0, uint32_t word1);
};
