#pragma once
// A C file stream, closed on every way out.

#include <cstdio>
#include <memory>

struct CFileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using UniqueCFile = std::unique_ptr<FILE, CFileCloser>;
