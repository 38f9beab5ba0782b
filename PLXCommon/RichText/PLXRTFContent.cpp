#include "PLXCommon/RichText/PLXRTFContent.h"

#include <cstring>

#include "PLXCommon/RichText/RKRichText.h"

void PLXRTFContent::SetText(const char* text, int32_t length)
{
    if (!text)
        m_text.Empty();
    else
        m_text = RKString(text, length < 0 ? int32_t(std::strlen(text)) : length);
    loaded = 0;
}

void PLXRTFContent::Store(RKRichText& document, bool force)
{
    if (!loaded && !force)
        return;
    RKString written;
    if (document.WriteRTF(written, false, force, false))
        m_text = written;
    loaded = force ? 1 : 0;
}

void PLXRTFContent::Apply(RKRichText& document, bool prepare)
{
    // Preparing the layout is the text object's, which overrides the load.
    (void)prepare;
    if (m_text.IsEmpty() || loaded)
        return;
    document.LoadRTF(m_text.GetText(), convertSpacing != 0);
    m_firstConversion = convertSpacing;
    loaded = convertSpacing;
    convertSpacing = 0;
}

void PLXRTFContent::Reload(RKRichText& document)
{
    if (m_text.IsEmpty())
        return;
    if (!loaded)
        return Apply(document, true);
    document.LoadRTF(m_text.GetText(), m_firstConversion != 0);
}
