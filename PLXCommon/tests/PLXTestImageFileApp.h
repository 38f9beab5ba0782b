#pragma once
// A test application whose image manager reads picture files, as the
// player's does: external images are made by the real file image kind
// while it lives.
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Resources/PLXExternalImage.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class PLXTestImageFileApp : public PLXTestApp {
public:
    PLXTestImageFileApp()
    {
        m_manager.Attach(new PLXImageManager);
        SetFileManager(&m_files);
        m_previous = PLXImageManager::SetKindConstructor(PLXImageKind::External, PLXExternalImage::Create);
    }
    ~PLXTestImageFileApp() override { PLXImageManager::SetKindConstructor(PLXImageKind::External, m_previous); }
    PLXImageManager* GetImageManager() override { return m_manager.Get(); }

private:
    PLXFileManager m_files;
    RKInterfacePtr<PLXImageManager> m_manager;
    PLXImageKindConstructor m_previous = nullptr;
};
