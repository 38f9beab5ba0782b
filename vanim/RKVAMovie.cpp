#include "vanim/RKVAMovie.h"

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKFile2/IRKCompiledFile.h"
#include "rklib2/RKFile2/IRKFile.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "platform/RKSysFileInfo.h"
#include "rklib2/RKUtil2/RKString.h"
#include "vanim/RKVACell.h"

IRKUnknown* RKCreateVAMovie(void*)
{
    return static_cast<IRKVAMovie*>(new RKVAMovie);
}

// The command array takes its first 10000 places with the first command.
RKVAMovie::RKVAMovie() = default;

RKVAMovie::~RKVAMovie()
{
    for (IRKVACell* c : m_cells)
        if (c)
            c->Release();
    for (IRKVAObject* o : m_objects)
        if (o)
            o->Release();
    for (IRKVACommand* c : m_commands)
        if (c)
            c->Release();
}

bool RKVAMovie::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKVAMovie))
        return Answer(static_cast<IRKVAMovie*>(this), out);
    return RKVADrawObject::QueryInterface(iid, out);
}

void RKVAMovie::Dispose()
{
    // Movies nested in each other are disposed once.
    if (m_disposing)
        return;
    // Releasing the objects below may release the last other reference to
    // this movie (a movie registered in a movie it holds).
    RKInterfacePtr<IRKVAMovie> self(static_cast<IRKVAMovie*>(this));
    m_disposing = true;
    for (IRKVACell* c : m_cells)
        if (c)
            c->Dispose();
    // Only the nested movies registered here: an object keeps the index
    // another movie gave it, and a movie registered in itself stops here.
    for (size_t i = 0; i < m_objects.size(); ++i) {
        RKInterfacePtr<IRKVAMovie> nested;
        if (m_objects[i] && m_objects[i]->QueryInterface(IID_IRKVAMovie, nested.GetVoidAddressOf()) && nested &&
            nested.Get() != static_cast<IRKVAMovie*>(this))
            nested->Dispose();
    }
    // A finished movie lets its objects go: movies that hold each other
    // (A in B in A) would otherwise keep each other for ever.
    std::vector<IRKVAObject*> objects;
    objects.swap(m_objects);
    for (IRKVAObject* o : objects)
        if (o) {
            o->SetIndex(-1);
            o->Release();
        }
    m_disposing = false;
}

RKInterfacePtr<IRKVACell> RKVAMovie::AddCell()
{
    RKInterfacePtr<IRKVACell> out;
    if (int32_t(m_cells.size()) >= kMaxCells)
        return out;
    auto* cell = new RKVACell(this);
    m_cells.push_back(static_cast<IRKVACell*>(cell));
    m_boundsDirty = true;
    out = static_cast<IRKVACell*>(cell);
    return out;
}

IRKVACell* RKVAMovie::GetCellAt(int32_t frame)
{
    if (frame < 0 || frame >= kMaxCells)
        return nullptr;
    if (frame < int32_t(m_cells.size()))
        return m_cells[size_t(frame)];
    while (int32_t(m_cells.size()) <= frame)
        m_cells.push_back(static_cast<IRKVACell*>(new RKVACell(this)));
    return m_cells.back();
}

RKInterfacePtr<IRKVACell> RKVAMovie::GetCell(int32_t frame)
{
    return RKInterfacePtr<IRKVACell>(GetCellAt(frame));
}

RKInterfacePtr<IRKVAObject> RKVAMovie::GetObject(uint32_t index)
{
    if (index >= m_objects.size())
        return {};
    return RKInterfacePtr<IRKVAObject>(m_objects[index]);
}

RKInterfacePtr<IRKVAObject> RKVAMovie::GetNextObject(RKVAPosition& position)
{
    if (position <= 0 || position > RKVAPosition(m_objects.size())) {
        position = 0;
        return {};
    }
    RKInterfacePtr<IRKVAObject> out(m_objects[size_t(position - 1)]);
    position = position < RKVAPosition(m_objects.size()) ? position + 1 : 0;
    return out;
}

void RKVAMovie::SetBounds(const RKFloatRect& bounds)
{
    m_bounds = bounds;
    m_boundsFixed = true;
    m_boundsDirty = false;
}

RKFloatRect* RKVAMovie::GetBounds()
{
    if (m_boundsDirty && !m_boundsFixed) {
        m_bounds = RKFloatRect();
        for (IRKVACell* c : m_cells)
            if (c)
                m_bounds.Union(*c->GetBounds(), true);
        m_boundsDirty = false;
    }
    return &m_bounds;
}

void RKVAMovie::GetObjectRect(RKGfxObjectRect* out)
{
    if (out)
        out->SetFloatRect(*GetBounds());
}

int32_t RKVAMovie::AddObject(IRKVAObject* object)
{
    // A movie is not an object of its own: it would never be released.
    if (!object || object == static_cast<IRKVAObject*>(this))
        return -1;
    const int32_t index = object->GetIndex();
    if (index != -1)
        return index;
    const int32_t next = int32_t(m_objects.size());
    object->AddRef();
    m_objects.push_back(object);
    object->SetIndex(next);
    return next;
}

bool RKVAMovie::OpenContainer(const char* name, bool save)
{
    RKApp* app = RKApp::GetCurrent();
    if (!app || !name)
        return false;
    // Writing goes through a working file beside the target.
    const RKString target(name);
    RKString working(name);
    working += ".work";
    RKString path = save ? working : target;
    RKInterfacePtr<IRKFile> file;
    if (!app->CreateInstance(CLSID_RKWin32File, IID_IRKFile, file, &path) || !file)
        return false;
    RKInterfacePtr<IRKCompiledFile> container;
    if (!app->CreateInstance(CLSID_RKCompiledFile, IID_IRKCompiledFile, container) || !container)
        return false;
    container->Init(file.Get(), kRKVAMovieVersion, kRKVAMovieSignature);
    // A file that cannot be opened, or whose header is refused, fails.
    bool ok = false;
    try {
        ok = container->Open(save, save);
    } catch (...) {
        ok = false;
    }
    if (!ok)
        return false;
    auto* compiled = dynamic_cast<RKCompiledFile*>(container.Get());
    if (compiled) {
        if (save)
            WriteToFolder(compiled);
        else
            ReadFromFolder(compiled);
    }
    container->Close();
    if (save) {
        ok = compiled && compiled->Commit(target.GetText(), working.GetText(), nullptr, nullptr);
        RKSysDeleteFile(working.GetText());
    }
    return ok;
}
