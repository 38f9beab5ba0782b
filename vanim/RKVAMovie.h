#pragma once
// The frame movie: cells by frame number, the object table its commands
// refer to by index, the array that owns every command, and lazily computed
// bounds. Built in memory only: the save and load entry points write and
// read an empty container.
#include "vanim/RKVAClassIds.h"
#include <vector>

#include "vanim/IRKVAMovie.h"
#include "vanim/RKVADrawObject.h"


// Signature and format version of the movie container ("IV,M").
inline constexpr uint32_t kRKVAMovieSignature = 0x4D2C5649u;
inline constexpr uint32_t kRKVAMovieVersion = 0x100u;

class RKVAMovie : public RKVADrawObject, public virtual IRKVAMovie, public IRKVAMovieCommands {
public:
    // The most frames a movie gets: cells beyond it are not made.
    static constexpr int32_t kMaxCells = 1 << 15;
    // And the most commands: compiling stops placing them there.
    static constexpr size_t kMaxCommands = size_t(1) << 19;

    RKVAMovie();
    ~RKVAMovie() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void Dispose() override;
    RKInterfacePtr<IRKVACell> AddCell() override;
    RKInterfacePtr<IRKVACell> GetCell(int32_t frame) override;
    IRKVACell* GetCellAt(int32_t frame) override;
    int32_t GetFrameRate() override { return m_frameRate; }
    void SetFrameRate(int32_t rate) override
    {
        if (rate > 0)
            m_frameRate = rate;
    }
    int32_t GetCellCount() override { return int32_t(m_cells.size()); }
    RKInterfacePtr<IRKVAObject> GetObject(uint32_t index) override;
    void SetBounds(const RKFloatRect& bounds) override;
    void SetRect(const RKRect& rect) override { m_rect = rect; }
    RKRect GetRect() override { return m_rect; }
    void SetOptionFlag(bool flag) override { m_optionFlag = flag; }
    bool GetOptionFlag() override { return m_optionFlag; }
    bool SaveToFile(const char* name) override { return OpenContainer(name, true); }
    bool LoadFromFile(const char* name) override { return OpenContainer(name, false); }
    void WriteToFolder(RKFolderFile*) override {}
    void ReadFromFolder(RKFolderFile*) override {}
    RKVAPosition GetFirstObjectPosition() override { return m_objects.empty() ? 0 : 1; }
    RKInterfacePtr<IRKVAObject> GetNextObject(RKVAPosition& position) override;
    int32_t GetLayerCount() override { return m_layerCount; }
    void SetLayerCount(int32_t count) override { m_layerCount = count; }
    void InvalidateBounds() override { m_boundsDirty = true; }

    RKVACommandArray* GetCommands() override { return &m_commands; }

    RKFloatRect* GetBounds() override;
    void Draw(IRKGfxDrawTarget*, const RKGfxTransformChain*, const RKGfxTransformChain*, float,
              RKGfxPolygonDrawData*) override
    {
    }
    void GetObjectRect(RKGfxObjectRect* out) override;

    // The object's index: its own when it has one (whichever movie gave it),
    // else the next place of the table.
    virtual int32_t AddObject(IRKVAObject* object);

    int32_t GetObjectCount() const { return int32_t(m_objects.size()); }
    int32_t GetCommandCount() const { return int32_t(m_commands.size()); }

private:
    bool OpenContainer(const char* name, bool save);

    std::vector<IRKVACell*> m_cells;
    std::vector<IRKVAObject*> m_objects;
    RKVACommandArray m_commands;
    bool m_boundsDirty = true;
    bool m_boundsFixed = false;
    RKRect m_rect;
    bool m_optionFlag = true;
    int32_t m_frameRate = 25;
    int32_t m_layerCount = 1;
    bool m_disposing = false;
};

IRKUnknown* RKCreateVAMovie(void* argument);
