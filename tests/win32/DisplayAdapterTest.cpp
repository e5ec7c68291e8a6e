// The display adapter's wrappers on their own: the frame's codes with and
// without the library, and the point texts of pointer input.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "DisplayTestSupport.h"
#include "control/PluginRetCode.h"
#include "display/CZORPluginMEK.h"

using OrvexWebAPI::CZORPluginMEK;
using OrvexWebAPI::JSObject;

namespace {

// Calls the adapter's wrappers directly and reads the plugin code and the function code each
// leaves in the result object. The first test takes one pad through its whole life, from press to
// closed session, with one adapter for all rows, so the order of the table is part of the test.
// The second makes the adapter start without its library and expects the codes 10 and 34 from
// every listed call, with no output filled in.
struct Codes {
    int32_t plugin;
    int32_t fn;
};

// Same order as the fields, so {0, 34} in a table means plugin code 0 and function code 34.
Codes CodesOf(JSObject& result) {
    return {result.Property(OrvexWebAPI::kPluginRetCode).ToInt(), result.Property(OrvexWebAPI::kFnRetCode).ToInt()};
}

using Wrapper = std::function<bool(CZORPluginMEK&, JSObject&)>;

class DisplayAdapter : public DisplayTesting::DisplayEnvironment {
protected:
    // Initialised, with a session on the host window and a pad of image id 5 up.
    void OpenPad(CZORPluginMEK& adapter) {
        JSObject result;
        adapter.Init(1, nullptr, initHandle_, result);
        // A failed ASSERT leaves only OpenPad, not the test that called it. The steps build on
        // each other: the handle from Init goes into EstablishSession, and the session from there
        // into CreateStdImage.
        ASSERT_EQ(CodesOf(result).fn, 0);
        adapter.EstablishSession(host_.get(), session_, initHandle_, result);
        ASSERT_EQ(CodesOf(result).fn, 0);
        OrvexWebAPI::StdImageRequest request;
        request.imageType = 1;
        request.imageId = 5;
        request.imageSize = "{100,100}";
        request.buttonSize = "{20,20}";
        uint32_t width = 0, height = 0;
        adapter.CreateStdImage(session_, request, width, height, result);
        ASSERT_EQ(CodesOf(result).fn, 0);
        EXPECT_TRUE(adapter.ImageActive());
        // The size went in as the text "{100,100}", so 100 here shows that it was parsed and
        // handed back through the reference.
        EXPECT_EQ(width, 100u);
    }

    uint32_t initHandle_ = 0;
    uint32_t session_ = 0;
};

TEST_F(DisplayAdapter, InputWrappersOnAShownPad) {
    CZORPluginMEK adapter("win32-ie");
    OpenPad(adapter);
    // Copied once OpenPad has filled the member; the last row still uses this value after the
    // session is closed.
    const uint32_t session = session_;
    // Two kinds of failure appear, both with plugin code 0. 34 is the adapter's own answer, as for
    // "5,6" without braces, while "{ 7 , 8 }" with blanks is accepted. kNoSuchImage is the
    // simulator's, so it shows that the call got through, as for image 6 while 5 is up.
    const struct {
        const char* name;
        Wrapper call;
        Codes codes;
    } cases[] = {
        {"press", [&](CZORPluginMEK& a, JSObject& r) { return a.MouseDown(session, 5, "{5,6}", r); }, {0, 0}},
        {"release", [&](CZORPluginMEK& a, JSObject& r) { return a.MouseUp(session, 5, "{ 7 , 8 }", r); }, {0, 0}},
        // A point that does not parse reaches no library call.
        {"press without braces",
         [&](CZORPluginMEK& a, JSObject& r) { return a.MouseDown(session, 5, "5,6", r); },
         {0, 34}},
        {"release without a point",
         [&](CZORPluginMEK& a, JSObject& r) { return a.MouseUp(session, 5, nullptr, r); },
         {0, 34}},
        {"press on another image",
         [&](CZORPluginMEK& a, JSObject& r) { return a.MouseDown(session, 6, "{1,1}", r); },
         {0, ZorSimDisplay::kNoSuchImage}},
        {"submit", [&](CZORPluginMEK& a, JSObject& r) { return a.SubmitInput(session, 5, 0, nullptr, r); }, {0, 0}},
        {"clear", [&](CZORPluginMEK& a, JSObject& r) { return a.ClearInput(session, 5, r); }, {0, 0}},
        {"repaint", [&](CZORPluginMEK& a, JSObject& r) { return a.RepaintImage(session, 5, r); }, {0, 0}},
        {"release the image", [&](CZORPluginMEK& a, JSObject& r) { return a.ReleaseImage(session, 5, r); }, {0, 0}},
        {"release it again",
         [&](CZORPluginMEK& a, JSObject& r) { return a.ReleaseImage(session, 5, r); },
         {0, ZorSimDisplay::kNoSuchImage}},
        {"close", [&](CZORPluginMEK& a, JSObject& r) { return a.CloseSession(session, r); }, {0, 0}},
        // The image-active flag went with the session.
        {"repaint after close", [&](CZORPluginMEK& a, JSObject& r) { return a.RepaintImage(session, 5, r); }, {0, 34}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each row, so that codes left by the row before cannot pass for this one's.
        JSObject result;
        // True even in rows whose codes report a failure: the return value does not tell success,
        // the codes do.
        EXPECT_TRUE(c.call(adapter, result));
        const Codes codes = CodesOf(result);
        EXPECT_EQ(codes.plugin, c.codes.plugin);
        EXPECT_EQ(codes.fn, c.codes.fn);
    }
    JSObject result;
    adapter.DeInit(initHandle_, result);
    EXPECT_FALSE(adapter.Initialised());
}

TEST_F(DisplayAdapter, WithoutTheLibraryEveryWrapperAnswersTenAndThirtyFour) {
    // Has to come before the adapter is made, which has settled whether it has a library by the
    // time its constructor returns.
    installFolder_.SetText(DisplayTesting::SimulatorFolder("no-register-events"));
    CZORPluginMEK adapter("win32-ie");
    ASSERT_FALSE(adapter.LibraryLoaded());
    uint32_t word = 0, width = 0, height = 0;
    // Left at its defaults: CreateStdImage is expected to answer for the missing library whatever
    // the request holds.
    const OrvexWebAPI::StdImageRequest request;
    // The points are well formed here, so 34 cannot come from parsing; plugin code 10 instead of 0
    // tells the missing library from a bad point.
    const Wrapper cases[] = {
        [&](CZORPluginMEK& a, JSObject& r) { return a.Init(1, "x", word, r); },
        [&](CZORPluginMEK& a, JSObject& r) { return a.DeInit(1, r); },
        [&](CZORPluginMEK& a, JSObject& r) { return a.EstablishSession(host_.get(), word, 1, r); },
        [&](CZORPluginMEK& a, JSObject& r) { return a.CloseSession(1, r); },
        [&](CZORPluginMEK& a, JSObject& r) { return a.CreateStdImage(1, request, width, height, r); },
        [&](CZORPluginMEK& a, JSObject& r) { return a.MouseDown(1, 1, "{1,2}", r); },
        [&](CZORPluginMEK& a, JSObject& r) { return a.MouseUp(1, 1, "{1,2}", r); },
        [&](CZORPluginMEK& a, JSObject& r) { return a.SubmitInput(1, 1, 0, nullptr, r); },
        [&](CZORPluginMEK& a, JSObject& r) { return a.ReleaseImage(1, 1, r); },
        [&](CZORPluginMEK& a, JSObject& r) { return a.ClearInput(1, 1, r); },
        [&](CZORPluginMEK& a, JSObject& r) { return a.RepaintImage(1, 1, r); },
        [&](CZORPluginMEK& a, JSObject& r) { return a.GetVersion(r); },
        [&](CZORPluginMEK& a, JSObject& r) { return a.StatusToString(0, r); },
        [&](CZORPluginMEK& a, JSObject& r) { return a.RegisterEvents(1, nullptr, host_.get(), r); },
    };
    int index = 0;
    for (const Wrapper& call : cases) {
        // The calls have no names, so a failure is traced by position from 0; 11, for example, is
        // GetVersion.
        SCOPED_TRACE(index++);
        JSObject result;
        EXPECT_TRUE(call(adapter, result));
        const Codes codes = CodesOf(result);
        EXPECT_EQ(codes.plugin, 10);
        EXPECT_EQ(codes.fn, 34);
        // A failed call must not leave a property behind that a caller could take for an answer.
        EXPECT_FALSE(result.HasProperty("version"));
        EXPECT_FALSE(result.HasProperty("status"));
        EXPECT_FALSE(result.HasProperty("ImageId"));
    }
    // CreateStdImage got this variable by reference and must not have touched it.
    EXPECT_EQ(width, 0u);
}

}  // namespace
