#include "PLXCommon/Actions/PLXLaunchAction.h"

#include <string>

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXString.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKUtil2/RKUrlParts.h"

namespace PLXLaunchActionDetail {

// A string field; a missing one raises the non-fatal exception.
RKString Text(RKFolderFile& file)
{
    RKString s;
    file.ReadString(s);
    return s;
}

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

} // namespace PLXLaunchActionDetail

RKString PLXLaunchAction::CompleteAddress(const RKString& address)
{
    using PLXLaunchActionDetail::Has;
    const std::string a = address.GetText();
    RKUrlParts parts;
    parts.Split(a.c_str());
    if (Has(a, parts.scheme))
        return address;
    // Variable references and relative climbs are the player's to resolve.
    if (Has(a, "<") || Has(a, ".."))
        return address;
    const size_t firstDot = a.find('.');
    const bool webLike = firstDot != std::string::npos && a.find('.', firstDot + 1) != std::string::npos &&
                         !Has(a, "@") && !Has(a, "ftp");
    std::string out = a;
    if ((a.size() >= 3 && a[1] == ':' && a[2] == '\\') || (!a.empty() && a[0] == '\\'))
        out = "file://" + a;
    else if ((!a.empty() && a[0] == '/') || Has(a, "www.") || webLike)
        out = "http://" + a;
    else if (Has(a, "@") && !Has(a, ":"))
        out = "mailto:" + a;
    else if (Has(a, "ftp") && !Has(a, "ftp://"))
        out = "ftp://" + a;
    return RKString(out.c_str());
}

RKString PLXLaunchAction::FolderForLocation(const RKString& folder, const RKString& keyword)
{
    const char* variable = nullptr;
    if (keyword == RKString("CDROM"))
        variable = "SYSTEM_CD_DRIVE";
    else if (keyword == RKString("PUBDIR"))
        variable = "SYSTEM_PUBLICATION_DIR";
    if (!variable)
        return folder;
    RKUrlParts parts;
    parts.Split(folder.GetText());
    RKString out((std::string("<") + variable + ">").c_str());
    out.AppendPath(parts.directory);
    return out;
}

void PLXLaunchAction::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    ReadActionFields(file);
    if (file.GetVersion() < kCurrentLayoutVersion)
        ReadOld(file);
    else
        ReadCurrent(file);
}

void PLXLaunchAction::ReadCurrent(RKFolderFile& file)
{
    using PLXLaunchActionDetail::Text;
    using R = PLXFieldReader;
    m_address = R::Or([&] { return Text(file); }, RKString(""));
    m_folder = R::Or([&] { return Text(file); }, RKString(""));
    m_parameters = R::Or([&] { return Text(file); }, RKString(""));
    m_close = R::Or([&] { return R::U8(file); }, uint8_t(0));
    m_targetWindow = R::Or([&] { return Text(file); }, RKString(""));
    m_second = R::Or([&] { return R::U8(file); }, uint8_t(0));
    if (file.GetVersion() >= kEmbeddedVersion) {
        m_embedded = R::Or([&] { return R::U8(file); }, uint8_t(0));
        m_program.Read(file);
        m_companions.clear();
        const uint32_t count = R::Or([&] { return R::U32(file); }, uint32_t(0));
        // The count is the file's word: entries stop where the record does.
        try {
            for (uint32_t i = 0; i < count; ++i) {
                EmbeddedFile entry;
                // A name must be there: a text read at the record's end is
                // empty without failing, so a huge count would never end.
                PLXString::ReadRequired(file, entry.name);
                entry.resource.Read(file);
                m_companions.push_back(entry);
            }
        } catch (const RKFileNonFatalException&) {
        }
    }
    m_address = CompleteAddress(m_address);
}

void PLXLaunchAction::ReadOld(RKFolderFile& file)
{
    using PLXLaunchActionDetail::Text;
    using R = PLXFieldReader;
    // Old records always spoke to the player.
    SetTarget(PLXObjectCode(0, 0, 1));
    m_targetWindow = RKString("");
    RKString keyword;
    try {
        m_address = Text(file);
        (void)Text(file);
        m_folder = Text(file);
        m_parameters = Text(file);
        (void)Text(file);
        keyword = Text(file);
        (void)R::U32(file);
        m_close = R::U8(file);
        m_second = R::U8(file);
    } catch (const RKFileNonFatalException&) {
    }
    m_folder = FolderForLocation(m_folder, keyword);
}

bool PLXLaunchAction::IsEqual(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXLaunchAction*>(other);
    return o && PLXObjectAction::Equals(o) && m_address == o->m_address && m_folder == o->m_folder &&
           m_parameters == o->m_parameters && m_close == o->m_close && m_targetWindow == o->m_targetWindow;
}
