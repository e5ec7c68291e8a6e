/*
 * Wraps platform handles in move-only owners that close them on destruction. UniqueHandle holds
 * the shared logic, and a traits type tells it the handle's type, the value that means none and
 * the call that closes it. Ownership enters through the constructor, reset or put and leaves
 * through release or a move. UniqueVariant does the like for a VARIANT, which is cleared rather
 * than closed.
 */
#pragma once
// Small owners for the platform's handles: each closes its handle exactly once,
// on every way out.
#include <windows.h>
#include <bcrypt.h>
#include <oleauto.h>

#include <utility>

namespace OrvexWebAPI {

template <class Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    // Moving an owner onto itself keeps the handle: release empties the member first, and reset
    // then stores the same value with nothing to close.
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~UniqueHandle() { reset(); }

    Handle get() const { return handle_; }
    // Compares with the traits' own empty value, not with null, so a failed file open tests false.
    explicit operator bool() const { return handle_ != Traits::Invalid(); }
    // For calls that write a handle through a pointer. The old handle is closed first, as the
    // callee would overwrite it unseen.
    Handle* put() {
        reset();
        return &handle_;
    }
    // Leaves the empty value behind, so the destructor closes nothing and the caller must now
    // close the handle.
    Handle release() { return std::exchange(handle_, Traits::Invalid()); }
    // The new handle is stored before the old one is closed. It must not be the handle already
    // held, which would be closed and still kept.
    void reset(Handle handle = Traits::Invalid()) {
        Handle old = std::exchange(handle_, handle);
        if (old != Traits::Invalid()) Traits::Close(old);
    }

private:
    Handle handle_ = Traits::Invalid();
};

struct HKeyTraits {
    using Handle = HKEY;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { RegCloseKey(h); }
};
// FreeLibrary gives back one load reference, so this fits a handle from LoadLibrary but not one
// from GetModuleHandle, which adds none.
struct ModuleTraits {
    using Handle = HMODULE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { FreeLibrary(h); }
};
struct HookTraits {
    using Handle = HHOOK;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { UnhookWindowsHookEx(h); }
};
// A search handle needs FindClose, not CloseHandle, hence its own traits although the type is also
// HANDLE.
struct FindTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { FindClose(h); }
};
// CreateFile reports failure with INVALID_HANDLE_VALUE, while CreateEvent answers null. Sharing
// one traits type between files and events would take one kind of failure for a handle.
struct FileTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { CloseHandle(h); }
};
struct EventTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { CloseHandle(h); }
};
// A null BSTR also stands for an empty string by convention, so a false test here can mean either
// no text or empty text.
struct BstrTraits {
    using Handle = BSTR;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { SysFreeString(h); }
};
// Destroying the array also releases what its elements own, such as strings or interface pointers.
struct SafeArrayTraits {
    using Handle = SAFEARRAY*;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { SafeArrayDestroy(h); }
};

struct AlgorithmProviderTraits {
    using Handle = BCRYPT_ALG_HANDLE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { BCryptCloseAlgorithmProvider(h, 0); }
};
struct HashTraits {
    using Handle = BCRYPT_HASH_HANDLE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { BCryptDestroyHash(h); }
};
struct CryptKeyTraits {
    using Handle = BCRYPT_KEY_HANDLE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { BCryptDestroyKey(h); }
};

using UniqueHKey = UniqueHandle<HKeyTraits>;
using UniqueModule = UniqueHandle<ModuleTraits>;
using UniqueHook = UniqueHandle<HookTraits>;
using UniqueFindHandle = UniqueHandle<FindTraits>;
using UniqueFile = UniqueHandle<FileTraits>;
using UniqueEvent = UniqueHandle<EventTraits>;
using UniqueBstr = UniqueHandle<BstrTraits>;
using UniqueSafeArray = UniqueHandle<SafeArrayTraits>;
using UniqueAlgorithmProvider = UniqueHandle<AlgorithmProviderTraits>;
using UniqueHash = UniqueHandle<HashTraits>;
using UniqueCryptKey = UniqueHandle<CryptKeyTraits>;

// A VARIANT cleared on every way out.
class UniqueVariant {
public:
    // VariantClear reads the type tag to decide what to free, so the tag must be valid from the
    // start.
    UniqueVariant() { VariantInit(&value_); }
    // A plain copy would have two owners free the same string or object.
    UniqueVariant(const UniqueVariant&) = delete;
    UniqueVariant& operator=(const UniqueVariant&) = delete;
    ~UniqueVariant() { VariantClear(&value_); }

    // Unlike put above, this does not clear first: a value already held must be cleared before a
    // callee writes over it.
    VARIANT* get() { return &value_; }
    const VARIANT* get() const { return &value_; }
    VARIANT* operator->() { return &value_; }

private:
    VARIANT value_;
};

}  // namespace OrvexWebAPI
