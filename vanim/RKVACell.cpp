#include "vanim/RKVACell.h"

#include <algorithm>
#include <cstring>

#include "vanim/RKVAControlCommand.h"
#include "vanim/RKVAMovie.h"
#include "vanim/RKVAShowCommand.h"

RKVACell::RKVACell(RKVAMovie* movie) : m_movieRef(static_cast<IRKVAMovie*>(movie)), m_movie(movie)
{
    // A movie of no layers still has row 0; one of very many has the most a
    // cell keeps (its frames would otherwise hold more rows than commands).
    const int32_t layers = movie ? std::clamp<int32_t>(movie->GetLayerCount(), 1, kMaxRows) : 1;
    m_rows.resize(size_t(layers));
    m_commands = movie ? movie->GetCommands() : nullptr;
}

RKVACell::~RKVACell() = default;

bool RKVACell::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKVACell))
        return Answer(static_cast<IRKVACell*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKVACell::Dispose()
{
    m_movieRef.Release();
    m_movie = nullptr;
    m_commands = nullptr;
    m_rows.clear();
    m_iterationRow = 0;
}

void RKVACell::Register(IRKVACommand* command)
{
    // The movie's array grows in steps of 10000.
    if (m_commands->size() == m_commands->capacity())
        m_commands->reserve(m_commands->size() + 10000);
    m_commands->push_back(command);
}

void RKVACell::Put(int32_t layer, IRKVACommand* command)
{
    if (m_rows.empty() || !command)
        return;
    // Layers outside the rows go to the nearest row.
    layer = std::clamp<int32_t>(layer, 0, int32_t(m_rows.size()) - 1);
    Row& row = m_rows[size_t(layer)];
    if (!row.block)
        row.block = std::make_unique<IRKVACommand*[]>(size_t(row.used + row.free));
    if (row.free == 0) {
        auto grown = std::make_unique<IRKVACommand*[]>(size_t(row.used) + kRowStep);
        std::memcpy(grown.get(), row.block.get(), sizeof(IRKVACommand*) * size_t(row.used));
        row.block = std::move(grown);
        row.free = kRowStep;
        ++row.reallocations;
    }
    row.block[size_t(row.used++)] = command;
    --row.free;
}

void RKVACell::AddCommand(IRKVAShowCommand* command)
{
    if (!command)
        return;
    auto* show = dynamic_cast<RKVAShowCommand*>(command);
    Put(show ? show->GetLayer() : 0, static_cast<IRKVACommand*>(command));
}

IRKVAShowCommand* RKVACell::AddShow(IRKVADrawObject* object, float ratio, IRKGfxDisplayData* startData,
                                    IRKGfxDisplayData* endData, float dataProgress, const RKFloatPoint& position,
                                    int32_t baseOpacity)
{
    if (!object || !m_movie || !m_commands || m_commands->size() >= RKVAMovie::kMaxCommands)
        return nullptr;
    auto* command = new RKVAShowCommand;
    Register(command);
    command->m_object = m_movie->AddObject(object);
    command->m_ratio = ratio;
    command->m_startData = startData;
    command->m_endData = endData;
    command->m_dataProgress = dataProgress;
    command->m_baseOpacity = baseOpacity;
    command->m_layer = object->GetLayer();
    command->m_position = position;
    command->Prepare();

    RKGfxObjectRect area;
    object->GetObjectRect(&area);
    area.Transform(*command->m_transform);
    if (command->m_opacity == 0)
        return nullptr;
    const RKFloatRect& r = area.GetRect();
    float minX = r.left, maxX = r.right, minY = r.top, maxY = r.bottom;
    if (area.GetPointCount() >= 4) {
        const RKFloatPoint* p = area.GetPoints();
        minX = maxX = p[0].x;
        minY = maxY = p[0].y;
        for (int32_t i = 1; i < 4; ++i) {
            minX = std::min(minX, p[i].x), maxX = std::max(maxX, p[i].x);
            minY = std::min(minY, p[i].y), maxY = std::max(maxY, p[i].y);
        }
    }
    if (maxX - minX == 0.0f || maxY - minY == 0.0f)
        return nullptr;
    command->m_rect = area;
    Put(command->m_layer, static_cast<IRKVACommand*>(command));
    m_bounds.Union(area.GetRect(), true);
    m_movie->InvalidateBounds();
    return static_cast<IRKVAShowCommand*>(command);
}

IRKVAShowCommand* RKVACell::AddShowSimple(IRKVADrawObject* object, IRKGfxDisplayData* startData, int32_t baseOpacity)
{
    return AddShow(object, 0.0f, startData, nullptr, 0.0f, RKFloatPoint(0.0f, 0.0f), baseOpacity);
}

void RKVACell::AddControl(int32_t kind, int32_t frame, int32_t origin, IRKVAObject* target)
{
    if (!m_movie || !m_commands || m_commands->size() >= RKVAMovie::kMaxCommands)
        return;
    const int32_t index = target ? m_movie->AddObject(target) : -1;
    auto* command = new RKVAControlCommand(index, kind, frame, origin);
    Register(command);
    Put(0, static_cast<IRKVACommand*>(command));
}

void RKVACell::Run(IRKVAMoviePlayer* player, bool controls)
{
    // A command may dispose of the movie (a player closed from within), so
    // the rows are looked up anew at every step. Shows run from the last
    // layer to the first: a higher layer lies further back, so a letter's
    // background box (layer 2) goes under its underline (1) and the letter (0).
    for (size_t k = 0; k < m_rows.size(); ++k)
        for (int32_t i = 0; k < m_rows.size(); ++i) {
            const size_t r = controls ? k : m_rows.size() - 1 - k;
            if (i >= m_rows[r].used)
                break;
            IRKVACommand* c = m_rows[r].block[size_t(i)];
            if (c->IsControl() == controls)
                c->Execute(player);
        }
}

int32_t RKVACell::NextFilledRow(int32_t from) const
{
    for (int32_t r = from; r < int32_t(m_rows.size()); ++r)
        if (m_rows[size_t(r)].used > 0)
            return r;
    return -1;
}

int32_t RKVACell::GetFirstPosition()
{
    const int32_t row = NextFilledRow(0);
    if (row < 0)
        return 0;
    m_iterationRow = row;
    return 1;
}

IRKVACommand* RKVACell::GetNext(int32_t& position)
{
    if (position <= 0 || m_iterationRow < 0 || m_iterationRow >= int32_t(m_rows.size())) {
        position = 0;
        return nullptr;
    }
    Row& row = m_rows[size_t(m_iterationRow)];
    if (position > row.used) {
        position = 0;
        return nullptr;
    }
    IRKVACommand* c = row.block[size_t(position - 1)];
    if (position < row.used) {
        ++position;
    } else {
        const int32_t next = NextFilledRow(m_iterationRow + 1);
        if (next < 0) {
            position = 0;
        } else {
            m_iterationRow = next;
            position = 1;
        }
    }
    return c;
}
