#pragma once
// The leaf of the compositing tree that carries one drawing client (a
// drawable, or the transition session) and passes its group's calls on.
#include "rklib2/RKGfxLib2/IRKGfxDrawContextClient.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextHost.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContext.h"

class RKGfxDrawContextHost : public RKGfxDrawContext, public virtual IRKGfxDrawContextHost {
public:
    RKGfxDrawContextHost(IRKGfxDrawContextParent* parent, IRKGfxSession* session, bool mostDerived = true);
    // Made by class id: attached later with SetParent.
    explicit RKGfxDrawContextHost(IRKGfxSession* session, bool mostDerived = true);
    ~RKGfxDrawContextHost() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetClient(IRKGfxDrawContextClient* client) override;
    void RemoveClient(IRKGfxDrawContextClient* client) override;
    RKGfxTransformChain* GetTransformChain() override { return RKGfxDrawContext::GetTransformChain(); }
    void GetSession(RKInterfacePtr<IRKGfxSession>& out) override { RKGfxDrawContext::GetSession(out); }
    void GetParent(RKInterfacePtr<IRKGfxDrawContextParent>& out) override { RKGfxDrawContext::GetParent(out); }
    void Close() override;

    void Draw(IRKGfxDrawTarget* target, const RKGfxDrawRequest& request) override;
    void GetBounds(RKRect& out) override;
    void Update(uint32_t flags) override;
    void ReleaseSurfaces(uint32_t flags) override;
    void OnTransformChanged(uint32_t changes) override;

    IRKGfxDrawContextClient* GetClient() const { return m_client.Get(); }

private:
    RKInterfacePtr<IRKGfxDrawContextClient> m_client;
    bool m_forwarding = false;
};

// The module's creator: the argument is the session.
IRKUnknown* RKCreateDrawContextHost(void* session);
