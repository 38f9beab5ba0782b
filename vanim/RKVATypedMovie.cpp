#include "vanim/RKVATypedMovie.h"

IRKUnknown* RKCreateVATypedMovie(void*)
{
    return static_cast<IRKVATypedMovie*>(new RKVATypedMovie);
}

bool RKVATypedMovie::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKVATypedMovie))
        return Answer(static_cast<IRKVATypedMovie*>(this), out);
    return RKVAMovie::QueryInterface(iid, out);
}
