#pragma once
// How many bytes code holds through operator new at most while a probe is
// armed, above what it held when the probe was made: what a buffer-moving
// path keeps at once. Counts this thread only; a test program links
// LiveBytes.cpp, which replaces the global allocation functions.
#include <cstddef>
#include <cstdint>

class LiveBytes {
public:
    LiveBytes();
    ~LiveBytes();
    LiveBytes(const LiveBytes&) = delete;
    LiveBytes& operator=(const LiveBytes&) = delete;

    int64_t Peak() const { return peak_; }

    static void Taken(size_t size);
    static void Given(size_t size);

private:
    int64_t held_ = 0;
    int64_t peak_ = 0;
};
