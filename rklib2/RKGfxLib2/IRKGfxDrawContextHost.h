#pragma once
// The leaf of the tree that carries one drawing client.
#include "rklib2/RKGfxLib2/IRKGfxInvalidate.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class IRKGfxDrawContextClient;
class IRKGfxDrawContextParent;
class IRKGfxSession;
class RKGfxTransformChain;

inline constexpr RKGUID IID_IRKGfxDrawContextHost = RKMakeGUID("{FD69AD3C-C7DA-42DC-AE27-7E16C186B267}");

class IRKGfxDrawContextHost : public virtual IRKGfxInvalidate {
public:
    virtual void SetClient(IRKGfxDrawContextClient* client) = 0;
    virtual void RemoveClient(IRKGfxDrawContextClient* client) = 0;
    virtual RKGfxTransformChain* GetTransformChain() = 0;
    virtual void GetSession(RKInterfacePtr<IRKGfxSession>& out) = 0;
    virtual void Close() = 0;
    virtual void GetParent(RKInterfacePtr<IRKGfxDrawContextParent>& out) = 0;

protected:
    ~IRKGfxDrawContextHost() = default;
};
