#include "PLXCommon/Publication/PLXSnapshotList.h"

#include <string>

#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXView.h"
#include "imaging/RKJpegWriter.h"
#include "imaging/RKPngWriter.h"
#include "platform/RKSysCodePage.h"
#include "platform/RKSysPath.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"
#include "rklib2/RKGfxUtil/RKPackedDIB.h"
#include "rklib2/RKUtil2/RKTempDirectory.h"

namespace PLXSnapshotListDetail {

// The view window's current picture (what was last drawn to its part of
// the window's store) as a 24-bit bottom-up bitmap of its client size.
bool CopyViewPicture(PLXView* view, RKPackedDIB& dib)
{
    const RKSysHWND hwnd = view->GetWindow();
    RKSysRect client;
    if (!hwnd || !RKSysGetClientRect(hwnd, client))
        return false;
    const int32_t width = client.right - client.left, height = client.bottom - client.top;
    if (width <= 0 || height <= 0 || !dib.Create(width, height, 24, nullptr))
        return false;
    RKSysWindowDC* dc = RKSysGetDC(hwnd);
    if (!dc)
        return false;
    const uint32_t* pixels = dc->GetPixels();
    const RKSysPoint origin = dc->GetOrigin();
    const int32_t storeWidth = dc->GetStoreWidth(), storeHeight = dc->GetStoreHeight();
    uint8_t* bits = dib.GetBits();
    const uint32_t stride = dib.GetStride();
    for (int32_t y = 0; pixels && y < height; ++y) {
        const int32_t sy = origin.y + y;
        uint8_t* row = bits + size_t(height - 1 - y) * stride;
        if (sy < 0 || sy >= storeHeight)
            continue;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t sx = origin.x + x;
            if (sx < 0 || sx >= storeWidth)
                continue;
            const uint32_t p = pixels[size_t(sy) * size_t(storeWidth) + size_t(sx)];
            row[3 * x] = uint8_t(p);
            row[3 * x + 1] = uint8_t(p >> 8);
            row[3 * x + 2] = uint8_t(p >> 16);
        }
    }
    RKSysReleaseDC(hwnd, dc);
    return true;
}

} // namespace PLXSnapshotListDetail

PLXSnapshotList::PLXSnapshotList() = default;

PLXSnapshotList::~PLXSnapshotList() = default;

RKString PLXSnapshotList::GetSnapshotPath(uint32_t number)
{
    if (!m_folder)
        m_folder = std::make_unique<RKTempDirectory>("snp");
    if (!m_folder->IsValid())
        return RKString("");
    RKString folder(m_folder->GetPath());
    const int32_t n = folder.GetLength();
    if (n == 0 || (folder.GetText()[n - 1] != '/' && folder.GetText()[n - 1] != '\\'))
        folder += "/";
    RKString path;
    path.Format("%s%08x.png", folder.GetText(), number);
    return path;
}

void PLXSnapshotList::AddEntry(uint32_t number, const RKString& path)
{
    for (const auto& e : m_entries)
        if (e.first == number && e.second == path)
            return;
    m_entries.emplace_back(number, path);
}

RKString PLXSnapshotList::Find(uint32_t number) const
{
    for (const auto& e : m_entries)
        if (e.first == number)
            return e.second;
    return RKString("");
}

RKString PLXSnapshotList::GetFolder() const
{
    return m_folder && m_folder->IsValid() ? RKString(m_folder->GetPath()) : RKString("");
}

namespace PLXSnapshotListWait {

// The player's wait cursor while a picture is written; the earlier busy
// value comes back afterwards (snapshots nest in SaveViewImage).
class WaitCursor {
public:
    WaitCursor() : m_player(PLXPlayer::GetCurrentPlayer())
    {
        if (m_player) {
            m_saved = m_player->GetBusy();
            m_player->SetBusy(1);
        }
    }
    ~WaitCursor()
    {
        if (m_player)
            m_player->SetBusy(m_saved);
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    PLXPlayer* m_player;
    int32_t m_saved = 0;
};

} // namespace PLXSnapshotListWait

bool PLXSnapshotList::TakeSnapshot(PLXPageInstance* instance, PLXView* view)
{
    PLXSnapshotListWait::WaitCursor wait;
    if (!instance)
        return false;
    const uint32_t number = uint32_t(instance->GetObjectCode().uniqueNumber);
    const RKString path = GetSnapshotPath(number);
    if (path.GetLength() == 0 || !SaveViewImage(path, view))
        return false;
    AddEntry(number, path);
    return true;
}

bool PLXSnapshotList::SaveViewImage(const RKString& fileName, PLXView* view)
{
    PLXSnapshotListWait::WaitCursor wait;
    if (!view)
        return false;
    if (!view->GetGraphicsSession())
        return false;
    const std::string name(fileName.GetText(), size_t(fileName.GetLength()));
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of("/\\");
    std::string extension = dot == std::string::npos || (slash != std::string::npos && slash > dot) ? "" : name.substr(dot);
    for (char& c : extension)
        c = RKSysAsciiLower(c);
    const bool png = extension == ".png", jpeg = extension == ".jpg" || extension == ".jpeg";
    if (!png && !jpeg)
        return false;
    RKPackedDIB dib;
    if (!PLXSnapshotListDetail::CopyViewPicture(view, dib))
        return false;
    std::string native;
    if (!RKSysResolvePath(name.c_str(), native))
        return false;
    if (png) {
        RKPngWriter writer;
        writer.header = dib.GetBitmapInfo();
        writer.bits = dib.GetBits();
        return writer.Write(native.c_str(), nullptr);
    }
    RKJpegWriter writer;
    return writer.Write(dib, 90, native.c_str());
}
