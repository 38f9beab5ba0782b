#include "PLXCommon/Publication/PLXPageProperties.h"

#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXRecordBytes.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

namespace PLXPagePropertiesFields {

uint32_t Word(RKFolderFile& f)
{
    uint8_t b[4];
    f.Read(b, 4);
    return RKFileBytes::Get32(b);
}

uint8_t Byte(RKFolderFile& f)
{
    uint8_t b;
    f.Read(&b, 1);
    return b;
}

PLXObjectCode Code(RKFolderFile& f)
{
    uint8_t b[8];
    f.Read(b, 8);
    return PLXObjectCode::FromBytes(b);
}

template <class T, class F>
T Or(F read, T missing)
{
    try {
        return read();
    } catch (const RKFileNonFatalException&) {
        return missing;
    }
}

// A record of a kind this layer does not hold yet: taken and left unread
// (its data not even looked at, whatever its key).
void PassOver(RKFolderFile& f)
{
    PLXFolderScope scope(f);
    scope.Open(nullptr, 0, false, false, false);
}

// The page's background and image elements, each keyed by its own code. A record under
// another key is passed over; one that ends before a required field is
// dropped, and the page reads on.
template <class Element>
void ReadElement(RKFolderFile& f, std::unique_ptr<Element>& out, std::unique_ptr<Element> element)
{
    try {
        element->Read(f);
    } catch (const RKFileFolderNotFoundException&) {
        PassOver(f);
        return;
    } catch (const RKFileNonFatalException&) {
        f.AddUse();
        return;
    }
    out = std::move(element);
}

} // namespace PLXPagePropertiesFields

PLXPageProperties::PLXPageProperties() : variables(std::make_unique<PLXVariablesUsedList>()) {}

PLXPageProperties::PLXPageProperties(const PLXPageProperties& other) : PLXRecursiveObjectContainerProperties()
{
    CopyFrom(other);
}

void PLXPageProperties::Read(RKFolderFile& file)
{
    using namespace PLXPagePropertiesFields;
    PLXFolderScope scope(file);
    scope.OpenNext();
    backgroundColour = Or<int32_t>([&] { return int32_t(Word(file)); }, -1);
    int32_t r[4];
    for (int32_t& v : r)
        v = int32_t(Word(file)); // required
    rect = RKRect(r[0], r[1], r[2], r[3]);
    PLXString::Read(file, name);
    advanceDelay = Or<int32_t>([&] { return int32_t(Word(file)); }, -1);
    advanceTarget = PLXObjectCode::Zero();
    if (advanceDelay != -1)
        advanceTarget = Or<PLXObjectCode>([&] { return Code(file); }, PLXObjectCode::Zero());
    pageFlags = Or<uint8_t>([&] { return Byte(file); }, 0);
    masterCode = Or<PLXObjectCode>([&] { return Code(file); }, PLXObjectCode::Zero());
    m_events.ReadObject(file);
    elementFlags = Byte(file); // required
    background.reset();
    if (elementFlags & kBackground)
        ReadElement(file, background,
                    std::make_unique<PLXBackgroundAppearance>(PLXBackgroundAppearance::kColour, 0xFFFFFF, 0, 0));
    image.reset();
    if (elementFlags & kImage)
        ReadElement(file, image, std::make_unique<PLXImageAppearance>());
    for (uint8_t bit : {kBorder, kTransitions})
        if (elementFlags & bit)
            PassOver(file);
    if (elementFlags & kVariables) {
        if (!variables)
            variables = std::make_unique<PLXVariablesUsedList>();
        variables->ReadObject(file);
    }
    masterPage = Or<uint8_t>([&] { return Byte(file); }, 0) != 0;
    masterObjectsActive = Or<uint8_t>([&] { return Byte(file); }, 0) != 0;
    if (elementFlags & kTexture)
        PassOver(file);
    dvdTag = Or<uint32_t>([&] { return Word(file); }, 0);
    if (dvdTag == kTagVideo) {
        dvdVideoResource.Read(file);
        dvdVideoCode = Or<PLXObjectCode>([&] { return Code(file); }, PLXObjectCode(0, 0, 8));
        dvdVideoFlag = Or<uint8_t>([&] { return Byte(file); }, 1);
        dvdVideoList.clear();
        uint32_t count = Or<uint32_t>([&] { return Word(file); }, 0);
        // Values past the record's end read as 0 (the stored count is kept),
        // within what a real list could hold.
        if (count > kMaxDvdValues)
            throw RKFileNonFatalException("DVD list larger than a page can hold");
        bool missing = false;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t value = 0;
            if (!missing) {
                try {
                    value = Word(file);
                } catch (const RKFileNonFatalException&) {
                    missing = true; // the rest are 0 too: no need to ask again
                }
            }
            dvdVideoList.push_back(value);
        }
        pageValue = Or<uint32_t>([&] { return Word(file); }, 0);
    } else if (dvdTag == kTagMenu) {
        dvdMenuValue1 = Or<uint32_t>([&] { return Word(file); }, 0xFF00);
        dvdMenuValue2 = Or<uint32_t>([&] { return Word(file); }, 3000);
        dvdMenuFlag = Or<uint8_t>([&] { return Byte(file); }, 0);
        if (file.GetVersion() > 0x5000048)
            dvdMenuResource.Read(file);
    } else if (dvdTag == 0) {
        pageValue = Or<uint32_t>([&] { return Word(file); }, 0);
    }
    ReadObject(file);
}

void PLXPageProperties::CopyFrom(const PLXObjectProperties& other)
{
    auto* o = dynamic_cast<const PLXPageProperties*>(&other);
    if (!o || o == this)
        return;
    backgroundColour = o->backgroundColour;
    background.reset(o->background ? new PLXBackgroundAppearance(*o->background) : nullptr);
    image.reset(o->image ? new PLXImageAppearance(*o->image) : nullptr);
    rect = o->rect;
    name = o->name;
    advanceDelay = o->advanceDelay;
    advanceTarget = o->advanceTarget;
    pageFlags = o->pageFlags;
    elementFlags = o->elementFlags;
    masterPage = o->masterPage;
    masterObjectsActive = o->masterObjectsActive;
    masterCode = o->masterCode;
    m_events.CopyFrom(o->m_events);
    variables = o->variables ? std::make_unique<PLXVariablesUsedList>(*o->variables) : nullptr;
    dvdTag = o->dvdTag;
    dvdVideoResource = o->dvdVideoResource;
    dvdVideoCode = o->dvdVideoCode;
    dvdVideoFlag = o->dvdVideoFlag;
    dvdMenuValue1 = o->dvdMenuValue1;
    dvdMenuResource = o->dvdMenuResource;
    dvdMenuValue2 = o->dvdMenuValue2;
    dvdMenuFlag = o->dvdMenuFlag;
    pageValue = o->pageValue;
    dvdVideoList = o->dvdVideoList; // replaced, not appended
    PLXRecursiveObjectContainerProperties::CopyFrom(other);
}
