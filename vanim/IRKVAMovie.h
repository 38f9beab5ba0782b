#pragma once
// A frame movie: cells by frame number, a table of the objects its commands
// draw or control, a rate, a layer count and a stage rectangle.
#include <cstdint>
#include <vector>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKRect.h"
#include "vanim/IRKVACell.h"
#include "vanim/IRKVAObject.h"

class RKFolderFile;

inline constexpr RKGUID IID_IRKVAMovie = RKMakeGUID("{EF46D713-CBD1-4C5C-8C83-66D2313ED436}");

class IRKVAMovie : public virtual IRKVAObject {
public:
    virtual void Dispose() = 0;
    virtual RKInterfacePtr<IRKVACell> AddCell() = 0;
    virtual RKInterfacePtr<IRKVACell> GetCell(int32_t frame) = 0;
    // Creates the cells up to the frame when it lies beyond them.
    virtual IRKVACell* GetCellAt(int32_t frame) = 0;
    virtual int32_t GetFrameRate() = 0;
    // Rates of 0 or less are refused (the old rate stays).
    virtual void SetFrameRate(int32_t rate) = 0;
    virtual int32_t GetCellCount() = 0;
    virtual RKInterfacePtr<IRKVAObject> GetObject(uint32_t index) = 0;
    virtual void SetBounds(const RKFloatRect& bounds) = 0;
    virtual void SetRect(const RKRect& rect) = 0;
    virtual RKRect GetRect() = 0;
    virtual void SetOptionFlag(bool flag) = 0;
    virtual bool GetOptionFlag() = 0;
    virtual bool SaveToFile(const char* name) = 0;
    virtual bool LoadFromFile(const char* name) = 0;
    virtual void WriteToFolder(RKFolderFile* folder) = 0;
    virtual void ReadFromFolder(RKFolderFile* folder) = 0;
    virtual RKVAPosition GetFirstObjectPosition() = 0;
    virtual RKInterfacePtr<IRKVAObject> GetNextObject(RKVAPosition& position) = 0;
    virtual int32_t GetLayerCount() = 0;
    virtual void SetLayerCount(int32_t count) = 0;
    virtual void InvalidateBounds() = 0;

protected:
    ~IRKVAMovie() = default;
};

// The array that owns every command of every cell; cells get it from the
// movie that makes them.
using RKVACommandArray = std::vector<IRKVACommand*>;

class IRKVAMovieCommands {
public:
    virtual RKVACommandArray* GetCommands() = 0;

protected:
    ~IRKVAMovieCommands() = default;
};
