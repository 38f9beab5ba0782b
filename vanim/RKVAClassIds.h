#pragma once
// The class ids of the module's thirteen classes, for the code that creates
// them through the application.
#include "rklib2/RKUtil2/RKGUID.h"

inline constexpr RKGUID CLSID_RKVABitmapObject = RKMakeGUID("{CA554F6E-AAC7-47E0-8AB7-0819FBE76B28}");
inline constexpr RKGUID CLSID_RKVAImageObject = RKMakeGUID("{3B3B7B6B-6B13-49C9-A300-3D46A7D7747E}");
inline constexpr RKGUID CLSID_RKVALetterObject = RKMakeGUID("{248DB233-AE24-4C1B-A5D3-C06078E79C07}");
inline constexpr RKGUID CLSID_RKVAMorphColour = RKMakeGUID("{B7FC5001-247F-47A1-BD73-774BEBA96781}");
inline constexpr RKGUID CLSID_RKVAMovie = RKMakeGUID("{7DFA92BB-7F50-4176-B4F1-D78E38D8FC3F}");
inline constexpr RKGUID CLSID_RKVAMoviePlayer = RKMakeGUID("{94468C91-A6CE-4F88-9544-71373CF75436}");
inline constexpr RKGUID CLSID_RKVASubVectorObject = RKMakeGUID("{B384BC49-9BA7-43F2-91C0-91D2A8242591}");
inline constexpr RKGUID CLSID_RKVATimeMovie = RKMakeGUID("{029CA885-29B8-46B2-9327-2507C816D8B1}");
inline constexpr RKGUID CLSID_RKVATypedMovie = RKMakeGUID("{A8CC05CD-9EA5-4C98-BEC4-D05F82AAB77A}");
inline constexpr RKGUID CLSID_RKVAVectorAnimationDescription = RKMakeGUID("{D0EE3657-FC30-41D2-BF47-4F629B551D5A}");
inline constexpr RKGUID CLSID_RKVAVectorAnimationGlobalDescription =
    RKMakeGUID("{2043AF71-D6CA-4E63-90FD-75D991A40113}");
inline constexpr RKGUID CLSID_RKVAVectorAnimationInstance = RKMakeGUID("{33C1607C-6290-4B29-818C-D406F287391B}");
inline constexpr RKGUID CLSID_RKVAVectorObject = RKMakeGUID("{F7589616-C8D4-40E0-B7CB-6D2AFB6D6B11}");
