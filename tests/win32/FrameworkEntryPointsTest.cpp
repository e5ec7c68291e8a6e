// The framework's COM entry points when the work behind them throws, as a
// control or a type-information source built on the framework may: each
// answers E_OUTOFMEMORY for a failed allocation and E_UNEXPECTED for anything
// else, hands out nothing, and an object whose final release throws is still
// destroyed. Nothing may reach the caller, whose frames know no exceptions.
#include <windows.h>
#include <oaidl.h>
#include <ole2.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "framework/AggregatedComObject.h"
#include "framework/ComObject.h"
#include "framework/ControlBase.h"
#include "framework/ModuleLock.h"
#include "framework/ReferenceCount.h"
#include "framework/TypeInfoDispatch.h"
#include "script/Errors.h"
#include "support/Apartment.h"
#include "support/ControlTestSite.h"
#include "support/OuterObject.h"
#include "zorActiveX_h.h"

using Microsoft::WRL::ComPtr;
using OrvexWebAPI::ModuleLockCount;

namespace {

enum class Thrown { BadAlloc, BadAllocation, SystemError, RuntimeError, NotAnException };

// One kind of throw with the HRESULT an entry point must turn it into; what labels the failing
// case in the test's trace.
struct ThrownCase {
    const char* what;
    Thrown thrown;
    HRESULT answer;
};
const ThrownCase kThrownCases[] = {
    {"std::bad_alloc", Thrown::BadAlloc, E_OUTOFMEMORY},
    {"the control's bad allocation", Thrown::BadAllocation, E_OUTOFMEMORY},
    {"std::system_error of a lock", Thrown::SystemError, E_UNEXPECTED},
    {"std::runtime_error", Thrown::RuntimeError, E_UNEXPECTED},
    {"not a standard exception", Thrown::NotAnException, E_UNEXPECTED},
};

// NotAnException leaves the switch and throws an int, which a handler for std::exception does not
// catch; an entry point needs a catch-all to pass that case.
[[noreturn]] void Throw(Thrown thrown) {
    switch (thrown) {
        case Thrown::BadAlloc: throw std::bad_alloc();
        case Thrown::BadAllocation: throw OrvexWebAPI::BadAllocation();
        case Thrown::SystemError:
            throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
        case Thrown::RuntimeError: throw std::runtime_error("failed");
        case Thrown::NotAnException: break;
    }
    throw 13;
}

// Where a test control throws.
enum class Step { Constructor, FinalConstruct, FinalRelease, Draw, ReleaseScriptObjects };

// A control that throws the given kind at one chosen step and behaves normally at the others. Its
// destructor reports through the caller's flag, so that flag must outlive the control.
class ThrowingControl : public OrvexWebAPI::ControlBase {
public:
    ThrowingControl(Step step, Thrown thrown, bool* destroyed)
        : ControlBase(CLSID_zorPlugin, 0), step_(step), thrown_(thrown), destroyed_(destroyed) {
        // A throw here leaves the constructor unfinished, so ~ThrowingControl does not run and the
        // flag stays false, although the ControlBase part is still destroyed.
        ThrowAt(Step::Constructor);
    }
    ~ThrowingControl() override { *destroyed_ = true; }

    IUnknown* InterfaceFor(REFIID riid) override {
        // IUnknown is answered by way of IOleObject so that each query yields the same pointer, as
        // COM identity demands; other interfaces are left to the base.
        return riid == IID_IUnknown ? static_cast<IOleObject*>(this) : ControlInterfaceFor(riid);
    }
    HRESULT FinalConstruct() {
        ThrowAt(Step::FinalConstruct);
        return S_OK;
    }
    void FinalRelease() { ThrowAt(Step::FinalRelease); }

protected:
    void OnDraw(HDC, const RECT&) override { ThrowAt(Step::Draw); }
    void ReleaseScriptObjects() override { ThrowAt(Step::ReleaseScriptObjects); }

private:
    void ThrowAt(Step step) const {
        if (step == step_) Throw(thrown_);
    }

    const Step step_;
    const Thrown thrown_;
    bool* const destroyed_;
};

using PlainControl = OrvexWebAPI::ComObject<ThrowingControl>;
using InnerControl = OrvexWebAPI::AggregatedComObject<ThrowingControl>;

using FrameworkEntryPoints = ZorTest::OleApartment;

TEST_F(FrameworkEntryPoints, AConstructionThatThrowsHandsOutNothing) {
    // Two steps with five kinds of throw make ten creations, each measured against its own lock
    // count.
    for (const Step step : {Step::Constructor, Step::FinalConstruct}) {
        for (const ThrownCase& c : kThrownCases) {
            SCOPED_TRACE(testing::Message() << c.what << (step == Step::Constructor ? " in the constructor" : ""));
            const LONG locks = ModuleLockCount();
            bool destroyed = false;
            // Starts out non-null, so the null expected below proves that the failed creation
            // cleared it.
            void* object = this;
            EXPECT_EQ(PlainControl::CreateInstance(IID_IUnknown, &object, step, c.thrown, &destroyed), c.answer);
            EXPECT_EQ(object, nullptr);
            // Made but not finally constructed: destroyed without a final release.
            EXPECT_EQ(destroyed, step == Step::FinalConstruct);
            // A failed creation must give back any module lock it took, or the DLL could never be
            // unloaded afterwards.
            EXPECT_EQ(ModuleLockCount(), locks);
        }
    }
}

TEST_F(FrameworkEntryPoints, AFinalReleaseThatThrowsStillDestroysTheObject) {
    for (const bool aggregated : {false, true}) {
        for (const ThrownCase& c : kThrownCases) {
            SCOPED_TRACE(testing::Message() << c.what << (aggregated ? ", aggregated" : ""));
            const LONG locks = ModuleLockCount();
            bool destroyed = false;
            ZorTest::OuterObject outer;
            // A raw pointer, because the test checks what the last Release returns. In the
            // aggregated round it is the inner object's own IUnknown, whose references are not
            // passed on to the outer object.
            IUnknown* last = nullptr;
            if (aggregated) {
                ASSERT_HRESULT_SUCCEEDED(InnerControl::CreateInstance(
                    &outer, IID_IUnknown, reinterpret_cast<void**>(&last), Step::FinalRelease, c.thrown, &destroyed));
            } else {
                ASSERT_HRESULT_SUCCEEDED(PlainControl::CreateInstance(IID_IUnknown, reinterpret_cast<void**>(&last),
                                                                      Step::FinalRelease, c.thrown, &destroyed));
            }
            // The live object holds exactly one module lock, which must be gone again after the
            // release even though FinalRelease threw.
            EXPECT_EQ(ModuleLockCount(), locks + 1);
            // This drops the sole reference, so FinalRelease throws inside the call. The caller
            // must still see 0, with the destructor run.
            EXPECT_EQ(last->Release(), 0u);
            EXPECT_TRUE(destroyed);
            EXPECT_EQ(ModuleLockCount(), locks);
        }
    }
}

TEST_F(FrameworkEntryPoints, ADrawingHandlerThatThrowsIsAFailedDraw) {
    for (const ThrownCase& c : kThrownCases) {
        SCOPED_TRACE(c.what);
        bool destroyed = false;
        {
            ComPtr<IViewObject2> view;
            ASSERT_HRESULT_SUCCEEDED(
                PlainControl::CreateInstance(IID_IViewObject2, &view, Step::Draw, c.thrown, &destroyed));
            HDC screen = GetDC(nullptr);
            const RECTL bounds{0, 0, 300, 120};
            // The bounds are valid and the DC is real, so that the call gets as far as OnDraw and
            // its answer comes from the throw there. EXPECT_ rather than ASSERT_ lets the DC be
            // released even when the answer is wrong.
            EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, screen, &bounds, nullptr, nullptr, 0),
                      c.answer);
            ReleaseDC(nullptr, screen);
        }
        EXPECT_TRUE(destroyed);
    }
}

// Letting go of script objects comes after the framework's own work: the
// site is let go of all the same.
TEST_F(FrameworkEntryPoints, LettingGoOfScriptObjectsThatThrowsIsAnsweredAfterTheFrameworksOwnWork) {
    for (const ThrownCase& c : kThrownCases) {
        SCOPED_TRACE(c.what);
        bool destroyed = false;
        {
            ComPtr<IOleObject> object;
            ASSERT_HRESULT_SUCCEEDED(PlainControl::CreateInstance(IID_IOleObject, &object, Step::ReleaseScriptObjects,
                                                                  c.thrown, &destroyed));
            const ComPtr<ZorTest::ControlTestSite> site = ZorTest::ControlTestSite::Make(nullptr, RECT{0, 0, 10, 10});
            ASSERT_HRESULT_SUCCEEDED(object->SetClientSite(site.Get()));
            // ReleaseScriptObjects throws in both calls, on closing and again on clearing the
            // site, and each has to report it.
            EXPECT_EQ(object->Close(OLECLOSE_NOSAVE), c.answer);
            EXPECT_EQ(object->SetClientSite(nullptr), c.answer);
            // One reference is the test's own ComPtr: the control gave up its reference although
            // the call answered with a failure.
            EXPECT_EQ(site->references(), 1u);
        }
        EXPECT_TRUE(destroyed);
    }
}

// ------------------------------------------------------------ dispatch

// The case the source below fails with; none: it has no type information.
const ThrownCase* g_sourceFailure = nullptr;

// Has two ways to fail, chosen by g_sourceFailure: a null there means a null type info is
// returned, anything else is thrown. MemberNames goes through TypeInfo first, so name lookups fail
// in the same way.
struct FailingTypeInfoSource {
    static ITypeInfo* TypeInfo(REFGUID) {
        if (g_sourceFailure != nullptr) Throw(g_sourceFailure->thrown);
        return nullptr;
    }
    static const OrvexWebAPI::MemberNameTable* MemberNames(REFGUID guid) {
        TypeInfo(guid);
        return nullptr;
    }
};

// Lives on the test's stack.
class FailingDispatch final : public OrvexWebAPI::TypeInfoDispatch<IDispatch, &IID_IDispatch, FailingTypeInfoSource> {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
        const bool known = riid == IID_IUnknown || riid == IID_IDispatch;
        return OrvexWebAPI::AnswerQuery(known ? this : nullptr, object);
    }
    // The counts are fixed because nothing is counted: no Release can reach zero and delete an
    // object that lives on the stack.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
};

TEST(TypeInfoDispatchEntryPoints, ATypeInformationSourceThatFailsIsAnsweredByEveryDispatchMethod) {
    // The kind of throw is a filler here, since this case sets g_sourceFailure to null and nothing
    // is thrown. It is added to the five shared cases, which makes six rounds.
    const ThrownCase noTypeInfo{"no type information", Thrown::NotAnException, TYPE_E_CANTLOADLIBRARY};
    std::vector<const ThrownCase*> failures{&noTypeInfo};
    // The loop variable is a reference, so the stored addresses are those of the array's elements
    // and stay valid after the loop.
    for (const ThrownCase& c : kThrownCases) failures.push_back(&c);
    FailingDispatch dispatch;
    for (const ThrownCase* c : failures) {
        SCOPED_TRACE(c->what);
        g_sourceFailure = c == &noTypeInfo ? nullptr : c;
        // An invalid non-null value that is never followed; it shows whether GetTypeInfo clears
        // the pointer when it fails.
        ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
        EXPECT_EQ(dispatch.GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), c->answer);
        EXPECT_EQ(info, nullptr);
        LPOLESTR names[] = {const_cast<LPOLESTR>(L"getVersion")};
        DISPID id = 0;
        EXPECT_EQ(dispatch.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), c->answer);
        DISPPARAMS none{};
        VARIANT result;
        VariantInit(&result);
        EXPECT_EQ(dispatch.Invoke(23, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
                  c->answer);
        // A failed Invoke must leave the result as VariantInit set it, so there is nothing to
        // clear between rounds.
        EXPECT_EQ(result.vt, VT_EMPTY);
    }
    // The pointer is global, so it is put back for whatever uses the source next.
    g_sourceFailure = nullptr;
}

}  // namespace
