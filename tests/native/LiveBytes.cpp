#include "LiveBytes.h"

#include <cstdlib>
#include <new>

namespace {

// Each block starts with its size, so that its release is counted too.
constexpr size_t kHeader = 16;

LiveBytes*& Armed() {
    thread_local LiveBytes* armed = nullptr;
    return armed;
}

void* Take(size_t size) {
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) return nullptr;
    *static_cast<size_t*>(block) = size;
    LiveBytes::Taken(size);
    return static_cast<char*>(block) + kHeader;
}

void Give(void* pointer) {
    if (pointer == nullptr) return;
    void* block = static_cast<char*>(pointer) - kHeader;
    LiveBytes::Given(*static_cast<size_t*>(block));
    std::free(block);
}

void* TakeOrThrow(size_t size) {
    void* pointer = Take(size);
    if (pointer == nullptr) throw std::bad_alloc();
    return pointer;
}

}  // namespace

LiveBytes::LiveBytes() { Armed() = this; }
LiveBytes::~LiveBytes() { Armed() = nullptr; }

void LiveBytes::Taken(size_t size) {
    LiveBytes* probe = Armed();
    if (probe == nullptr) return;
    probe->held_ += static_cast<int64_t>(size);
    if (probe->held_ > probe->peak_) probe->peak_ = probe->held_;
}

void LiveBytes::Given(size_t size) {
    LiveBytes* probe = Armed();
    if (probe != nullptr) probe->held_ -= static_cast<int64_t>(size);
}

void* operator new(size_t size) { return TakeOrThrow(size); }
void* operator new[](size_t size) { return TakeOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Take(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Take(size); }
void operator delete(void* pointer) noexcept { Give(pointer); }
void operator delete[](void* pointer) noexcept { Give(pointer); }
void operator delete(void* pointer, size_t) noexcept { Give(pointer); }
void operator delete[](void* pointer, size_t) noexcept { Give(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Give(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Give(pointer); }
