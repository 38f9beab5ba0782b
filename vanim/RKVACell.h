#pragma once
// One frame of a movie: its commands in one row per layer (blocks of 500
// places, grown by 500), the union of its show commands' areas.
#include <memory>
#include <vector>

#include "rklib2/RKUtil2/RKUnknown.h"
#include "vanim/IRKVACell.h"
#include "vanim/IRKVAMovie.h"

class RKVAMovie;

class RKVACell : public RKUnknown, public virtual IRKVACell {
public:
    static constexpr int32_t kRowStep = 500;
    static constexpr int32_t kMaxRows = 64;

    explicit RKVACell(RKVAMovie* movie);
    ~RKVACell() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void Dispose() override;
    void AddCommand(IRKVAShowCommand* command) override;
    IRKVAShowCommand* AddShow(IRKVADrawObject* object, float ratio, IRKGfxDisplayData* startData,
                              IRKGfxDisplayData* endData, float dataProgress, const RKFloatPoint& position,
                              int32_t baseOpacity) override;
    IRKVAShowCommand* AddShowSimple(IRKVADrawObject* object, IRKGfxDisplayData* startData,
                                    int32_t baseOpacity) override;
    void AddPlay(IRKVAObject* target) override { AddControl(0, 0, 0, target); }
    void AddStop(IRKVAObject* target) override { AddControl(1, 0, 0, target); }
    void AddSeek(int32_t frame, int32_t origin, IRKVAObject* target) override { AddControl(2, frame, origin, target); }
    void ExecuteControls(IRKVAMoviePlayer* player) override { Run(player, true); }
    void BuildDrawList(IRKVAMoviePlayer* player) override { Run(player, false); }
    RKFloatRect* GetBounds() override { return &m_bounds; }
    int32_t GetFirstPosition() override;
    IRKVACommand* GetNext(int32_t& position) override;

    int32_t GetRowCount() const { return int32_t(m_rows.size()); }
    int32_t GetRowUsed(int32_t row) const { return m_rows[size_t(row)].used; }
    int32_t GetRowFree(int32_t row) const { return m_rows[size_t(row)].free; }
    int32_t GetRowReallocations(int32_t row) const { return m_rows[size_t(row)].reallocations; }
    IRKVACommand* GetRowCommand(int32_t row, int32_t i) const { return m_rows[size_t(row)].block[size_t(i)]; }

private:
    struct Row {
        std::unique_ptr<IRKVACommand*[]> block; // made on the first command
        int32_t used = 0;
        int32_t free = kRowStep;
        int32_t reallocations = 0;
    };

    void Register(IRKVACommand* command);
    void Put(int32_t layer, IRKVACommand* command);
    void AddControl(int32_t kind, int32_t frame, int32_t origin, IRKVAObject* target);
    void Run(IRKVAMoviePlayer* player, bool controls);
    int32_t NextFilledRow(int32_t from) const;

    std::vector<Row> m_rows;
    int32_t m_iterationRow = 0;
    RKInterfacePtr<IRKVAMovie> m_movieRef;
    RKVAMovie* m_movie = nullptr;
    RKVACommandArray* m_commands = nullptr;
    RKFloatRect m_bounds;
};
