#include "rklib2/RKGfxLib2/RKGfxDrawContextHost.h"

RKGfxDrawContextHost::RKGfxDrawContextHost(IRKGfxDrawContextParent* parent, IRKGfxSession* session, bool mostDerived)
    : RKGfxDrawContext(parent, session, mostDerived)
{
}

RKGfxDrawContextHost::RKGfxDrawContextHost(IRKGfxSession* session, bool mostDerived)
    : RKGfxDrawContext(nullptr, session, mostDerived)
{
}

RKGfxDrawContextHost::~RKGfxDrawContextHost() = default;

bool RKGfxDrawContextHost::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKGfxDrawContextHost))
        return Answer(static_cast<IRKGfxDrawContextHost*>(this), out);
    if (RKGfxDrawContext::QueryInterface(iid, out))
        return true;
    if (m_forwarding || !m_client)
        return false;
    // A client asking its host back must not loop.
    struct Flag {
        bool& flag;
        explicit Flag(bool& f) : flag(f) { flag = true; }
        ~Flag() { flag = false; }
    } guard(m_forwarding);
    RKInterfacePtr<IRKGfxDrawContextClient> client(m_client);
    return client->QueryInterface(iid, out);
}

void RKGfxDrawContextHost::SetClient(IRKGfxDrawContextClient* client)
{
    m_client = client;
    SetChangedFlags(RKGfxChangeAll);
}

void RKGfxDrawContextHost::RemoveClient(IRKGfxDrawContextClient* client)
{
    if (!client || m_client.Get() != client)
        return;
    m_client.Release();
    SetChangedFlags(RKGfxChangeAll);
}

void RKGfxDrawContextHost::Close()
{
    RKInterfacePtr<IRKGfxDrawContext> keep(static_cast<IRKGfxDrawContext*>(this));
    if (m_client) {
        RKInterfacePtr<IRKGfxDrawContextClient> client(m_client);
        m_client.Release();
        client->Detach();
    }
    RKGfxDrawContext::Close();
}

void RKGfxDrawContextHost::Draw(IRKGfxDrawTarget* target, const RKGfxDrawRequest& request)
{
    if (m_client)
        m_client->Draw(target, request);
}

void RKGfxDrawContextHost::GetBounds(RKRect& out)
{
    if (m_client)
        m_client->GetBounds(out);
}

void RKGfxDrawContextHost::Update(uint32_t flags)
{
    m_state.Touch();
    if (flags & RKGfxChangeCoverage) {
        m_state.coverage.SetEmpty();
        m_state.coverageKind = 0;
        m_state.layer2PassThrough = 0;
    }
    if (flags & RKGfxChangeBounds) {
        RKRect bounds;
        GetBounds(bounds);
        m_state.bounds = bounds;
    }
    if (m_client)
        m_client->UpdateDrawState(m_state);
    m_state.changedMask &= ~flags;
    m_state.Touch();
}

void RKGfxDrawContextHost::ReleaseSurfaces(uint32_t flags)
{
    if (m_client)
        m_client->ReleaseSurfaces(flags);
}

void RKGfxDrawContextHost::OnTransformChanged(uint32_t changes)
{
    RKGfxDrawContext::OnTransformChanged(changes);
    if (m_client)
        m_client->OnTransformChanged(changes);
}

IRKUnknown* RKCreateDrawContextHost(void* session)
{
    auto* host = new RKGfxDrawContextHost(static_cast<IRKGfxSession*>(session));
    return static_cast<IRKGfxDrawContextHost*>(host);
}
