#pragma once
// Compositing-tree tests: a session that makes bitmap buffers, a size
// source, and drawing clients that paint a picture of known colours and
// alpha at their host's position (or record what they were asked).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/tests/TreeSession.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextClient.h"
#include "rklib2/RKGfxLib2/IRKGfxGetObjectSize.h"
#include "rklib2/RKGfxLib2/IRKGfxObjectSizeNotify.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextHost.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKUnknown.h"

// A client painting a 32-bit picture with an alpha plane at its host's
// translation, or recording the requests it gets.
class PictureClient : public RKUnknown, public virtual IRKGfxDrawContextClient {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (out && IsEqualGUID(iid, kClientIid))
            return Answer(static_cast<IRKGfxDrawContextClient*>(this), out);
        if (out && host && askHostBack && IsEqualGUID(iid, kUnknownIid))
            return host->QueryInterface(iid, out);
        return RKUnknown::QueryInterface(iid, out);
    }
    // The host's translation as whole pixels; none when not finite or huge.
    bool Position(int32_t& x, int32_t& y)
    {
        if (!host)
            return false;
        RKFloatPoint t;
        host->GetTransformChain()->GetTranslation(t);
        if (!std::isfinite(t.x) || !std::isfinite(t.y) || std::fabs(t.x) > 1e7f || std::fabs(t.y) > 1e7f)
            return false;
        x = int32_t(t.x);
        y = int32_t(t.y);
        return true;
    }
    void GetBounds(RKRect& out) override
    {
        int32_t x, y;
        if (!Position(x, y)) {
            out.SetInvalid();
            return;
        }
        out = RKRect(x, y, x + width, y + height);
    }
    void Draw(IRKGfxDrawTarget* target, const RKGfxDrawRequest& request) override
    {
        ++draws;
        requests.push_back(request);
        if (throwOnDraw)
            throw new RKException;
        if (onDraw)
            onDraw();
        if (picture) {
            RKGfxTransformChain chain;
            picture->Draw(target, picture->GetRect(), *host->GetTransformChain(), request, 0);
        }
    }
    void UpdateDrawState(RKGfxDrawContextState& state) override
    {
        state.flags = flags;
        RKRect b;
        GetBounds(b);
        if (opaque && !b.IsUnset()) {
            state.coverageKind = 0;
            state.coverage.SetEmpty();
            state.coverage.UnionRect(RKRect(b.left + coverageInset, b.top + coverageInset, b.right - coverageInset,
                                            b.bottom - coverageInset));
        }
        state.hasMargins = margins;
        state.marginLeft = state.marginTop = state.marginRight = state.marginBottom = margins ? 2 : 0;
        state.layer2PassThrough = passThrough;
        state.unclipped = unclipped;
    }
    void Detach() override { ++detaches; }
    void ReleaseSurfaces(uint32_t) override {}
    void OnTransformChanged(uint32_t) override {}

    // A picture of random colour and alpha (alpha 255 everywhere when opaque).
    void MakePicture(IRKGfxSession* session, int32_t w, int32_t h, uint32_t seed, bool solid)
    {
        width = w;
        height = h;
        opaque = solid;
        picture.Attach(new RKDIBSurface(nullptr, session));
        picture->SetAlphaMode(1);
        ASSERT_TRUE(picture->CreateWithDepth(RKRect(0, 0, w, h), 32));
        RKInterfacePtr<IRKAlphaSurface> plane;
        picture->GetAlphaPlane(plane);
        RKDibLockScope c(picture.Get(), picture->GetRect(), 0);
        RKGfxSurfaceLock a(plane.Get(), picture->GetRect(), 0, 0);
        uint32_t s = seed * 2654435761u + 1;
        auto next = [&s] { return s = s * 1664525u + 1013904223u; };
        uint32_t base = next();
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint32_t v = (base + uint32_t(x * 7 + y * 13) * 0x010305u) & 0xFFFFFF;
                std::memcpy(c.GetBuffer()->GetPixelAddress(x, y), &v, 4);
                *a.GetBits()->GetPixelAddress(x, y) = solid ? 255 : uint8_t(40 + ((x * 5 + y * 3 + (base >> 24)) % 200));
            }
    }
    ~PictureClient() override
    {
        if (picture)
            picture->Close();
    }

    static constexpr RKGUID kClientIid = RKMakeGUID("{7B3C1A70-2D4E-4F11-9A5B-0C1D2E3F4A5B}");
    static constexpr RKGUID kUnknownIid = RKMakeGUID("{7B3C1A70-2D4E-4F11-9A5B-0C1D2E3F4A5C}");

    RKGfxDrawContextHost* host = nullptr;
    RKInterfacePtr<RKDIBSurface> picture;
    int32_t width = 10, height = 10;
    bool opaque = false;
    // How far inside the bounds an opaque client's coverage lies.
    int32_t coverageInset = 0;
    bool margins = false;
    int32_t passThrough = 0;
    // Whether a clipping group still counts this child into its content.
    int32_t unclipped = 0;
    uint32_t flags = RKDrawStateDirect;
    bool throwOnDraw = false;
    bool askHostBack = false;
    std::function<void()> onDraw;
    int32_t draws = 0;
    int32_t detaches = 0;
    std::vector<RKGfxDrawRequest> requests;
};

class TreeTest : public ::testing::Test {
protected:
    TreeTest()
    {
        IRKLibraryEntryPoint* entry = RKGetGfxLibraryEntryPoint();
        app.RegisterLibrary(entry);
        entry->Release();
        session.Attach(new TreeSession);
    }
    ~TreeTest() override
    {
        for (auto& c : closeLater)
            c->Close();
    }
    // A group without parent (the root of a test tree), closed at the end.
    RKInterfacePtr<RKGfxDrawContextGroup> MakeRoot(int32_t mode, const RKRect* size = nullptr)
    {
        RKInterfacePtr<RKGfxDrawContextGroup> g;
        g.Attach(new RKGfxDrawContextGroup(nullptr, session.Get()));
        if (size) {
            RKInterfacePtr<TestSizeSource> src;
            src.Attach(new TestSizeSource(*size));
            g->SetSizeSource(src.Get());
            sources.push_back(src);
        }
        g->SetMode(mode);
        closeLater.emplace_back(static_cast<IRKGfxDrawContext*>(g.Get()));
        return g;
    }
    RKInterfacePtr<RKGfxDrawContextGroup> MakeGroup(RKGfxDrawContextGroup* parent, int32_t mode)
    {
        RKInterfacePtr<RKGfxDrawContextGroup> g;
        g.Attach(new RKGfxDrawContextGroup(parent, session.Get()));
        g->SetMode(mode);
        return g;
    }
    struct Leaf {
        RKInterfacePtr<RKGfxDrawContextHost> host;
        RKInterfacePtr<PictureClient> client;
    };
    Leaf MakeLeaf(RKGfxDrawContextGroup* parent, float x, float y, int32_t w, int32_t h, bool picture = false,
                  bool solid = false, uint32_t seed = 1)
    {
        Leaf leaf;
        leaf.host.Attach(new RKGfxDrawContextHost(parent, session.Get()));
        leaf.client.Attach(new PictureClient);
        leaf.client->host = leaf.host.Get();
        leaf.client->width = w;
        leaf.client->height = h;
        leaf.client->opaque = solid;
        if (picture)
            leaf.client->MakePicture(session.Get(), w, h, seed, solid);
        leaf.host->SetClient(leaf.client.Get());
        leaf.host->SetPosition(RKFloatPoint(x, y));
        return leaf;
    }

    RKTestApp app;
    RKInterfacePtr<TreeSession> session;
    std::vector<RKInterfacePtr<TestSizeSource>> sources;
    std::vector<RKInterfacePtr<IRKGfxDrawContext>> closeLater;
};
