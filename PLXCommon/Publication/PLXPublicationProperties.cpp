#include "PLXCommon/Publication/PLXPublicationProperties.h"

#include <limits>

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXRecordBytes.h"
#include "rklib2/RKDatabase/RKConnectString.h"

namespace PLXPublicationPropertiesRead {

// Older files store the intro in seconds; the product saturates.
int32_t SecondsToMs(int32_t seconds)
{
    if (seconds == -1)
        return -1;
    const int64_t ms = int64_t(seconds) * 1000;
    if (ms > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (ms < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(ms);
}

} // namespace PLXPublicationPropertiesRead

PLXPublicationProperties::PLXPublicationProperties(const PLXPublicationProperties& other)
    : PLXRecursiveObjectContainerProperties()
{
    CopyFrom(other);
}

void PLXPublicationProperties::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenNext();
    ReadFields(file);
}

void PLXPublicationProperties::ReadFields(RKFolderFile& file)
{
    using R = PLXFieldReader;
    const uint32_t version = file.GetVersion();
    PLXString::Read(file, title);
    horizontalPosition = R::I32(file);
    verticalPosition = R::I32(file);
    pageWidth = R::I32(file);
    pageHeight = R::I32(file);
    optionA = R::U8(file);
    windowFlags = R::U32(file);
    behaviourFlags = R::Or<uint32_t>([&] { return R::U32(file); }, 0);
    recordingLimit = R::Or<uint32_t>([&] { return R::U32(file); }, 3600000);
    recordingEndPage = R::Or<PLXObjectCode>([&] { return R::Code(file); }, PLXObjectCode::Zero());
    introPage = R::Or<PLXObjectCode>([&] { return R::Code(file); }, PLXObjectCode::Zero());
    // Only a value read in seconds is converted: the default is in ms already.
    try {
        introDuration = R::I32(file);
        if (version < 0x05000037)
            introDuration = PLXPublicationPropertiesRead::SecondsToMs(introDuration);
    } catch (const RKFileNonFatalException&) {
        introDuration = 30000;
    }
    PLXString::Read(file, publicationPassword);
    optionB = R::Or<uint8_t>([&] { return R::U8(file); }, 0);
    resourceA.Read(file);
    resourceB.Read(file);
    backgroundColour = R::Or<uint32_t>([&] { return R::U32(file); }, 0);
    codePage = R::Or<int16_t>([&] { return int16_t(R::U16(file)); }, 0);
    chapterPasswords = R::Or<uint8_t>([&] { return R::U8(file); }, 0);
    if (chapterPasswords != 0) {
        passwords.Read(file);
        passwordFailPage = R::Or<PLXObjectCode>([&] { return R::Code(file); }, PLXObjectCode::Zero());
        passwordPrompting = (passwordPrompting & 0xFFFFFF00u) | R::Or<uint8_t>([&] { return R::U8(file); }, 1);
    }
    if ((behaviourFlags & kOldBlock) && version < 0x05000028) {
        uint8_t skipped[18];
        try {
            file.Read(skipped, 18);
        } catch (const RKFileNonFatalException&) {
        }
    }
    optionalText.ReadObject(file);
    const int16_t count = R::Or<int16_t>([&] { return int16_t(R::U16(file)); }, 0);
    optionalTexts.clear();
    // A count past the record's end keeps its entries, with their defaults:
    // once the record cannot hold another flag, nothing more is read (a
    // read that fails is not asked again thousands of times).
    bool ended = false;
    for (int16_t i = 0; i < count; ++i) {
        PLXOptionalString text;
        ended = ended || PLXRecordBytes::Left(file) < 4;
        if (!ended)
            text.ReadObject(file);
        optionalTexts.push_back(text);
    }
    graphicsMode = 0;
    graphicsMode = R::Or<uint8_t>([&] { return R::U8(file); }, 1);
    viewLayout.Read(file);
    if (!variables)
        variables = std::make_unique<PLXVariablesUsedList>();
    try {
        variables->ReadObject(file);
    } catch (const RKFileFolderNotFoundException&) {
        variables->Clear(); // a record cut before the list: none
    }
    ReadObject(file);
    const uint32_t entries = R::Or<uint32_t>([&] { return R::U32(file); }, 0);
    databases.clear();
    for (uint32_t i = 0; i < entries; ++i) {
        // A count past the record's end stops there, not after 2^32 empty
        // entries.
        if (i >= kMaxDatabaseEntries || PLXRecordBytes::Left(file) == 0)
            break;
        DatabaseEntry e;
        PLXString::Read(file, e.key);
        static_cast<RKString&>(e.key) = RKGetDataSourceFromConnectString(e.key, true);
        PLXString::Read(file, e.connection);
        e.flag = R::Or<uint8_t>([&] { return R::U8(file); }, 1);
        if (version > 0x05000032) {
            PLXString::Read(file, e.user);
            PLXString::Read(file, e.password);
            PLXString::Read(file, e.folder);
        }
        databases.push_back(std::move(e));
    }
    optionD = R::Or<uint8_t>([&] { return R::U8(file); }, 0);
    reserved1 = R::Or<uint32_t>([&] { return R::U32(file); }, reserved1);
    optionE = R::Or<uint8_t>([&] { return R::U8(file); }, 0);
    optionF = R::Or<uint8_t>([&] { return R::U8(file); }, 0);
    PLXString::Read(file, optionTextG);
    reserved2 = R::Or<uint8_t>([&] { return R::U8(file); }, reserved2);
    reserved3 = R::Or<uint32_t>([&] { return R::U32(file); }, reserved3);
    pageCodeH = R::Or<PLXObjectCode>([&] { return R::Code(file); }, PLXObjectCode::Zero());
    resourceC.Read(file);
    // The image's bytes end only where the record does: a record cut
    // before them keeps the defaults for the rest, like every other field.
    try {
        PLXImageSettings image = backgroundImage;
        image.ReadObject(file);
        backgroundImage = image;
    } catch (const RKFileNonFatalException&) {
    }
    reserved4 = R::Or<uint16_t>([&] { return R::U16(file); }, reserved4);
    PLXString::Read(file, optionTextI);
    optionJ = R::Or<uint8_t>([&] { return R::U8(file); }, 0);
    bookmarkStorage = 0;
    bookmarkStorage = R::Or<uint8_t>([&] { return R::U8(file); }, 0);
    reserved5 = R::Or<uint32_t>([&] { return uint32_t(R::U8(file)); }, reserved5);
    monitor = int8_t(R::Or<uint8_t>([&] { return R::U8(file); }, 0xFF));
    testOptions.Read(file);
}

void PLXPublicationProperties::CopyFrom(const PLXObjectProperties& other)
{
    auto* o = dynamic_cast<const PLXPublicationProperties*>(&other);
    if (!o || o == this)
        return;
    title = o->title;
    horizontalPosition = o->horizontalPosition;
    verticalPosition = o->verticalPosition;
    pageWidth = o->pageWidth;
    pageHeight = o->pageHeight;
    optionA = o->optionA;
    windowFlags = o->windowFlags;
    behaviourFlags = o->behaviourFlags;
    recordingLimit = o->recordingLimit;
    recordingEndPage = o->recordingEndPage;
    introPage = o->introPage;
    introDuration = o->introDuration;
    publicationPassword = o->publicationPassword;
    optionB = o->optionB;
    resourceA = o->resourceA;
    resourceB = o->resourceB;
    backgroundColour = o->backgroundColour;
    codePage = o->codePage;
    chapterPasswords = o->chapterPasswords;
    passwords.CopyFrom(o->passwords);
    passwordFailPage = o->passwordFailPage;
    passwordPrompting = o->passwordPrompting;
    optionalText = o->optionalText;
    optionalTexts = o->optionalTexts;
    graphicsMode = o->graphicsMode;
    viewLayout = o->viewLayout;
    variables = o->variables ? std::make_unique<PLXVariablesUsedList>(*o->variables)
                             : std::make_unique<PLXVariablesUsedList>();
    databases = o->databases;
    optionD = o->optionD;
    reserved1 = o->reserved1;
    optionE = o->optionE;
    optionF = o->optionF;
    optionTextG = o->optionTextG;
    reserved2 = o->reserved2;
    reserved3 = o->reserved3;
    pageCodeH = o->pageCodeH;
    resourceC = o->resourceC;
    backgroundImage = o->backgroundImage;
    reserved4 = o->reserved4;
    optionTextI = o->optionTextI;
    optionJ = o->optionJ;
    bookmarkStorage = o->bookmarkStorage;
    reserved5 = o->reserved5;
    monitor = o->monitor;
    testOptions.CopyFrom(o->testOptions);
    PLXRecursiveObjectContainerProperties::CopyFrom(other);
}
