/*
 * Turns script text into bytes by way of the ANSI code page, and lends such bytes to a callback as
 * a short-lived file.
 */
#include "FloorDecode.h"

#include <string>

#include "framework/Owners.h"

extern "C" {
#include <b64/cdecode.h>
}

using OrvexWebAPI::UniqueFile;

std::vector<char> DecodeBase64(BSTR text) {
    const int units = static_cast<int>(SysStringLen(text));
    // A null BSTR also has length 0 and ends here.
    if (units == 0) return {};
    const int size = WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, units, &ansi[0], size, nullptr, nullptr);
    // Four characters decode to at most three bytes, so the text's length is room enough: "TWFu"
    // gets 4 bytes, then shrinks to 3.
    std::vector<char> bytes(ansi.size());
    base64_decodestate state;
    base64_init_decodestate(&state);
    bytes.resize(static_cast<size_t>(base64_decode_block(ansi.data(), size, bytes.data(), &state)));
    return bytes;
}

bool WriteNewFileAndRemove(const wchar_t* path, const std::vector<char>& bytes, const std::function<bool()>& use) {
    bool written = false;
    {
        const UniqueFile file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
        DWORD done = 0;
        written = WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
                  done == bytes.size();
    }
    // The handle, opened without sharing, is closed by now, so use() can open the file. Deletion
    // stands first in the return so that it happens even when use() failed.
    const bool used = written && use();
    return DeleteFileW(path) && used;
}
