#include "PLXCommon/Sound/PLXOggWaveSource.h"

#include "PLXCommon/Files/PLXCompiledFile.h"
#include "PLXCommon/Files/PLXPublicationFileHandle.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKString.h"

PLXOggWaveSource::PLXOggWaveSource(const PLXResourceIdentifier& identifier)
    : RKOggVorbisSource(nullptr), m_identifier(identifier)
{
    if (m_identifier.IsFileName()) {
        RKString path = m_identifier.GetResolvedName();
        RKInterfacePtr<IRKFileRead> file;
        RKApp* app = RKApp::GetCurrent();
        // An application without the file module (a tool, a test) gets the class itself.
        if (!app || !app->CreateInstance(CLSID_RKWin32File, IID_IRKFileRead, file, &path) || !file)
            file.Attach(static_cast<IRKFileRead*>(new RKWin32File(path.GetText())));
        SetFile(file.Get());
    } else {
        const int32_t part = m_identifier.GetPart() < 0 ? 0 : m_identifier.GetPart();
        m_handle = std::make_unique<PLXPublicationFileHandle>(part);
    }
}

PLXOggWaveSource::~PLXOggWaveSource()
{
    // The decoder lets go of the part's file before the handle gives it back.
    RKOggVorbisSource::Close();
    m_handle.reset();
}

bool PLXOggWaveSource::Open()
{
    // Open already: the part's file stays where the decoder reads it.
    if (GetFormat())
        return true;
    if (m_handle) {
        if (!m_handle->Open(true))
            return false;
        PLXFile* reader = m_handle->GetReader();
        uint8_t key[4];
        RKFileBytes::Put32(key, uint32_t(m_identifier.GetResourceNumber()));
        reader->OpenFolder(key, 4, false, false, true);
        SetFile(static_cast<IRKFileRead*>(m_handle->GetCompiledFile()));
    }
    return RKOggVorbisSource::Open();
}

void PLXOggWaveSource::Close()
{
    RKOggVorbisSource::Close();
    if (m_handle)
        m_handle->Close();
}
