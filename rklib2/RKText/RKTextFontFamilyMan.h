#pragma once
// A font family: a draw-object manager of the fonts of one family name and
// a draw object of the font manager at once.
#include <cstdint>

#include "rklib2/RKText/IRKTextFontFamilyMan.h"
#include "rklib2/RKUtil2/RKDrawObjectMan.h"
#include "rklib2/RKUtil2/RKString.h"

class RKTextFontFamilyMan : public RKDrawObjectMan, public virtual IRKTextFontFamilyMan {
public:
    explicit RKTextFontFamilyMan(const char* name);

    // A new family for the name; its IRKTextFontFamilyMan with one reference.
    static IRKTextFontFamilyMan* Create(const char* name);

    bool QueryInterface(RKREFIID iid, void** out) override;

    // Only fonts are filed.
    int16_t Insert(IRKDrawObject* object) override;

    int16_t SelectBestFont(int32_t* code, bool exactOnly) override;
    const char* GetName() override { return m_name.GetText(); }

    // The draw object: an id from the process's family counter.
    int16_t GetId() override { return m_id; }
    void ClearModified() override { m_modified = 0; }
    bool IsUnmodified() override { return m_modified == 0; }
    bool IsEqual(IRKDrawObject* other) override;

    // The manager interface, answered by the manager base.
    IRKDrawObject* SelectCurrent(const int16_t& id) override { return RKDrawObjectMan::SelectCurrent(id); }
    IRKDrawObject* Add(IRKDrawObject* object) override { return RKDrawObjectMan::Add(object); }
    int16_t FindEqual(IRKDrawObject* object) override { return RKDrawObjectMan::FindEqual(object); }
    IRKDrawObject* GetObject(const int16_t& id) override { return RKDrawObjectMan::GetObject(id); }
    bool Remove(const int16_t& id) override { return RKDrawObjectMan::Remove(id); }
    IRKDrawObject* GetCurrent() override { return RKDrawObjectMan::GetCurrent(); }
    int16_t GetCurrentId() override { return RKDrawObjectMan::GetCurrentId(); }
    IRKDrawObject* GetFirst(RKDrawObjectPosition& position) override { return RKDrawObjectMan::GetFirst(position); }
    IRKDrawObject* GetNext(RKDrawObjectPosition& position) override { return RKDrawObjectMan::GetNext(position); }

private:
    RKString m_name;
    int16_t m_id;
    uint8_t m_modified = 1;
};
