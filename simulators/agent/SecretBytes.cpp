/*
 * Zeroes a secret's bytes before they are replaced or released.
 */
#include "SecretBytes.h"

#include <windows.h>

#include <utility>

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        // Must precede the move, which could release the old buffer unwiped.
        Wipe();
        bytes_ = std::move(other.bytes_);
        other.bytes_.clear();
    }
    return *this;
}

void SecretBytes::Wipe() noexcept {
    if (!bytes_.empty()) {
        SecureZeroMemory(bytes_.data(), bytes_.size());
    }
}
