/*
 * Builds a sorted table of member names folded to lower case and answers lookups from it by binary
 * search. The constructor reads each function's name from the type information, Add keeps those
 * the platform answers alike in every case tried, and a last pass drops names that occur twice.
 * Find folds the wanted name in the same way, so both sides must use the same folding and the same
 * length limit.
 */
#include "framework/MemberNameTable.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "framework/Owners.h"

namespace OrvexWebAPI {

namespace {

// Longer names are left to the platform; member names are far shorter.
constexpr size_t kLongestName = 64;

char FoldAscii(wchar_t c) { return static_cast<char>(c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c); }

// A NUL inside the name is refused as well, since Find stops at the first one and could never
// match beyond it.
bool IsAscii(const std::wstring& name) {
    return std::all_of(name.begin(), name.end(), [](wchar_t c) { return c > 0 && c < 0x80; });
}

std::wstring InCase(std::wstring name, bool upper) {
    for (wchar_t& c : name) {
        if (upper && c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
        if (!upper && c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return name;
}

bool PlatformId(ITypeInfo* info, const std::wstring& name, DISPID* id) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name.c_str())};
    return info->GetIDsOfNames(names, 1, id) == S_OK;
}

// Gives the description back on every way out of a loop turn, including each continue.
struct FuncDescOwner {
    ITypeInfo* info;
    FUNCDESC* description = nullptr;
    ~FuncDescOwner() {
        if (description) info->ReleaseFuncDesc(description);
    }
};

}  // namespace

MemberNameTable::MemberNameTable(ITypeInfo* info) {
    TYPEATTR* attributes = nullptr;
    // A failure leaves the table empty, and Find then sends every name to the platform.
    if (FAILED(info->GetTypeAttr(&attributes)) || attributes == nullptr) return;
    // Copied out because the attributes may not be read once they are released.
    const WORD functions = attributes->cFuncs;
    info->ReleaseTypeAttr(attributes);
    for (UINT index = 0; index < functions; ++index) {
        FuncDescOwner description{info};
        if (FAILED(info->GetFuncDesc(index, &description.description)) || description.description == nullptr) continue;
        UniqueBstr name;
        if (FAILED(info->GetDocumentation(description.description->memid, name.put(), nullptr, nullptr, nullptr)) ||
            !name)
            continue;
        Add(info, std::wstring(name.get(), SysStringLen(name.get())));
    }
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.folded < b.folded; });
    // Two members equal without regard to case are the platform's to tell apart.
    std::vector<Entry> kept;
    for (size_t i = 0; i < entries_.size(); ++i) {
        // Equal names are neighbours after the sort, so looking both ways drops the whole run: a,
        // b, b, c keeps a and c. Entries are copied, not moved, because the next turn still
        // compares with this one.
        const bool twice = (i > 0 && entries_[i - 1].folded == entries_[i].folded) ||
                           (i + 1 < entries_.size() && entries_[i + 1].folded == entries_[i].folded);
        if (!twice) kept.push_back(entries_[i]);
    }
    entries_ = std::move(kept);
}

void MemberNameTable::Add(ITypeInfo* info, const std::wstring& name) {
    if (name.empty() || name.size() > kLongestName || !IsAscii(name)) return;
    DISPID id = DISPID_UNKNOWN, lower = DISPID_UNKNOWN, upper = DISPID_UNKNOWN;
    // For a member Open the platform is asked for Open, open and OPEN. One missing or different
    // answer leaves the name out.
    if (!PlatformId(info, name, &id) || !PlatformId(info, InCase(name, false), &lower) ||
        !PlatformId(info, InCase(name, true), &upper) || lower != id || upper != id)
        return;
    std::string folded;
    for (wchar_t c : name) folded.push_back(FoldAscii(c));
    entries_.push_back({std::move(folded), id});
}

bool MemberNameTable::Find(const wchar_t* name, DISPID* id) const noexcept {
    if (name == nullptr) return false;
    char folded[kLongestName];
    size_t length = 0;
    for (; name[length] != L'\0'; ++length) {
        // The length is tested before the write: a name of 64 characters fills the buffer exactly,
        // and a 65th is refused.
        if (length == kLongestName || name[length] >= 0x80) return false;
        folded[length] = FoldAscii(name[length]);
    }
    const std::string_view wanted(folded, length);
    const auto found = std::lower_bound(entries_.begin(), entries_.end(), wanted,
                                        [](const Entry& entry, std::string_view key) { return entry.folded < key; });
    // lower_bound gives the first entry not below the wanted name, which may be a different, later
    // one.
    if (found == entries_.end() || found->folded != wanted) return false;
    *id = found->id;
    return true;
}

}  // namespace OrvexWebAPI
