#pragma once
// While applied, HKEY_CLASSES_ROOT of this process stands for the current
// user's classes (HKEY_CURRENT_USER\Software\Classes), so that registry
// scripts and type-library registration written against the classes root
// land in the user's hive. Windows looks COM classes up through the same
// root, so machine-wide classes are made before it is applied. The override
// is process-wide; it ends with the object.
#include <windows.h>

namespace OrvexWebAPI {

class UserClassesOverride {
public:
    UserClassesOverride() = default;
    ~UserClassesOverride();
    UserClassesOverride(const UserClassesOverride&) = delete;
    UserClassesOverride& operator=(const UserClassesOverride&) = delete;

    HRESULT Apply();

private:
    bool applied_ = false;
};

}  // namespace OrvexWebAPI
