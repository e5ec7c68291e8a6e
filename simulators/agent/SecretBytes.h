#pragma once
// Bytes of a secret (an HOTP secret, the device key, an opened token), wiped
// before their memory is given back. Movable, not copyable, so that a secret
// has one owner and no stray copies.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ByteView.h"

class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(size_t size) : bytes_(size) {}
    SecretBytes(const uint8_t* data, size_t size) : bytes_(data, data + size) {}
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    SecretBytes(SecretBytes&& other) noexcept = default;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    ~SecretBytes() { Wipe(); }

    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }
    ByteView view() const { return ByteView{bytes_.data(), bytes_.size()}; }

private:
    void Wipe() noexcept;

    std::vector<uint8_t> bytes_;
};
