#pragma once
#include "vanim/RKVAClassIds.h"
#include "vanim/IRKVATypedMovie.h"
#include "vanim/RKVAMovie.h"


class RKVATypedMovie : public RKVAMovie, public virtual IRKVATypedMovie {
public:
    bool QueryInterface(RKREFIID iid, void** out) override;

    int32_t GetType() override { return m_type; }
    void SetType(int32_t type) override { m_type = type; }

private:
    int32_t m_type = -1;
};

IRKUnknown* RKCreateVATypedMovie(void* argument);
