#pragma once
// SHA-256 through the platform's CNG provider (bcrypt.dll), in lower-case
// hexadecimal: how the journal shows which package the device received.

#include <cstddef>
#include <string>

#include "framework/Owners.h"

class Sha256 {
public:
    // Throws std::runtime_error when the provider cannot hash.
    Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Add(const void* data, size_t size);
    // 64 hexadecimal digits; ends the hash.
    std::string HexDigest();

private:
    OrvexWebAPI::UniqueAlgorithmProvider algorithm_;
    OrvexWebAPI::UniqueHash hash_;
};

std::string Sha256Hex(const void* data, size_t size);
