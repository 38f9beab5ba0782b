#include "PLXCommon/Objects/PLXPlayerPath.h"

#include <algorithm>
#include <vector>

#include "PLXCommon/Files/PLXFolderScope.h"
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
        // Read in pieces: a lying length costs only the bytes really there.
        std::vector<uint8_t> bytes;
        constexpr uint32_t kPiece = 1u << 16;
        while (bytes.size() < length) {
            const uint32_t want = std::min<uint32_t>(kPiece, length - uint32_t(bytes.size()));
            const size_t at = bytes.size();
            bytes.resize(at + want);
            uint32_t got = 0;
            file.ReadSome(bytes.data() + at, want, &got);
            bytes.resize(at + std::min(got, want));
            if (got < want)
                break;
        }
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
