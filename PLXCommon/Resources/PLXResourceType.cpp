#include "PLXCommon/Resources/PLXResourceType.h"

#include <cstring>

namespace PLXResourceTypeNames {

bool TailIs(const char* tail, const char* ext)
{
    for (size_t i = 0; ext[i]; ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != ext[i])
            return false;
    }
    return true;
}

} // namespace PLXResourceTypeNames

PLXResourceType PLXGetResourceTypeFromPath(const char* path)
{
    using PLXResourceTypeNames::TailIs;
    const size_t n = path ? std::strlen(path) : 0;
    if (n <= 3)
        return PLXResourceType::File;
    const char* tail = path + n - 3;
    static const char* const images[] = {"bmp", "gif", "tif", "tga", "png", "jpg", "pcx", "pcd", "cgm"};
    for (const char* e : images)
        if (TailIs(tail, e))
            return PLXResourceType::Bitmap;
    struct Ext {
        const char* text;
        uint32_t code;
    };
    static const Ext others[] = {
        {"wmf", 3}, {"emf", 4}, {"wav", 5}, {"mid", 8}, {"rmi", 8}, {"flc", 7}, {"fli", 7}, {"mng", 21},
        {"avi", 6}, {"txt", 9}, {"mpg", 10}, {"m1v", 10}, {"asf", 27}, {"wma", 27}, {"wmv", 27}, {"mov", 11},
        {"rtf", 15}, {"mp3", 16}, {"ogg", 22}, {".rm", 17}, {".rt", 17}, {".ra", 18}, {"swf", 19}, {"flv", 28},
        {"plv", 20}, {"cur", 23}, {"ani", 24}, {"ico", 25}, {"mp4", 26},
    };
    for (const Ext& e : others)
        if (TailIs(tail, e.text))
            return e.code;
    const char* tail4 = path + n - 4;
    if (TailIs(tail4, "mpeg"))
        return PLXResourceType::Mpeg;
    if (TailIs(tail4, "jpeg"))
        return PLXResourceType::Bitmap;
    return PLXResourceType::File;
}
