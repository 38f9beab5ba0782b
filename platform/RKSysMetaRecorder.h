#pragma once
// A recording metafile context (CreateMetaFile, CloseMetaFile): the calls a
// Windows metafile holds become its records, in the order made, and
// CloseMetaFile hands back the layer's metafile handle. Recorded: mapping
// mode, window and viewport origins and extents, SaveDC and RestoreDC,
// IntersectClipRect, background mode and colour, text colour, alignment and
// character spacing, fill mode; pens, brushes (hatched too) and fonts, each
// created in the metafile's object table when first selected and deleted
// there when deleted; TextOut, Polyline, Polygon, PolyPolygon, Rectangle,
// Ellipse, Arc, Pie and Chord. Coordinates are 16-bit, as records hold
// them. Nothing is drawn.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/RKSysMetaFileHandle.h"

class RKSysDC;
class RKSysGdiObject;

// A new recording context; path null records to memory, else the metafile
// is also written to that file when closed.
RKSysDC* RKSysCreateMetaFile(const char* path);
// Ends the recording and deletes the context: the metafile's handle, or
// null (a context that does not record, a file that cannot be written).
RKSysHMETAFILE RKSysCloseMetaFile(RKSysDC* dc);

// What a recording context keeps (held by the context).
class RKSysMetaRecorder {
public:
    RKSysMetaRecorder();
    ~RKSysMetaRecorder();
    RKSysMetaRecorder(const RKSysMetaRecorder&) = delete;
    RKSysMetaRecorder& operator=(const RKSysMetaRecorder&) = delete;

    void Record(uint16_t function, std::initializer_list<int32_t> params);
    void Record(uint16_t function, const std::vector<uint16_t>& params);
    // The object's slot, its creation recorded when it has none yet; false
    // for objects a metafile does not hold.
    bool Select(const RKSysGdiObject* object);
    // The object is gone: its slot is freed with a DELETEOBJECT record.
    void Forget(const RKSysGdiObject* object);
    // The whole metafile: header, records and the end record.
    std::vector<uint8_t> Finish();

    // Every live recorder hears of each deleted object.
    static void ObjectDeleted(const RKSysGdiObject* object);

private:
    uint16_t Slot(const RKSysGdiObject* object) const;
    std::vector<uint16_t> m_words;
    std::vector<const RKSysGdiObject*> m_slots; // null: free
    uint32_t m_maxRecord = 0;
};
