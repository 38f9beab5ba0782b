#pragma once
// An object that owns named sets of properties, one of them current.
#include <cstdint>

class PLXObjectProperties;
class PLXOptionalString;

class PLXPropertiedObject {
public:
    virtual ~PLXPropertiedObject() = default;

    // A new, default properties record of the concrete class.
    virtual PLXObjectProperties* CreateProperties() = 0;
    virtual PLXObjectProperties* GetProperties() = 0;
    virtual PLXObjectProperties* SelectPropertySet(const PLXOptionalString& name, const PLXOptionalString& fallback) = 0;
    virtual PLXObjectProperties* ReplaceCurrentProperties(PLXObjectProperties* record) = 0;
    virtual PLXObjectProperties* ReplacePropertySet(const PLXOptionalString& name, PLXObjectProperties* record) = 0;
    virtual void CopyPropertySet(const PLXOptionalString& newName, const PLXOptionalString& existing) = 0;
    virtual void AddPropertySet(const PLXOptionalString& name, PLXObjectProperties* record) = 0;
    virtual PLXObjectProperties* RemovePropertySet(const PLXOptionalString& name) = 0;
    virtual int32_t GetPropertySetCount() = 0;
    virtual PLXObjectProperties* FindPropertySet(const PLXOptionalString& name) = 0;
    virtual PLXObjectProperties* GetPropertySetAt(int32_t index, PLXOptionalString& name) = 0;
};
