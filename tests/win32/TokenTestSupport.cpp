/*
 * Builds, reads back and clears real folder trees for the token storage tests, with ANSI paths
 * throughout. The fixture clears its base folder before and after each test, so files left by an
 * aborted run cannot affect the next one. The base path ends in a backslash, which is cut off
 * before the helpers that add their own. Storage failures are turned into text, so that a test can
 * compare them like any other value.
 */
#include "TokenTestSupport.h"

#include <windows.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "control/PluginException.h"
#include "framework/Owners.h"
#include "support/ScratchAppData.h"

namespace TokenTesting {

namespace {

void CollectFiles(const std::string& folder, const std::string& prefix, Files& files) {
    WIN32_FIND_DATAA entry;
    OrvexWebAPI::UniqueFindHandle search(FindFirstFileA((folder + "\\*").c_str(), &entry));
    // A folder that is missing or cannot be opened adds nothing, so it reads the same as an empty
    // one.
    if (!search) return;
    do {
        const std::string name = entry.cFileName;
        // Following these two entries would recurse without end.
        if (name == "." || name == "..") continue;
        const std::string path = folder + "\\" + name;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            CollectFiles(path, prefix + name + "\\", files);
        } else {
            // Binary mode keeps "\r\n" and zero bytes as they are on disk, so contents compare
            // byte for byte.
            std::ifstream in(path, std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            files[prefix + name] = content.str();
        }
    } while (FindNextFileA(search.get(), &entry));
}

void RemoveBelow(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    OrvexWebAPI::UniqueFindHandle search(FindFirstFileA((folder + "\\*").c_str(), &entry));
    if (!search) return;
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "\\" + name;
        // DeleteFile refuses read-only files, so the attribute is cleared first.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            // RemoveDirectory works only on an empty folder, so the contents go first.
            RemoveBelow(path);
            RemoveDirectoryA(path.c_str());
        } else {
            DeleteFileA(path.c_str());
        }
    } while (FindNextFileA(search.get(), &entry));
}

}  // namespace

Files FilesBelow(const std::string& folder) {
    Files files;
    // The folder must not be empty text, because back() needs a character.
    CollectFiles(folder.back() == '\\' ? folder.substr(0, folder.size() - 1) : folder, "", files);
    return files;
}

void PlaceFolder(const std::string& path) {
    // Starts at index 3 to skip the root "C:\". For "C:\a\b" the loop finds the backslash at 4 and
    // makes "C:\a", and the last call makes "C:\a\b". Folders that already exist just make the
    // call fail, which is ignored.
    for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
        CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    CreateDirectoryA(path.c_str(), nullptr);
}

void PlaceFile(const std::string& path, const std::string& content) {
    PlaceFolder(path.substr(0, path.rfind('\\')));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(out.good()) << path;
}

std::string OutcomeOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const OrvexWebAPI::ZOR::CPluginException& failure) {
        return "code " + std::to_string(failure.pluginRetCode);
    } catch (const std::runtime_error& failure) {
        return failure.what();
    }
    return "ok";
}

const std::string& SomeToken() {
    // The explicit length of 11 is needed: without it the string would end at the zero in second
    // place.
    static const std::string token("\x5A\x00\xFF\x10token\r\n", 11);
    return token;
}

const std::string& OtherToken() {
    static const std::string token("another token", 13);
    return token;
}

void BaseFolderTest::SetUp() {
    base_ = ZorTest::ScratchBasePath();
    PlaceFolder(base_.substr(0, base_.size() - 1));
    RemoveBelow(base_.substr(0, base_.size() - 1));
}

void BaseFolderTest::TearDown() { RemoveBelow(base_.substr(0, base_.size() - 1)); }

PartlyUnreadableBytes::PartlyUnreadableBytes() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const SIZE_T page = system.dwPageSize;
    pages_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE, PAGE_READWRITE));
    if (pages_ == nullptr || VirtualAlloc(pages_, page, MEM_COMMIT, PAGE_READWRITE) == nullptr)
        throw std::runtime_error("no pages for the unreadable bytes");
    // Only the first of the two reserved pages is committed. The buffer starts 32 bytes before its
    // end, so of the 64 bytes the first 32 can be read and the rest fault.
    start_ = pages_ + page - length() / 2;
    for (uint8_t* byte = pages_ + page - length() / 2; byte < pages_ + page; ++byte) *byte = 0x5A;
}

// MEM_RELEASE requires size 0 and frees both pages together.
PartlyUnreadableBytes::~PartlyUnreadableBytes() { VirtualFree(pages_, 0, MEM_RELEASE); }

}  // namespace TokenTesting
