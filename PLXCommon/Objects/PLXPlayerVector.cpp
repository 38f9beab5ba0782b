#include "PLXCommon/Objects/PLXPlayerVector.h"

#include "PLXCommon/Objects/PLXSubVectorPolygon.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Resources/PLXResourceManager.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKVector/IRKPolylineImporter.h"
#include "rklib2/RKVector/IRKTemplateVector.h"

// Not framed: the template identifier sits where the property set list puts
// the record; the vector's properties that follow open their own unnamed
// record.
void PLXPlayerVectorProperties::Read(RKFolderFile& file)
{
    templateIdentifier.Read(file);
    PLXVector::PLXVectorProperties::Read(file);
}

void PLXPlayerVectorProperties::CopyFrom(const PLXObjectProperties& other)
{
    PLXVector::PLXVectorProperties::CopyFrom(other);
    if (auto* o = dynamic_cast<const PLXPlayerVectorProperties*>(&other); o && o != this)
        templateIdentifier = o->templateIdentifier;
}

bool PLXPlayerVector::LoadTemplate(const PLXResourceIdentifier& identifier)
{
    PLXApp* app = PLXApp::GetCurrent();
    PLXResourceManager* resources = app ? app->GetResourceManager() : nullptr;
    const int32_t handle = resources ? resources->OpenResource(identifier, -1) : -1;
    if (handle < 0)
        return false;
    if (resources->LockResource(handle)) {
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        resources->GetResourceData(handle, &data, &size);
        // The block's own size field must match the resource.
        if (data && size >= 12 &&
            (uint32_t(data[8]) | uint32_t(data[9]) << 8 | uint32_t(data[10]) << 16 | uint32_t(data[11]) << 24) ==
                size) {
            RKInterfacePtr<IRKPolylineImporter> importer;
            RKApp* rk = RKApp::GetCurrent();
            if (rk && rk->GetSingleton(CLSID_RKPolylineImporter, IID_IRKPolylineImporter, importer, nullptr, true) &&
                importer) {
                RKInterfacePtr<IRKTemplateVector> vector;
                importer->ReadBlock(vector, data, size);
                if (vector)
                    ApplyTemplateVector(vector.Get());
            }
        }
        resources->UnlockResource(handle);
    }
    return true;
}

void PLXPlayerVector::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    PLXPlayerVectorProperties* props = GetPlayerVectorProperties();
    if (props && !props->templateIdentifier.IsEmpty() && !m_templateLoaded) {
        if (LoadTemplate(props->templateIdentifier))
            m_templateLoaded = true;
        AddVectorFlags(kBoundsStale);
        RecomputeChildBounds();
        const RKFloatRect& b = GetChildBounds();
        const RKFloatRect& d = GetBoundsAdjust();
        const float hw = ((b.right + d.right) - (b.left + d.left)) / 2.0f;
        const float hh = ((b.bottom + d.bottom) - (b.top + d.top)) / 2.0f;
        // The template's shapes are placed from its top-left corner; ours
        // from the vector's centre.
        for (int32_t i = 0; auto* c = GetChildAt(i); ++i) {
            auto* p = dynamic_cast<PLXSubVectorPolygon*>(c);
            if (!p)
                continue;
            p->Recalculate();
            const RKFloatPoint o = p->GetOffset();
            p->SetOffset(o.x - hw, o.y - hh);
            if (auto* pp = p->GetSubVectorPolygonProperties()) {
                pp->SetCurrentFrame(p->GetCurrentFrame());
                pp->SetStoredOffset(p->GetOffset());
            }
        }
    }
    PLXVector::Attach(pageInstance, flag);
}
