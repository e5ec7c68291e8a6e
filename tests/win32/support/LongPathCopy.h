#pragma once
// A copy of a file in a chain of folders below the temporary folder whose full
// path is longer than a given length (an install folder deeper than MAX_PATH).
// The copy and its folders are removed when the object goes.
#include <windows.h>

#include <string>
#include <vector>

namespace ZorTest {

class LongPathCopy {
public:
    LongPathCopy(const std::wstring& source, size_t minimumLength);
    ~LongPathCopy();
    LongPathCopy(const LongPathCopy&) = delete;
    LongPathCopy& operator=(const LongPathCopy&) = delete;

    // Empty when the folders or the copy could not be made.
    const std::wstring& path() const { return path_; }

private:
    std::vector<std::wstring> folders_;  // outermost first
    std::wstring path_;
};

}  // namespace ZorTest
