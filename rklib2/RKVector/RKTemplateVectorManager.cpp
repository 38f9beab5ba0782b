#include "rklib2/RKVector/RKTemplateVectorManager.h"

#include <cmath>
#include <cstring>

#include "platform/RKSysFileFind.h"
#include "platform/RKSysFileInfo.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKGfxLib2/IRKGfxBrush.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKVector/RKColourScheme.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKPolylineImporter.h"
#include "rklib2/RKVector/RKTemplateVector.h"
#include "rklib2/RKVector/RKVectorDraw.h"

namespace {

// Template names are the paths as joined here, with backslashes.
RKString JoinPath(const RKString& folder, const std::string& name)
{
    std::string path = folder.GetText();
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    path += name;
    return RKString(path.c_str());
}

} // namespace

RKTemplateVectorManager::RKTemplateVectorManager()
{
    if (RKApp* app = RKApp::GetCurrent())
        app->GetSingleton(CLSID_RKPolylineImporter, IID_IRKPolylineImporter, m_importer);
    if (!m_importer)
        m_importer.Attach(new RKPolylineImporter());
}

RKTemplateVectorManager::~RKTemplateVectorManager()
{
    m_palette.clear();
    m_templates.clear();
    m_thumbnails.clear();
    m_highlighted.clear();
    m_importer.Release();
}

bool RKTemplateVectorManager::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKTemplateVectorManager))
        return Answer(static_cast<IRKTemplateVectorManager*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKTemplateVectorManager::ScanFolder(const char* path, uint32_t version)
{
    if (!path)
        return;
    const RKString root(path);
    LoadFolder(root, version, 0);
    if (!m_templates.empty())
        m_categories.emplace_back("Default");
    RKSysFileFind find;
    RKSysFindData data;
    if (!find.First(JoinPath(root, "*.*").GetText(), data))
        return;
    do {
        if (!(data.attributes & RK_FILE_ATTRIBUTE_DIRECTORY) || data.name.empty() || data.name[0] == '.')
            continue;
        m_categories.emplace_back(data.name.c_str());
        LoadFolder(JoinPath(root, data.name), version, static_cast<int32_t>(m_categories.size()) - 1);
    } while (find.Next(data));
    find.Close();
}

void RKTemplateVectorManager::LoadFolder(const RKString& folder, uint32_t version, int32_t category)
{
    RKSysFileFind find;
    RKSysFindData data;
    if (!find.First(JoinPath(folder, "*.plv").GetText(), data))
        return;
    do {
        if (data.attributes & RK_FILE_ATTRIBUTE_DIRECTORY)
            continue;
        RKInterfacePtr<IRKTemplateVector> vector;
        LoadFile(JoinPath(folder, data.name).GetText(), vector, version);
        AddTemplate(vector, category);
    } while (find.Next(data));
    find.Close();
}

void RKTemplateVectorManager::LoadFromBlock(const uint8_t* block, uint32_t available,
                                            RKInterfacePtr<IRKTemplateVector>& out)
{
    out.Attach(new RKTemplateVector());
    m_importer->ReadBlock(out, block, available);
    if (m_centreOnLoad)
        out->CentreOnOrigin();
}

void RKTemplateVectorManager::LoadFile(const char* path, RKInterfacePtr<IRKTemplateVector>& out, uint32_t version)
{
    if (!path)
        return;
    RKInterfacePtr<IRKFile> file;
    file.Attach(static_cast<IRKFile*>(new RKWin32File(path)));
    RKInterfacePtr<RKCompiledFile> container;
    container.Attach(new RKCompiledFile(file.Get(), version, RKFileSignature("plxc")));
    try {
        if (!container->Open(false, false))
            return;
        const uint32_t zero = 0;
        container->OpenFolder(&zero, 4, false, false, false);
        container->OpenFolder(&zero, 4, false, false, true);
        uint32_t size = 0;
        container->GetDataLength(&size);
        if (size == 0 || size > kMaxTemplateBytes || size > file->GetSize()) {
            container->Close();
            return;
        }
        std::vector<uint8_t> buffer(size);
        uint32_t read = 0;
        container->Read(buffer.data(), size, &read);
        LoadFromBlock(buffer.data(), read, out);
        out->SetName(path);
        container->Close();
    } catch (...) {
        // A damaged file is skipped; what was made before the error stays.
    }
}

void RKTemplateVectorManager::AddTemplate(const RKInterfacePtr<IRKTemplateVector>& vector, int32_t category)
{
    if (!vector)
        return;
    m_templates.push_back(vector);
    m_categoryOf.push_back(category);
    m_thumbnails.emplace_back();
    m_highlighted.emplace_back();
}

int32_t RKTemplateVectorManager::CountTemplates(int32_t category)
{
    if (category == -1)
        return static_cast<int32_t>(m_templates.size());
    int32_t n = 0;
    for (int32_t c : m_categoryOf)
        n += c == category;
    return n;
}

void RKTemplateVectorManager::GetCategoryName(int32_t index, RKString& out)
{
    if (index < 0 || index >= GetCategoryCount()) {
        out = "";
        return;
    }
    out = m_categories[size_t(index)];
}

void RKTemplateVectorManager::FindTemplate(RKInterfacePtr<IRKTemplateVector>& out, const char* name)
{
    out.Release();
    if (!name)
        return;
    for (const auto& t : m_templates) {
        RKString own;
        t->GetName(own);
        if (std::strcmp(own.GetText(), name) == 0) {
            out = t;
            return;
        }
    }
}

void RKTemplateVectorManager::GetTemplate(RKInterfacePtr<IRKTemplateVector>& out, int32_t index)
{
    out.Release();
    if (index >= 0 && size_t(index) < m_templates.size())
        out = m_templates[size_t(index)];
}

void RKTemplateVectorManager::SetCurrentTemplate(int32_t index)
{
    if (index >= 0 && size_t(index) < m_templates.size())
        m_current = index;
}

void RKTemplateVectorManager::SetThumbnailSize(int32_t width, int32_t height)
{
    m_width = width < 0 ? 0 : width > kMaxThumbnailSide ? kMaxThumbnailSide : width;
    m_height = height < 0 ? 0 : height > kMaxThumbnailSide ? kMaxThumbnailSide : height;
}

void RKTemplateVectorManager::SetPalette(const uint32_t* colours, int32_t count)
{
    m_palette.assign(colours, colours && count > 0 ? colours + count : colours);
    for (auto& t : m_thumbnails)
        t.Release();
    for (auto& t : m_highlighted)
        t.Release();
}

void RKTemplateVectorManager::RecolourFill(IRKGfxFill* fill)
{
    if (!m_palette.empty())
        RKRecolourFill(fill, m_palette.data(), static_cast<int32_t>(m_palette.size()));
}

void RKTemplateVectorManager::GetThumbnail(RKInterfacePtr<IRKGfxSurface>& out, int32_t index, bool highlighted)
{
    out.Release();
    if (index < 0 || size_t(index) >= m_templates.size() || !m_templates[size_t(index)])
        return;
    RKInterfacePtr<IRKGfxSurface>& slot = (highlighted ? m_highlighted : m_thumbnails)[size_t(index)];
    if (!slot)
        DrawThumbnail(slot, m_templates[size_t(index)].Get(), highlighted);
    out = slot;
}

void RKTemplateVectorManager::DrawThumbnail(RKInterfacePtr<IRKGfxSurface>& out, IRKTemplateVector* vector,
                                            bool highlighted)
{
    RKInterfacePtr<RKDIBSurface> surface;
    surface.Attach(new RKDIBSurface(nullptr, nullptr));
    const RKRect rect(0, 0, m_width, m_height);
    if (m_width <= 0 || m_height <= 0 || !surface->CreateWithDepth(rect, 24))
        return;
    ++m_drawn;
    RKInterfacePtr<IRKGfxDrawTarget> target(static_cast<IRKGfxDrawTarget*>(surface.Get()));
    const RKGfxDrawRequest clip(RKGfxRegion(rect), 255);

    // The background.
    RKInterfacePtr<IRKGfxFill> background;
    auto* colour = new RKGfxFillColour();
    colour->SetColour(highlighted ? m_highlight : 0x00FFFFFFu);
    background.Attach(static_cast<IRKGfxFill*>(colour));
    RKInterfacePtr<IRKGfxBrush> brush;
    background->CreateBrush(brush);
    RKInterfacePtr<IRKPolygon> whole;
    whole.Attach(new RKPolygon());
    const RKFloatRect all(0, 0, float(m_width), float(m_height));
    whole->AddRectangle(&all, false);
    if (brush)
        brush->FillTransformed(target.Get(), whole.Get(), 1, nullptr, &clip, nullptr, nullptr);

    RKFloatRect bounds;
    vector->GetBounds(bounds);
    const float bw = bounds.right - bounds.left, bh = bounds.bottom - bounds.top;
    const float f = std::fmin(float(m_width) / bw, float(m_height) / bh);
    if (!(bw > 0.0f) || !(bh > 0.0f) || !std::isfinite(f) || !(f > 0.0f)) {
        out = RKInterfacePtr<IRKGfxSurface>(surface.Get()); // blank
        return;
    }
    RKVectorDraw drawer;
    drawer.SetDrawTarget(target);
    for (int32_t i = 0; i < vector->GetSubVectorCount(); ++i) {
        RKInterfacePtr<IRKPolygon> polygon;
        RKInterfacePtr<IRKVectorBrushProperties> fill;
        RKInterfacePtr<IRKVectorPenProperties2> pen;
        RKFloatPoint origin;
        vector->GetSubVector(i, polygon, fill, pen, origin);
        if (!polygon)
            continue;
        if (fill)
            RecolourFill(fill->GetFillReference().Get());
        if (pen) {
            // A thin outline of an unfilled shape stays one pixel wide.
            if (!fill && pen->GetWidth() <= 2.0f)
                pen->SetWidth(1.0f / f);
            RecolourFill(pen->GetFillReference().Get());
        }
        drawer.SwapPenProperties(RKInterfacePtr<IRKVectorPenProperties>(pen.Get()));
        drawer.SwapBrushProperties(fill);
        RKGfxTransform transform;
        transform.TranslateMatrix(origin.x, origin.y, 0.0f);
        transform.Scale(f, f, 1.0f);
        transform.Offset(float(m_width) / 2.0f, float(m_height) / 2.0f, 0.0f);
        RKGfxTransformChain chain;
        transform.GetChain(chain);
        drawer.Draw(polygon, &chain, &clip);
    }
    out = RKInterfacePtr<IRKGfxSurface>(surface.Get());
}

IRKUnknown* RKCreateTemplateVectorManager(void*)
{
    return static_cast<IRKTemplateVectorManager*>(new RKTemplateVectorManager());
}
