#pragma once
// The standard exception kinds with the fixed English messages that the
// control reports (the runtime's own what() texts differ between runtimes).

#include <new>
#include <typeinfo>

namespace OrvexWebAPI {

class BadTypeid : public std::bad_typeid {
public:
    const char* what() const noexcept override { return "bad typeid"; }
};

class BadCast : public std::bad_cast {
public:
    const char* what() const noexcept override { return "bad cast"; }
};

class BadAllocation : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "bad allocation"; }
};

}  // namespace OrvexWebAPI
