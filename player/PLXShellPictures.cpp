#include "player/PLXShellPictures.h"

#include <algorithm>
#include <cstdlib>

#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKGfxScreen.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKUtil2/RKQueryInterface.h"

namespace PLXShellPicturesImpl {

PLXShellPictureSource* g_source = nullptr;

} // namespace PLXShellPicturesImpl

void PLXShellPictures::SetSource(PLXShellPictureSource* source)
{
    PLXShellPicturesImpl::g_source = source;
}

PLXShellPictureSource* PLXShellPictures::GetSource()
{
    return PLXShellPicturesImpl::g_source;
}

bool PLXShellPictures::Open(RKSysHWND window)
{
    Close();
    RKApp* app = RKApp::GetCurrent();
    if (!app || !window || !app->CreateInstance(CLSID_RKGfxSession, IID_IRKGfxSession, m_session) || !m_session)
        return false;
    if (!m_session->Init(static_cast<uint32_t>(window), 0, -1)) {
        m_session.Release();
        return false;
    }
    auto screenGroup =
        RKQueryInterface<IRKGfxDrawContextGroup>(m_session->GetOffscreenParent().Get(), IID_IRKGfxDrawContextGroup);
    if (!screenGroup)
        screenGroup =
            RKQueryInterface<IRKGfxDrawContextGroup>(m_session->GetScreen().Get(), IID_IRKGfxDrawContextGroup);
    if (screenGroup)
        screenGroup->CreateChildAndQuery(CLSID_RKGfxDrawContextGroup, IID_IRKGfxDrawContextGroup,
                                         m_group.GetVoidAddressOf());
    if (!m_group) {
        Close();
        return false;
    }
    if (!app->CreateInstance(CLSID_RKGfxObjectSize, IID_IRKGfxObjectSize, m_groupSize) || !m_groupSize) {
        Close();
        return false;
    }
    RKSysRect client{0, 0, 0, 0};
    RKSysGetClientRect(window, client);
    RKGfxObjectRect r;
    r.SetRect(RKRect(client.left, client.top, client.right, client.bottom));
    m_groupSize->SetObjectRect(r);
    m_group->SetSizeSource(m_groupSize.Get());
    m_group->SetMode(RKGfxGroupDirectClipped);
    return true;
}

bool PLXShellPictures::LoadOne(Picture& picture, int32_t number, int32_t type)
{
    PLXShellPictureSource* source = GetSource();
    RKApp* app = RKApp::GetCurrent();
    if (!source || !app || !m_group)
        return false;
    if (!picture.size && (!app->CreateInstance(CLSID_RKGfxObjectSize, IID_IRKGfxObjectSize, picture.size) ||
                          !picture.size))
        return false;
    RKInterfacePtr<IRKGfxObject> drawable;
    int32_t width = 0, height = 0;
    // A picture that does not load leaves nothing behind.
    if (!source->Load(number, type, m_group.Get(), picture.size.Get(), drawable, width, height) || !drawable)
        return false;
    picture.drawable = drawable;
    picture.width = width;
    // Bottom-up pictures report a negative height.
    picture.height = std::abs(height);
    return true;
}

void PLXShellPictures::Layout(bool hasFirst, int32_t w1, int32_t h1, bool hasSecond, int32_t w2, int32_t h2,
                              RKRect& first, RKRect& second, RKRect& area)
{
    h1 = std::abs(h1);
    h2 = std::abs(h2);
    // A missing first picture leaves an empty first rectangle: the second
    // then ends on its bottom edge, at 0.
    first = hasFirst ? RKRect(0, 0, w1, h1) : RKRect(0, 0, 0, 0);
    int32_t firstHeight = first.bottom;
    second = hasSecond ? RKRect(0, firstHeight - h2, w2, firstHeight) : RKRect(0, 0, 0, 0);
    if (!hasFirst && !hasSecond) {
        area = RKRect(0, 0, -1, -1);
        return;
    }
    int32_t width = std::max(first.right - first.left, hasSecond ? second.right - second.left : 0);
    for (RKRect* r : {&first, &second}) {
        int32_t w = r->right - r->left;
        if ((r == &first ? hasFirst : hasSecond) && w < width) {
            r->left += (width - w) / 2;
            r->right += (width - w) / 2;
        }
    }
    area = RKRect(0, 0, width, firstHeight);
}

bool PLXShellPictures::LoadPictures()
{
    Picture& first = m_pictures[0];
    if (!LoadOne(first, 1, kFirstType))
        LoadOne(first, 1, kFallbackType);
    LoadOne(m_pictures[1], 2, kFallbackType);
    Layout(HasPicture(0), first.width, first.height, HasPicture(1), m_pictures[1].width, m_pictures[1].height,
           first.rect, m_pictures[1].rect, m_area);
    return HasPicture(0) || HasPicture(1);
}

void PLXShellPictures::Draw()
{
    if (!m_session)
        return;
    m_session->OnWindowMoved();
    if (m_groupSize && m_area.right > 0 && m_area.bottom > 0) {
        RKGfxObjectRect r;
        r.SetRect(m_area);
        m_groupSize->SetObjectRect(r);
    }
    for (Picture& p : m_pictures) {
        if (!p.drawable || !p.size)
            continue;
        RKGfxObjectRect r;
        r.SetRect(p.rect);
        p.size->SetObjectRect(r);
        p.drawable->Show(true);
    }
    m_session->UpdateScreen(0);
}

void PLXShellPictures::Redraw(const RKRect& rect)
{
    if (m_session)
        m_session->InvalidateScreenRect(rect);
}

void PLXShellPictures::Close()
{
    for (Picture& p : m_pictures) {
        if (p.drawable)
            p.drawable->Close();
        p.drawable.Release();
        p.size.Release();
        p.width = p.height = 0;
        p.rect = RKRect(0, 0, 0, 0);
    }
    if (m_group)
        m_group->SetSizeSource(nullptr);
    m_group.Release();
    m_groupSize.Release();
    if (m_session) {
        m_session->Close();
        m_session.Release();
    }
    m_area = RKRect(0, 0, -1, -1);
}
