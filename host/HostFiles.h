#pragma once
// The file operations offered to pages and used for the page's own files.
// Paths are Windows paths. Failures other than "not there" are HostErrors.
#include <optional>
#include <string>

// The file's text (see DecodeText), or nothing when the file does not exist.
std::optional<std::wstring> ReadTextFile(const std::wstring& path);
// Replaces the file with the text in UTF-8, without a byte order mark.
void WriteTextFile(const std::wstring& path, const std::wstring& text);
// False when there was nothing to remove.
bool RemoveFileAt(const std::wstring& path);
// Makes the folder and any missing parents; false when it existed already.
bool MakeDirectoryAt(const std::wstring& path);
// Removes an empty folder; false when there was none.
bool RemoveDirectoryAt(const std::wstring& path);
