#pragma once
// The member names of a dispatch interface, each with the identifier the
// platform's type-information lookup answers for it, so that the lookup of
// one name need not ask the platform, whose search compares the name with
// every member's in turn. It answers only what it can answer exactly as the
// platform does: one ASCII name equal to a member's name without regard to
// ASCII case. Built once, then only read.
#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

namespace OrvexWebAPI {

class MemberNameTable {
public:
    // From the functions of info, each kept only when the platform answers
    // its name in the case written, in lower case and in upper case with the
    // same identifier. Throws std::bad_alloc.
    explicit MemberNameTable(ITypeInfo* info);

    // True, with *id set, when the table knows name; false sends the caller
    // to the platform.
    bool Find(const wchar_t* name, DISPID* id) const noexcept;

private:
    struct Entry {
        std::string folded;
        DISPID id;
    };

    void Add(ITypeInfo* info, const std::wstring& name);

    std::vector<Entry> entries_;  // ordered by folded name, none twice
};

}  // namespace OrvexWebAPI
