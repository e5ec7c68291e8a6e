// Files the probe holds open, as another program holding them would.
#include <windows.h>

#include <string>

#include "HostError.h"
#include "SiteProbe.h"

using OrvexWebAPI::UniqueFile;

namespace {

struct NamedFlags {
    const wchar_t* name;
    DWORD flags;
};

const NamedFlags kAccess[] = {
    {L"read", GENERIC_READ},
    {L"write", GENERIC_WRITE},
};

const NamedFlags kSharing[] = {
    {L"read", FILE_SHARE_READ},
    {L"read+write", FILE_SHARE_READ | FILE_SHARE_WRITE},
};

template <size_t N>
DWORD FlagsNamed(const NamedFlags (&table)[N], const std::wstring& name) {
    for (const NamedFlags& entry : table)
        if (name == entry.name) return entry.flags;
    throw HostError{L"unknown mode " + name};
}

}  // namespace

// holdFile(path, access, sharing): opens the file (made when missing) and
// keeps it open until releaseFiles() or the probe goes.
void SiteProbe::HoldFile(const ScriptArgs& args, ScriptResult&) {
    const std::wstring path = args.Text(0, L"path");
    const DWORD access = FlagsNamed(kAccess, args.Text(1, L"access"));
    const DWORD sharing = FlagsNamed(kSharing, args.Text(2, L"sharing"));
    UniqueFile file(CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throw HostFailure(L"cannot open " + path, GetLastError());
    heldFiles_.push_back(std::move(file));
}

void SiteProbe::ReleaseFiles(const ScriptArgs&, ScriptResult&) { heldFiles_.clear(); }
