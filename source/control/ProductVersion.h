#pragma once
// The version that getVersion answers and that names the content type.
namespace OrvexWebAPI {
constexpr const char kProductVersion[] = "5.0.5";
constexpr const wchar_t kProductVersionW[] = L"5.0.5";
}  // namespace OrvexWebAPI
