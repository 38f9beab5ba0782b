#include "PLXCommon/Objects/PLXPlayerPath.h"

#include <vector>

#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXRecordBytes.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKVector/IRKPolylineImporter.h"
#include "rklib2/RKVector/IRKTemplateVector.h"

void PLXPlayerPath::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 8, false, true, true);
    GetPropertySets().Read(file);
    ReadName(file);
    ReadChildren(file);
    ReadShape(file);
}

void PLXPlayerPath::ReadShape(RKFolderFile& file)
{
    try {
        PLXFolderScope pold(file);
        pold.Open("Pold", 4, false, false, true);
        uint32_t length = 0;
        file.GetDataLength(&length);
        if (length < 4)
            return;
        std::vector<uint8_t> bytes;
        PLXRecordBytes::ReadUpTo(file, length, bytes);
        if (bytes.size() < 4)
            return;
        const uint32_t count = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                               uint32_t(bytes[3]) << 24;
        const uint8_t* block = bytes.data() + 4;
        uint32_t available = uint32_t(bytes.size()) - 4;
        if (count <= available) {
            available = count;
        } else {
            block = bytes.data(); // a bare block, with no count before it
            available = uint32_t(bytes.size());
        }
        RKInterfacePtr<IRKPolylineImporter> importer;
        RKApp* app = RKApp::GetCurrent();
        if (!app || !app->GetSingleton(CLSID_RKPolylineImporter, IID_IRKPolylineImporter, importer, nullptr, true) ||
            !importer)
            return;
        RKInterfacePtr<IRKTemplateVector> vector;
        importer->ReadBlock(vector, block, available);
        if (!vector || vector->GetSubVectorCount() < 1)
            return;
        DistributePolygon(vector.Get());
        NormaliseShape();
    } catch (const RKFileNonFatalException&) {
        // No shape stored after the children: they keep their own.
    }
}
