#pragma once
// The source the media layer reads an internal file through: the stream's
// bytes and a media type whose subtype names the container to try first.
#include "platform/RKSysMediaSource.h"
#include "rklib2/RKUtil2/RKGUID.h"

class RKInternalStream;

// MEDIATYPE_Stream and the subtypes tried in turn.
inline constexpr RKGUID RKMediaTypeStream = RKMakeGUID("{E436EB83-524F-11CE-9F53-0020AF0BA770}");
inline constexpr RKGUID RKMediaSubtypeAvi = RKMakeGUID("{E436EB88-524F-11CE-9F53-0020AF0BA770}");
inline constexpr RKGUID RKMediaSubtypeMPEG1System = RKMakeGUID("{E436EB84-524F-11CE-9F53-0020AF0BA770}");
inline constexpr RKGUID RKMediaSubtypeMPEG1Video = RKMakeGUID("{E436EB86-524F-11CE-9F53-0020AF0BA770}");
inline constexpr RKGUID RKMediaSubtypeMPEG1VideoCD = RKMakeGUID("{E436EB85-524F-11CE-9F53-0020AF0BA770}");
inline constexpr RKGUID RKMediaSubtypeAsf = RKMakeGUID("{3DB80F90-9412-11D1-ADED-0000F8754B99}");
inline constexpr RKGUID RKMediaSubtypeMPEG1Audio = RKMakeGUID("{E436EB87-524F-11CE-9F53-0020AF0BA770}");
inline constexpr RKGUID RKMediaSubtypeWave = RKMakeGUID("{E436EB8B-524F-11CE-9F53-0020AF0BA770}");

struct RKMediaType {
    RKGUID majorType = RKMediaTypeStream;
    RKGUID subtype = RKMediaSubtypeAvi;
};

class RKInternalReader : public RKSysMediaSource {
public:
    // result is 0 on success.
    RKInternalReader(RKInternalStream* stream, const RKMediaType* type, int32_t* result);

    void SetMediaType(const RKGUID* majorType, const RKGUID* subtype);
    const RKMediaType& GetMediaType() const { return m_type; }
    int32_t Register() { return 0; }
    int32_t Unregister() { return 0; }

    // RKSysMediaSource
    int32_t ReadAt(int64_t offset, void* buffer, int32_t count) override;
    int64_t GetSize() override;
    const char* GetFormatHint() override;

private:
    RKInternalStream* m_stream;
    RKMediaType m_type;
};

// FFmpeg's name of the container a subtype stands for, null for none.
const char* RKMediaSubtypeFormatName(const RKGUID& subtype);
