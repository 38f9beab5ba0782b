#include "PLXCommon/Publication/PLXPasswordList.h"

#include <cstring>

#include "PLXCommon/Files/PLXFieldReader.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

namespace PLXPasswordListRead {

bool SameIgnoringCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
}

} // namespace PLXPasswordListRead

void PLXPasswordList::Read(RKFolderFile& file)
{
    Clear();
    const int16_t count = PLXFieldReader::Or<int16_t>([&] { return int16_t(PLXFieldReader::U16(file)); }, 0);
    bool ended = false;
    size_t codes = 0;
    for (int16_t i = 0; i < count; ++i) {
        Password entry;
        if (!ended) {
            try {
                PLXString::Read(file, entry.text);
            } catch (const RKFileNonFatalException&) {
                ended = true;
            }
        }
        while (!ended) {
            uint8_t b[8];
            try {
                file.Read(b, 8);
            } catch (const RKFileNonFatalException&) {
                ended = true; // a missing code ends the entry as the zero code does
                break;
            }
            PLXObjectCode code = PLXObjectCode::FromBytes(b);
            if (code == PLXObjectCode::Zero())
                break;
            if (++codes > kMaxCodes)
                throw RKFileNonFatalException("password list longer than its record");
            entry.objects.push_back(code);
        }
        // After the record's end the remaining entries are empty: no more
        // reads, so a lying count costs nothing but the entries themselves.
        m_entries.push_back(std::move(entry));
    }
}

void PLXPasswordList::Add(const char* text, std::vector<PLXObjectCode> objects)
{
    Password p;
    p.text = text ? text : "";
    p.objects = std::move(objects);
    m_entries.push_back(std::move(p));
}

const PLXPasswordList::Password* PLXPasswordList::FindPassword(const char* text) const
{
    const char* t = text ? text : "";
    for (const Password& p : m_entries)
        if (PLXPasswordListRead::SameIgnoringCase(p.text.GetText(), t))
            return &p;
    return nullptr;
}

bool PLXPasswordList::PasswordGrantsAccess(const char* text, const PLXObjectCode& code) const
{
    const Password* p = FindPassword(text);
    if (!p)
        return false;
    for (const PLXObjectCode& c : p->objects)
        if (c == code)
            return true;
    return false;
}
