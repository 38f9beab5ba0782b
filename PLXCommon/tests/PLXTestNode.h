#pragma once
// A node kind of the tests' own: reads its record as placed objects do
// (property sets with container properties, the name, the children).
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"
#include "rklib2/RKFile2/RKFolderFile.h"

class PLXTestNodeProperties : public PLXRecursiveObjectContainer::PLXRecursiveObjectContainerProperties {
public:
    PLXObjectProperties* Clone() const override { return new PLXTestNodeProperties(*this); }
    void Read(RKFolderFile& file) override
    {
        PLXFolderScope scope(file);
        scope.OpenNext();
        ReadObject(file);
    }
};

class PLXTestNode : public PLXRecursiveObjectContainer {
public:
    static constexpr int16_t kKind = 100;
    explicit PLXTestNode(const PLXObjectCode& code) : PLXRecursiveObjectContainer(code)
    {
        GetPropertySets().CreateDefaultSet();
    }
    PLXTestNode(int32_t unique, const char* name) : PLXTestNode(PLXObjectCode(kKind, 1, unique)) { SetName(name); }
    ~PLXTestNode() override { DeleteChildren(); }
    PLXObjectProperties* CreateProperties() override { return new PLXTestNodeProperties; }
    void Read(RKFolderFile& file) override
    {
        PLXFolderScope scope(file);
        scope.OpenObjectChunk(GetObjectCode());
        GetPropertySets().Read(file);
        if (file.GetVersion() > 0x5000008)
            ReadName(file);
        ReadChildren(file);
    }
    bool IsValid() override { return GetObjectCode().classId != 2; }
};
