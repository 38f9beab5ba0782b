#include "PLXCommon/Resources/PLXVectorImage.h"

#include <cmath>
#include <vector>

#include "PLXCommon/Files/PLXCompiledFile.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/Resources/PLXResourceManager.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKGfxObject/IRKGfxVectorImage.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKVector/IRKPolylineImporter.h"
#include "rklib2/RKVector/RKSaturate.h"

namespace {

// A template file's block is read whole; larger ones are refused.
constexpr uint32_t kMaxVectorBytes = 64u << 20;

uint32_t VectorU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

PLXVectorImage::PLXVectorImage(const PLXResourceIdentifier& identifier) : m_identifier(identifier) {}

bool PLXVectorImage::LoadFrom(const uint8_t* data, uint32_t size)
{
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKPolylineImporter> importer;
    if (!data || !app || !app->GetSingleton(CLSID_RKPolylineImporter, IID_IRKPolylineImporter, importer) ||
        !importer)
        return false;
    const bool whole = importer->ReadBlock(m_templateVector, data, size);
    // A damaged block shows what could be read of it.
    return whole || (m_templateVector && m_templateVector->GetSubVectorCount() > 0);
}

// The block is the record with key 0 of the file's first folder, as the
// template library reads it.
bool PLXVectorImage::LoadFile(const RKString& path)
{
    RKInterfacePtr<IRKFile> file;
    file.Attach(static_cast<IRKFile*>(new RKWin32File(path.GetText())));
    RKInterfacePtr<PLXCompiledFile> container;
    container.Attach(new PLXCompiledFile(file.Get(), 0, RKFileSignature("plxc")));
    std::vector<uint8_t> buffer;
    try {
        if (!container->Open(false, false))
            return false;
        const uint32_t zero = 0;
        container->OpenFolder(&zero, 4, false, false, false);
        container->OpenFolder(&zero, 4, false, false, true);
        uint32_t size = 0;
        container->GetDataLength(&size);
        if (size == 0 || size > kMaxVectorBytes || size > file->GetSize()) {
            container->Close();
            return false;
        }
        buffer.resize(size);
        uint32_t read = 0;
        container->Read(buffer.data(), size, &read);
        buffer.resize(read);
        container->Close();
    } catch (...) {
        container->Close();
        return false;
    }
    return LoadFrom(buffer.data(), uint32_t(buffer.size()));
}

bool PLXVectorImage::Load()
{
    if (m_identifier.IsFileName()) {
        RKString path;
        if (!m_identifier.ResolveName(path) || path.IsEmpty())
            return false;
        return LoadFile(path);
    }
    PLXApp* app = PLXApp::GetCurrent();
    PLXResourceManager* resources = app ? app->GetResourceManager() : nullptr;
    if (!resources)
        return false;
    const int32_t handle = resources->OpenResource(m_identifier, -1);
    if (handle == -1 || !resources->LockResource(handle))
        return false;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    resources->GetResourceData(handle, &data, &size);
    bool loaded = false;
    // The block's own length must be the resource's.
    if (data && size >= 12 && VectorU32(data + 8) == size)
        loaded = LoadFrom(data, size);
    resources->UnlockResource(handle);
    return loaded;
}

void PLXVectorImage::CreateDrawable(RKInterfacePtr<IRKGfxImage>& out)
{
    out.Release();
    if (!m_templateVector && !Load())
        return;
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKGfxVectorImage> drawable;
    if (!app || !app->CreateInstance(CLSID_RKGfxVectorImage, IID_IRKGfxVectorImage, drawable) || !drawable)
        return;
    RKInterfacePtr<IRKGfxImage> image;
    if (!drawable->QueryInterface(IID_IRKGfxImage, image.GetVoidAddressOf()))
        return;
    AttachDrawable(image.Get());
    out = image;
}

void PLXVectorImage::AttachDrawable(IRKGfxImage* drawable)
{
    RKInterfacePtr<IRKGfxVectorImage> vector;
    if (!drawable || !m_templateVector ||
        !drawable->QueryInterface(IID_IRKGfxVectorImage, vector.GetVoidAddressOf()))
        return;
    const int32_t count = m_templateVector->GetSubVectorCount();
    vector->Reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        RKInterfacePtr<IRKPolygon> polygon;
        RKInterfacePtr<IRKVectorBrushProperties> brush;
        RKInterfacePtr<IRKVectorPenProperties2> pen;
        RKFloatPoint origin;
        m_templateVector->GetSubVector(i, polygon, brush, pen, origin);
        RKVectorImageElement element;
        element.polygon = polygon;
        element.pen = RKInterfacePtr<IRKVectorPenProperties>(pen.Get());
        element.brush = brush;
        element.matrix = std::make_unique<RKMatrix4x4>();
        (*element.matrix)[3] = origin.x;
        (*element.matrix)[7] = origin.y;
        element.matrix->SetFlags(RK_MATRIX_TRANSLATE_XY);
        vector->AddElement(element);
    }
    RKFloatRect bounds;
    m_templateVector->GetBounds(bounds);
    const int32_t width = RKSaturate(double(RKSaturate(bounds.right, RKRounding::Ceiling)) -
                                     RKSaturate(bounds.left, RKRounding::Floor));
    const int32_t height = RKSaturate(double(RKSaturate(bounds.bottom, RKRounding::Ceiling)) -
                                      RKSaturate(bounds.top, RKRounding::Floor));
    vector->SetSize(RKPoint(width, height));
}

PLXGfxImage* PLXVectorImage::Create(const PLXImageKindArguments& arguments)
{
    return arguments.key ? new PLXVectorImage(arguments.key->identifier) : nullptr;
}
