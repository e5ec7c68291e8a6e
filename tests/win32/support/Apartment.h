#pragma once
// Fixtures whose tests run with the thread in a single-threaded apartment:
// COM alone, or OLE as a container needs it for in-place activation.
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

namespace ZorTest {

class ComApartment : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
    void TearDown() override { CoUninitialize(); }
};

class OleApartment : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_HRESULT_SUCCEEDED(OleInitialize(nullptr)); }
    void TearDown() override { OleUninitialize(); }
};

}  // namespace ZorTest
