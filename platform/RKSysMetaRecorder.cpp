#include "platform/RKSysMetaRecorder.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#include "platform/RKSysBrush.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysFont.h"
#include "platform/RKSysPen.h"

namespace RKSysMetaRecorderImpl {

std::mutex g_recordersLock;
std::vector<RKSysMetaRecorder*> g_liveRecorders;

// The file each recording context writes at its close.
std::mutex g_recorderPathLock;
std::vector<std::pair<const RKSysDC*, std::string>> g_recorderPaths;

constexpr uint16_t kSelectObject = 0x012D, kDeleteObject = 0x01F0, kCreatePen = 0x02FA, kCreateBrush = 0x02FC,
                   kCreateFont = 0x02FB;

} // namespace RKSysMetaRecorderImpl

using namespace RKSysMetaRecorderImpl;

RKSysMetaRecorder::RKSysMetaRecorder()
{
    std::lock_guard<std::mutex> guard(g_recordersLock);
    g_liveRecorders.push_back(this);
}

RKSysMetaRecorder::~RKSysMetaRecorder()
{
    std::lock_guard<std::mutex> guard(g_recordersLock);
    g_liveRecorders.erase(std::remove(g_liveRecorders.begin(), g_liveRecorders.end(), this), g_liveRecorders.end());
}

void RKSysMetaRecorder::Record(uint16_t function, std::initializer_list<int32_t> params)
{
    std::vector<uint16_t> words;
    for (int32_t p : params)
        words.push_back(static_cast<uint16_t>(p));
    Record(function, words);
}

void RKSysMetaRecorder::Record(uint16_t function, const std::vector<uint16_t>& params)
{
    uint32_t size = static_cast<uint32_t>(3 + params.size());
    m_words.push_back(static_cast<uint16_t>(size));
    m_words.push_back(static_cast<uint16_t>(size >> 16));
    m_words.push_back(function);
    m_words.insert(m_words.end(), params.begin(), params.end());
    m_maxRecord = std::max(m_maxRecord, size);
}

uint16_t RKSysMetaRecorder::Slot(const RKSysGdiObject* object) const
{
    auto at = std::find(m_slots.begin(), m_slots.end(), object);
    return at == m_slots.end() ? 0xFFFF : static_cast<uint16_t>(at - m_slots.begin());
}

bool RKSysMetaRecorder::Select(const RKSysGdiObject* object)
{
    const auto kind = object->GetKind();
    if (kind != RKSysGdiObject::Kind::Pen && kind != RKSysGdiObject::Kind::Brush &&
        kind != RKSysGdiObject::Kind::Font)
        return false;
    uint16_t slot = Slot(object);
    if (slot == 0xFFFF) {
        // Creation takes the first free slot of the metafile's table.
        auto free = std::find(m_slots.begin(), m_slots.end(), nullptr);
        slot = static_cast<uint16_t>(free - m_slots.begin());
        if (free == m_slots.end())
            m_slots.push_back(object);
        else
            *free = object;
        if (kind == RKSysGdiObject::Kind::Pen) {
            const auto* pen = static_cast<const RKSysPen*>(object);
            RKSysLogPen lp = pen->GetLogPen();
            Record(kCreatePen, {int32_t(lp.lopnStyle & 0xFFFF), lp.lopnWidth.x, lp.lopnWidth.y,
                                int32_t(lp.lopnColor & 0xFFFF), int32_t(lp.lopnColor >> 16)});
        } else if (kind == RKSysGdiObject::Kind::Brush) {
            const auto* brush = static_cast<const RKSysBrush*>(object);
            RKSysLogBrush lb = brush->GetLogBrush();
            Record(kCreateBrush, {int32_t(lb.lbStyle), int32_t(lb.lbColor & 0xFFFF), int32_t(lb.lbColor >> 16),
                                  int32_t(lb.lbHatch & 0xFFFF)});
        } else {
            const RKSysLogFontA& lf = static_cast<const RKSysFont*>(object)->GetLogFont();
            std::vector<uint16_t> params{uint16_t(lf.lfHeight), uint16_t(lf.lfWidth), uint16_t(lf.lfEscapement),
                                         uint16_t(lf.lfOrientation), uint16_t(lf.lfWeight)};
            uint8_t bytes[8];
            std::memcpy(bytes, &lf.lfItalic, 8);
            for (int i = 0; i < 8; i += 2)
                params.push_back(uint16_t(bytes[i] | (bytes[i + 1] << 8)));
            size_t length = strnlen(lf.lfFaceName, RKSYS_LF_FACESIZE - 1);
            std::vector<uint8_t> face(lf.lfFaceName, lf.lfFaceName + length);
            face.push_back(0);
            if (face.size() % 2)
                face.push_back(0);
            for (size_t i = 0; i < face.size(); i += 2)
                params.push_back(uint16_t(face[i] | (face[i + 1] << 8)));
            Record(kCreateFont, params);
        }
    }
    Record(kSelectObject, {slot});
    return true;
}

void RKSysMetaRecorder::Forget(const RKSysGdiObject* object)
{
    uint16_t slot = Slot(object);
    if (slot == 0xFFFF)
        return;
    Record(kDeleteObject, {slot});
    m_slots[slot] = nullptr;
}

void RKSysMetaRecorder::ObjectDeleted(const RKSysGdiObject* object)
{
    std::lock_guard<std::mutex> guard(g_recordersLock);
    for (RKSysMetaRecorder* recorder : g_liveRecorders)
        recorder->Forget(object);
}

std::vector<uint8_t> RKSysMetaRecorder::Finish()
{
    Record(0x0000, std::vector<uint16_t>{});
    uint32_t total = static_cast<uint32_t>(9 + m_words.size());
    std::vector<uint16_t> header{1, 9, 0x300, uint16_t(total), uint16_t(total >> 16),
                                 static_cast<uint16_t>(m_slots.size()), uint16_t(m_maxRecord),
                                 uint16_t(m_maxRecord >> 16), 0};
    std::vector<uint8_t> bytes((header.size() + m_words.size()) * 2);
    std::memcpy(bytes.data(), header.data(), header.size() * 2);
    std::memcpy(bytes.data() + header.size() * 2, m_words.data(), m_words.size() * 2);
    return bytes;
}

RKSysDC* RKSysCreateMetaFile(const char* path)
{
    RKSysDC* dc = RKSysDC::CreateCompatibleDC(nullptr);
    dc->SetRecorder(std::make_unique<RKSysMetaRecorder>());
    if (path) {
        std::lock_guard<std::mutex> guard(g_recorderPathLock);
        g_recorderPaths.emplace_back(dc, path);
    }
    return dc;
}

RKSysHMETAFILE RKSysCloseMetaFile(RKSysDC* dc)
{
    if (!dc || !dc->GetRecorder())
        return nullptr;
    std::vector<uint8_t> bytes = dc->GetRecorder()->Finish();
    std::string path;
    {
        std::lock_guard<std::mutex> guard(g_recorderPathLock);
        auto at = std::find_if(g_recorderPaths.begin(), g_recorderPaths.end(), [dc](const auto& p) { return p.first == dc; });
        if (at != g_recorderPaths.end()) {
            path = at->second;
            g_recorderPaths.erase(at);
        }
    }
    RKSysDC::DeleteDC(dc);
    if (!path.empty()) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            return nullptr;
    }
    return RKSysSetMetaFileBitsEx(static_cast<uint32_t>(bytes.size()), bytes.data());
}
