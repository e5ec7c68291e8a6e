#pragma once
// A failed COM call, carrying its result code.
#include <windows.h>

#include <stdexcept>

namespace OrvexWebAPI {

class ComError : public std::runtime_error {
public:
    explicit ComError(HRESULT code) : std::runtime_error("COM call failed"), code_(code) {}
    HRESULT code() const { return code_; }

private:
    HRESULT code_;
};

}  // namespace OrvexWebAPI
