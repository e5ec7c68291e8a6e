// Platform information: the WMI query end to end under Wine, the reading rule
// of one property value, and the result mapping over stand-in queries.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <new>
#include <string>
#include <thread>

#include "framework/Owners.h"
#include "platform/ComError.h"
#include "platform/PlatformInfo.h"

using namespace OrvexWebAPI;

namespace {

struct PlatformAnswer {
    bool serialRead = false;
    std::string manufacturer;
    std::string model;
    std::string serialNumber;
};

// Starts from empty texts each time, so whatever a comparison sees was written by this one query.
PlatformAnswer Query() {
    PlatformAnswer answer;
    answer.serialRead = QueryPlatformInfo(answer.manufacturer, answer.model, answer.serialNumber);
    return answer;
}

// What the machine answers is the platform's; the query asks again each
// time, and a serial number it did not read leaves its text empty.
TEST(PlatformQuery, TwoQueriesGiveTheSameAnswer) {
    const PlatformAnswer first = Query();
    const PlatformAnswer second = Query();
    EXPECT_EQ(second.serialRead, first.serialRead);
    EXPECT_EQ(second.manufacturer, first.manufacturer);
    EXPECT_EQ(second.model, first.model);
    EXPECT_EQ(second.serialNumber, first.serialNumber);
    // Whether the serial number can be read depends on the machine, so the test accepts either
    // answer and checks only what must follow from it.
    if (!first.serialRead) {
        EXPECT_TRUE(first.serialNumber.empty());
    }
}

// The page's thread is single-threaded: there the query works in that
// apartment, answers as on a thread of its own, and leaves the apartment as
// it was.
TEST(PlatformQuery, LeavesTheCallersApartmentAsItWas) {
    PlatformAnswer onPlainThread;
    // Starts as a failure, so a thread that never got as far as the probe cannot pass for a good
    // result.
    HRESULT afterOnPlainThread = E_FAIL;
    std::thread([&] {
        onPlainThread = Query();
        // The probe for a leftover apartment: S_OK means this call was the first initialization on
        // the thread, so the query had undone its own. A leftover one would give S_FALSE or, in
        // the other threading model, RPC_E_CHANGED_MODE.
        afterOnPlainThread = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (SUCCEEDED(afterOnPlainThread)) CoUninitialize();
    }).join();
    EXPECT_EQ(afterOnPlainThread, S_OK);

    PlatformAnswer onPageThread;
    HRESULT stillSingleThreaded = E_FAIL;
    std::thread([&] {
        // Leaving here keeps E_FAIL in stillSingleThreaded, and the check after the join then
        // fails.
        if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return;
        onPageThread = Query();
        stillSingleThreaded = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // Every successful CoInitializeEx needs its own CoUninitialize, and S_FALSE counts as
        // success. Hence two calls: one for the probe and one for the apartment opened at the
        // start.
        if (SUCCEEDED(stillSingleThreaded)) CoUninitialize();
        CoUninitialize();
    }).join();
    // S_FALSE says that the apartment was still there in the same model. S_OK would mean that the
    // query had closed it.
    EXPECT_EQ(stillSingleThreaded, S_FALSE);
    EXPECT_EQ(onPageThread.serialRead, onPlainThread.serialRead);
    EXPECT_EQ(onPageThread.manufacturer, onPlainThread.manufacturer);
    EXPECT_EQ(onPageThread.model, onPlainThread.model);
    EXPECT_EQ(onPageThread.serialNumber, onPlainThread.serialNumber);
}

// getPlatformInfo carries the real query's answer into the result.
TEST(PlatformQuery, GetPlatformInfoMapsTheQuerysAnswer) {
    const PlatformAnswer answer = Query();
    JSObject result;
    GetPlatformInfo(result);
    // The query's failure shows only in pluginRetCode, as 13; fnRetCode is 0 either way.
    EXPECT_EQ(result.Property("pluginRetCode").ToInt(), answer.serialRead ? 0 : 13);
    EXPECT_EQ(result.Property("fnRetCode").ToInt(), 0);
    // The three texts appear together or not at all, so a page never gets a manufacturer without
    // the serial number's property.
    for (const char* key : {"manufacturer", "model", "serialNumber"})
        EXPECT_EQ(result.HasProperty(key), answer.serialRead);
    if (!answer.serialRead) return;
    EXPECT_EQ(result.Property("manufacturer").GetString(), answer.manufacturer);
    EXPECT_EQ(result.Property("model").GetString(), answer.model);
    EXPECT_EQ(result.Property("serialNumber").GetString(), answer.serialNumber);
}

TEST(PropertyText, StringsAndValuesThatBecomeStrings) {
    UniqueVariant text;
    text->vt = VT_BSTR;
    text->bstrVal = SysAllocString(L"Orvex");
    EXPECT_EQ(PropertyText(*text.get()), "Orvex");

    // By COM convention a null BSTR stands for an empty string, so it must read as "" and not as
    // an error.
    UniqueVariant nullString;
    nullString->vt = VT_BSTR;
    nullString->bstrVal = nullptr;
    EXPECT_EQ(PropertyText(*nullString.get()), "");

    UniqueVariant number;
    number->vt = VT_I4;
    number->lVal = 42;
    EXPECT_EQ(PropertyText(*number.get()), "42");
    // The conversion happens in the caller's variant, which has changed from VT_I4 to VT_BSTR
    // afterwards. Code that still needs the number must read it first.
    EXPECT_EQ(number->vt, VT_BSTR);
}

TEST(PropertyText, NullValueThrowsTheComError) {
    UniqueVariant value;
    value->vt = VT_NULL;
    try {
        PropertyText(*value.get());
        // Reached only when nothing was thrown; without it the test would pass quietly in that
        // case.
        ADD_FAILURE() << "no error";
    } catch (const ComError& error) {
        // VT_NULL has no string form, and the error keeps the conversion's own HRESULT for the
        // caller.
        EXPECT_EQ(error.code(), DISP_E_TYPEMISMATCH);
    }
}

bool AllTexts(std::string& manufacturer, std::string& model, std::string& serialNumber) {
    manufacturer = "Maker";
    model = "Model 7";
    serialNumber = "SN-1";
    return true;
}
// An empty serial number that was read is still a success, unlike one that was not read.
bool EmptySerialNumber(std::string& manufacturer, std::string& model, std::string& serialNumber) {
    manufacturer = "Maker";
    model = "Model 7";
    serialNumber.clear();
    return true;
}
// Leaves the first two texts untouched. They must still reach the result, as empty strings,
// because the return value alone decides.
bool SerialNumberOnly(std::string&, std::string&, std::string& serialNumber) {
    serialNumber = "SN-1";
    return true;
}
// Fills two texts and then reports failure, so the test can see that they are dropped and not
// handed on.
bool NoSerialNumber(std::string& manufacturer, std::string& model, std::string&) {
    manufacturer = "Maker";
    model = "Model 7";
    return false;
}
// A serial number that is present but null, read by the real reading rule.
bool NullSerialNumber(std::string& manufacturer, std::string&, std::string& serialNumber) {
    // Set before the failure below, so that a partial answer exists when the exception leaves the
    // function.
    manufacturer = "Maker";
    UniqueVariant value;
    value->vt = VT_NULL;
    // Throws ComError for the null value, so the return after it is not reached.
    serialNumber = PropertyText(*value.get());
    return true;
}
// Throws something other than a ComError, to show that the mapping also turns other exceptions
// into the result code.
bool OutOfMemory(std::string&, std::string&, std::string&) { throw std::bad_alloc(); }

TEST(PlatformInfoResult, CodesAndTextsFollowTheQuery) {
    // The texts flag says whether the three properties must exist at all. When it is false, the
    // expected strings of that row are not looked at.
    struct Case {
        const char* what;
        PlatformQuery query;
        int pluginRetCode;
        bool texts;
        const char* manufacturer;
        const char* model;
        const char* serialNumber;
    };
    const Case cases[] = {
        {"all texts", AllTexts, 0, true, "Maker", "Model 7", "SN-1"},
        {"empty serial number", EmptySerialNumber, 0, true, "Maker", "Model 7", ""},
        {"computer system not read", SerialNumberOnly, 0, true, "", "", "SN-1"},
        {"serial number not read", NoSerialNumber, 13, false, "", "", ""},
        {"null serial number", NullSerialNumber, 13, false, "", "", ""},
        {"out of memory", OutOfMemory, 13, false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JSObject result;
        // A false return, a ComError and a bad_alloc must all end in the same result: 13, with no
        // texts. None of them may escape as an exception.
        FillPlatformInfo(result, c.query);
        EXPECT_EQ(result.Property("pluginRetCode").ToInt(), c.pluginRetCode);
        EXPECT_EQ(result.Property("fnRetCode").ToInt(), 0);
        for (const char* key : {"manufacturer", "model", "serialNumber"}) EXPECT_EQ(result.HasProperty(key), c.texts);
        // Absent properties have no text to compare.
        if (!c.texts) continue;
        EXPECT_EQ(result.Property("manufacturer").GetString(), c.manufacturer);
        EXPECT_EQ(result.Property("model").GetString(), c.model);
        EXPECT_EQ(result.Property("serialNumber").GetString(), c.serialNumber);
    }
}

}  // namespace
