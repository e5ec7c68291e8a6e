#pragma once
// What a host in the same process asks of a result object to list what it
// carries, which script cannot: the bridge answers it to QueryInterface, script
// never asks for it and no type library names it.
#include <windows.h>
#include <oaidl.h>
#include <unknwn.h>

// {B71D6E05-BB23-48F7-AF4A-38618F719847}
struct IValueMembers : IUnknown {
    // isArray: whether the value is an Array (read "length" and the elements by index);
    // names: for an Object, its property names sorted by byte order, as a SAFEARRAY of BSTR
    // (an empty array for an Array or an Object without properties). The caller destroys it.
    virtual HRESULT STDMETHODCALLTYPE DescribeMembers(VARIANT_BOOL* isArray, SAFEARRAY** names) = 0;
};

inline constexpr IID IID_IValueMembers = {0xb71d6e05, 0xbb23, 0x48f7, {0xaf, 0x4a, 0x38, 0x61, 0x8f, 0x71, 0x98, 0x47}};
__CRT_UUID_DECL(IValueMembers, 0xb71d6e05, 0xbb23, 0x48f7, 0xaf, 0x4a, 0x38, 0x61, 0x8f, 0x71, 0x98, 0x47)
