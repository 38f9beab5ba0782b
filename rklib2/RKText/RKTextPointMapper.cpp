#include "rklib2/RKText/RKTextPointMapper.h"

#include "rklib2/RKText/IRKTextTransform.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

namespace RKTextPointMapperDetail {

void MapDouble(void* context, float* x, float* y)
{
    static_cast<IRKTextTransform*>(context)->TransformPoint(x, y);
}

void MapSingle(void* context, float* x, float* y)
{
    static_cast<IRKTextTransform*>(context)->TransformPoint3DNow(x, y);
}

} // namespace RKTextPointMapperDetail

RKTextPointMapper RKTextPointMapper::FromTransform(IRKTextTransform* transform)
{
    if (!transform)
        return RKTextPointMapper();
    return RKTextPointMapper(RKCpuHas3DNow() ? RKTextPointMapperDetail::MapSingle : RKTextPointMapperDetail::MapDouble,
                             transform);
}
