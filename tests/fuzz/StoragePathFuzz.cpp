// FoldersToCreate on any text and any answers about existence: it asks only
// about folders of the text, from the innermost out, stops at the first that
// exists, and returns the missing ones outermost first, each one component
// below the one before, none of them a drive or a share root.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/StoragePathText.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

bool IsPrefix(const std::string& part, const std::string& whole) {
    return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

size_t Backslashes(const std::string& text, size_t from) {
    return from >= text.size() ? 0 : static_cast<size_t>(std::count(text.begin() + from, text.end(), '\\'));
}

bool IsDriveRoot(const std::string& folder) {
    return folder.size() == 2 && std::isalpha(static_cast<unsigned char>(folder[0])) && folder[1] == ':';
}

// "\\server" or "\\server\share", but not a device or "\\?\" path.
bool IsShareRoot(const std::string& folder) {
    if (folder.compare(0, 2, "\\\\") != 0) return false;
    if (folder.size() >= 4 && (folder[2] == '?' || folder[2] == '.') && folder[3] == '\\') return false;
    return Backslashes(folder, 2) < 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t pattern = data[0];
    const std::string directory(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string> asked;
    std::vector<bool> answers;
    const auto exists = [&](const std::string& folder) {
        asked.push_back(folder);
        answers.push_back(((pattern >> (folder.size() % 8)) & 1) != 0);
        return answers.back();
    };
    const std::vector<std::string> folders = OrvexWebAPI::Platform::FoldersToCreate(directory, exists);

    for (size_t i = 0; i < asked.size(); ++i) {
        Check(!asked[i].empty() && asked[i].back() != '\\' && IsPrefix(asked[i], directory));
        Check(i == 0 || asked[i].size() < asked[i - 1].size());
        Check(answers[i] == (i + 1 == asked.size() && folders.size() < asked.size()));
    }
    Check(folders.size() <= asked.size());
    Check(std::equal(folders.rbegin(), folders.rend(), asked.begin()));
    for (size_t i = 0; i < folders.size(); ++i) {
        Check(!IsDriveRoot(folders[i]) && !IsShareRoot(folders[i]));
        if (i == 0) continue;
        const std::string& outer = folders[i - 1];
        Check(IsPrefix(outer, folders[i]) && folders[i][outer.size()] == '\\');
        const size_t name = folders[i].find_first_not_of('\\', outer.size());
        Check(name != std::string::npos && folders[i].find('\\', name) == std::string::npos);
    }
    if (!folders.empty()) Check(folders.back() == directory.substr(0, directory.find_last_not_of('\\') + 1));
    return 0;
}
