#include "PLXCommon/Script/PLXResourceTypeExtension.h"

const char* PLXResourceTypeExtension(int32_t type)
{
    switch (type) {
    case 3: return "wmf";
    case 4: return "emf";
    case 5: return "wav";
    case 6: return "avi";
    case 7: return "flc";
    case 8: return "mid";
    case 9: return "txt";
    case 10: return "mpg";
    case 11: return "mov";
    case 15: return "rtf";
    case 16: return "mp3";
    case 17: return "rm";
    case 18: return "ra";
    case 19: return "swf";
    case 20: return "plv";
    case 21: return "mng";
    case 22: return "ogg";
    case 23: return "cur";
    case 24: return "ani";
    case 25: return "ico";
    case 26: return "mp4";
    case 28: return "flv";
    default: return "tmp";
    }
}
