// The control as a container meets it: its interfaces, their safety, status
// and persistence answers, in-place activation into the site's window, and
// aggregation inside an outer object.
#include <windows.h>
#include <objsafe.h>
#include <ocidl.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "control/zorPlugin.h"
#include "events/WindowRegistry.h"
#include "framework/ComObject.h"
#include "framework/ControlBase.h"
#include "framework/ModuleLock.h"
#include "support/Apartment.h"
#include "support/ControlTestSite.h"
#include "support/FakeFunction.h"
#include "support/OuterObject.h"

using Microsoft::WRL::ComPtr;
using OrvexWebAPI::CzorPlugin;
using OrvexWebAPI::ModuleLockCount;
using ZorTest::ControlTestSite;
using ZorTest::HostWindow;
using ZorTest::OuterObject;
namespace WindowRegistry = OrvexWebAPI::WindowRegistry;

namespace {

// The two flags are 1 and 2, so the mask is 3. The tests pass it both as the options to change and
// as their new values.
constexpr DWORD kBothSafetyOptions = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
// Left, top, right, bottom in the parent's client coordinates: 300 wide and 120 high, the size the
// drawing tests use for their bounds.
constexpr RECT kPlace{10, 20, 310, 140};

// Drives both the identity test and the safety test, so an interface added to the control is
// covered by both once it is listed here.
const IID* const kControlInterfaces[] = {
    &IID_IUnknown,
    &IID_IDispatch,
    &IID_IzorPlugin,
    &IID_IOleObject,
    &IID_IOleWindow,
    &IID_IOleInPlaceObject,
    &IID_IOleInPlaceActiveObject,
    &IID_IViewObject,
    &IID_IViewObject2,
    &IID_IPersist,
    &IID_IPersistStreamInit,
    &IID_IPersistPropertyBag,
    &IID_IObjectSafety,
    &IID_IProvideClassInfo,
    &IID_IProvideClassInfo2,
    &IID_IQuickActivate,
};
// Each of these must be refused by QueryInterface and by the safety calls alike. If the control
// ever implements one, its entry has to move to the list above.
const IID* const kForeignInterfaces[] = {&IID_IClassFactory, &IID_IPersistStream, &IID_IOleControl,
                                         &IID_IConnectionPointContainer};

class ControlFixture : public ZorTest::OleApartment {
protected:
    // Creates a control without an outer object. The check is an EXPECT because the fatal ASSERT
    // forms return void and don't compile in a function that returns a value; after a failure the
    // caller gets an empty pointer.
    static ComPtr<IUnknown> MakeControl() {
        ComPtr<IUnknown> control;
        EXPECT_HRESULT_SUCCEEDED(CzorPlugin::CreateInstance(nullptr, IID_PPV_ARGS(&control)));
        return control;
    }
    // Gives the object's own address, which can differ from that of an interface pointer, for
    // comparison with what the window registry returns. The reference taken by the query is
    // dropped on return, so the result is borrowed and valid only while the caller keeps the
    // control alive.
    static CzorPlugin* ObjectOf(IUnknown* control) {
        ComPtr<IzorPlugin> plugin;
        EXPECT_HRESULT_SUCCEEDED(control->QueryInterface(IID_PPV_ARGS(&plugin)));
        return static_cast<CzorPlugin*>(plugin.Get());
    }
};

// ------------------------------------------------------------ interfaces

using ControlInterfaces = ControlFixture;

TEST_F(ControlInterfaces, EveryInterfaceIsTheOneObject) {
    const ComPtr<IUnknown> control = MakeControl();
    for (const IID* iid : kControlInterfaces) {
        ComPtr<IUnknown> asked;
        // The pointer stored here is the one for the requested interface, merely typed as
        // IUnknown, so each pass really starts from a different interface.
        ASSERT_HRESULT_SUCCEEDED(control->QueryInterface(*iid, &asked));
        ComPtr<IUnknown> identity;
        // COM promises a stable address only for IUnknown. Other interface pointers of one object
        // may differ, so the comparison needs this second query.
        ASSERT_HRESULT_SUCCEEDED(asked.As(&identity));
        EXPECT_EQ(identity.Get(), control.Get());
    }
    for (const IID* iid : kForeignInterfaces) {
        ComPtr<IUnknown> asked;
        EXPECT_EQ(control->QueryInterface(*iid, &asked), E_NOINTERFACE);
        // The pointer was empty before the call, so this catches a refusal that still hands
        // something out.
        EXPECT_EQ(asked.Get(), nullptr);
    }
}

TEST_F(ControlInterfaces, BothSafetyOptionsForEveryInterfaceAndNoOther) {
    const ComPtr<IUnknown> control = MakeControl();
    ComPtr<IObjectSafety> safety;
    // The platform header declares no identifier type for this one.
    ASSERT_HRESULT_SUCCEEDED(
        control->QueryInterface(IID_IObjectSafety, reinterpret_cast<void**>(safety.GetAddressOf())));
    // Besides checking the answers, the loop switches both options on for each interface, and the
    // checks after it depend on that. The enabled value read here is deliberately not compared, as
    // nothing has been set yet.
    for (const IID* iid : kControlInterfaces) {
        DWORD supported = 0;
        DWORD enabled = 0;
        ASSERT_HRESULT_SUCCEEDED(safety->GetInterfaceSafetyOptions(*iid, &supported, &enabled));
        EXPECT_EQ(supported, kBothSafetyOptions);
        EXPECT_HRESULT_SUCCEEDED(safety->SetInterfaceSafetyOptions(*iid, kBothSafetyOptions, kBothSafetyOptions));
    }
    DWORD supported = 0;
    DWORD enabled = 0;
    ASSERT_HRESULT_SUCCEEDED(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled));
    // IDispatch is in the list, so the loop has already enabled both of its options.
    EXPECT_EQ(enabled, kBothSafetyOptions);
    // Turning one option off leaves the other.
    ASSERT_HRESULT_SUCCEEDED(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_DATA, 0));
    // The second argument of the preceding call selects the bits to change and the third gives
    // their values. With mask 2 and value 0, the enabled set goes from 3 to 1, which leaves the
    // caller option.
    ASSERT_HRESULT_SUCCEEDED(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled));
    EXPECT_EQ(enabled, static_cast<DWORD>(INTERFACESAFE_FOR_UNTRUSTED_CALLER));

    for (const IID* iid : kForeignInterfaces) {
        // A nonzero start shows that the refusing call itself clears both outputs.
        supported = enabled = 0xFF;
        EXPECT_EQ(safety->GetInterfaceSafetyOptions(*iid, &supported, &enabled), E_NOINTERFACE);
        EXPECT_EQ(supported, 0u);
        EXPECT_EQ(enabled, 0u);
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(*iid, kBothSafetyOptions, kBothSafetyOptions), E_NOINTERFACE);
    }
    // IDispatch is a known interface, but this option lies outside the supported mask. That gives
    // E_FAIL, as distinct from E_NOINTERFACE for an unknown interface.
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACE_USES_DISPEX, INTERFACE_USES_DISPEX), E_FAIL);
}

// A container can read the status directly or receive it in the quick activation answer, and both
// ways must give the same number. The quick way also has to set the client site, which is read
// back through IOleObject.
TEST_F(ControlInterfaces, MiscellaneousStatusThroughObjectAndQuickActivation) {
    const ComPtr<IUnknown> control = MakeControl();
    ComPtr<IOleObject> object;
    ASSERT_HRESULT_SUCCEEDED(control.As(&object));
    DWORD status = 0;
    ASSERT_HRESULT_SUCCEEDED(object->GetMiscStatus(DVASPECT_CONTENT, &status));
    EXPECT_EQ(status, 131473u);

    // The site gets no window, since this test never activates the control in place.
    const ComPtr<ControlTestSite> site = ControlTestSite::Make(nullptr, kPlace);
    ComPtr<IQuickActivate> quick;
    ASSERT_HRESULT_SUCCEEDED(control.As(&quick));
    QACONTAINER container{};
    // Both structures carry their own size, which the caller fills in before the call; the braces
    // zero all other fields.
    container.cbSize = sizeof container;
    container.pClientSite = site.Get();
    QACONTROL answer{};
    answer.cbSize = sizeof answer;
    ASSERT_HRESULT_SUCCEEDED(quick->QuickActivate(&container, &answer));
    EXPECT_EQ(answer.dwMiscStatus, 131473u);
    ComPtr<IOleClientSite> sited;
    ASSERT_HRESULT_SUCCEEDED(object->GetClientSite(&sited));
    EXPECT_EQ(sited.Get(), static_cast<IOleClientSite*>(site.Get()));
    // The test's extra reference must go before the count below. Once the control has also dropped
    // the site, only the local pointer is left, hence 1.
    sited.Reset();
    object->SetClientSite(nullptr);
    EXPECT_EQ(site->references(), 1u);
}

TEST_F(ControlInterfaces, PersistenceHasNoPropertiesOfItsOwn) {
    const ComPtr<IUnknown> control = MakeControl();
    ComPtr<IPersistStreamInit> stream;
    ASSERT_HRESULT_SUCCEEDED(control.As(&stream));
    CLSID classId{};
    ASSERT_HRESULT_SUCCEEDED(stream->GetClassID(&classId));
    EXPECT_TRUE(IsEqualCLSID(classId, CLSID_zorPlugin));
    EXPECT_HRESULT_SUCCEEDED(stream->InitNew());
    // S_FALSE is a success code, so a plain success check would also accept a dirty answer; the
    // exact value is compared.
    EXPECT_EQ(stream->IsDirty(), S_FALSE);
    ComPtr<IStream> saved;
    // TRUE ties the memory block to the stream, so releasing the stream frees it.
    ASSERT_HRESULT_SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &saved));
    EXPECT_HRESULT_SUCCEEDED(stream->Save(saved.Get(), TRUE));
    STATSTG info{};
    // Without this flag Stat would allocate a name string that the caller has to free.
    ASSERT_HRESULT_SUCCEEDED(saved->Stat(&info, STATFLAG_NONAME));
    EXPECT_EQ(info.cbSize.QuadPart, 0u);
    // The zero size above shows that Save wrote nothing, so Load has to succeed without finding
    // any data.
    EXPECT_HRESULT_SUCCEEDED(stream->Load(saved.Get()));
    ULARGE_INTEGER size{};
    ASSERT_HRESULT_SUCCEEDED(stream->GetSizeMax(&size));
    EXPECT_EQ(size.QuadPart, 0u);

    ComPtr<IPersistPropertyBag> bag;
    ASSERT_HRESULT_SUCCEEDED(control.As(&bag));
    EXPECT_HRESULT_SUCCEEDED(bag->InitNew());
    // A null bag is accepted in both directions because there is no property to read or write.
    EXPECT_HRESULT_SUCCEEDED(bag->Load(nullptr, nullptr));
    EXPECT_HRESULT_SUCCEEDED(bag->Save(nullptr, TRUE, TRUE));
}

TEST_F(ControlInterfaces, ClassInformationIsTheControlClassOfTheTypeLibrary) {
    const ComPtr<IUnknown> control = MakeControl();
    ComPtr<IProvideClassInfo2> classInfo;
    ASSERT_HRESULT_SUCCEEDED(control.As(&classInfo));
    ComPtr<ITypeInfo> info;
    ASSERT_HRESULT_SUCCEEDED(classInfo->GetClassInfo(&info));
    TYPEATTR* attributes = nullptr;
    ASSERT_HRESULT_SUCCEEDED(info->GetTypeAttr(&attributes));
    EXPECT_TRUE(IsEqualGUID(attributes->guid, CLSID_zorPlugin));
    EXPECT_EQ(attributes->typekind, TKIND_COCLASS);
    // The attributes belong to the type info and must go back to the same object, after their last
    // use.
    info->ReleaseTypeAttr(attributes);
    // Starts as a real identifier, so the GUID_NULL check proves that the failing call overwrote
    // it.
    GUID source = IID_IDispatch;
    EXPECT_EQ(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), E_FAIL);
    EXPECT_TRUE(IsEqualGUID(source, GUID_NULL));
}

// ------------------------------------------------------------ in-place activation

class InPlaceActivation : public ControlFixture {
protected:
    // One host window for the suite: destroying a visible top-level window
    // costs the platform seconds without a window manager.
    static void SetUpTestSuite() { host_ = std::make_unique<HostWindow>(); }
    // Destroys the shared window after the last test of the suite rather than at process exit.
    static void TearDownTestSuite() { host_.reset(); }

    // One activated control with the pointers the tests need. Both control and object hold
    // references to it, so a test of the final release must reset both. The window handle is not
    // owned and keeps its value after the window is gone, which lets tests look up the dead handle
    // in the registry.
    struct Sited {
        ComPtr<IUnknown> control;
        ComPtr<IOleObject> object;
        ComPtr<ControlTestSite> site;
        HWND window = nullptr;
    };

    // Brings a new control to the activated state. The site has to be set before the verb, because
    // activation without one fails, and the window exists only after the verb. Failures are
    // recorded without stopping, so a caller may receive a null window.
    Sited Activate(LONG verb = OLEIVERB_INPLACEACTIVATE) {
        Sited sited;
        sited.control = MakeControl();
        sited.site = ControlTestSite::Make(host_->get(), kPlace);
        EXPECT_HRESULT_SUCCEEDED(sited.control.As(&sited.object));
        EXPECT_HRESULT_SUCCEEDED(sited.object->SetClientSite(sited.site.Get()));
        EXPECT_HRESULT_SUCCEEDED(sited.object->DoVerb(verb, nullptr, sited.site.Get(), 0, host_->get(), &kPlace));
        ComPtr<IOleInPlaceObject> inPlace;
        EXPECT_HRESULT_SUCCEEDED(sited.control.As(&inPlace));
        EXPECT_HRESULT_SUCCEEDED(inPlace->GetWindow(&sited.window));
        return sited;
    }

    // GetWindowRect answers in screen coordinates, and MapWindowPoints converts the rectangle as
    // two corner points into the parent's client area. With the client origin at (100, 100), a
    // screen rectangle of 110, 120, 410, 240 becomes 10, 20, 310, 140, which is kPlace.
    static RECT PlaceInParent(HWND window) {
        RECT place;
        GetWindowRect(window, &place);
        MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&place), 2);
        return place;
    }

    static std::unique_ptr<HostWindow> host_;
};

// All tests here share this parent, so each must leave no registry entry for it: several of them
// expect the parent's lookup to be null once their own controls are released.
std::unique_ptr<HostWindow> InPlaceActivation::host_;

TEST_F(InPlaceActivation, EachActivatingVerbMakesAVisibleChildOfTheSiteWindow) {
    ASSERT_NE(host_->get(), nullptr);
    // Each pass builds its own control, so every verb is tried from the inactive state.
    for (const LONG verb : {OLEIVERB_INPLACEACTIVATE, OLEIVERB_UIACTIVATE, OLEIVERB_SHOW, OLEIVERB_PRIMARY}) {
        SCOPED_TRACE(verb);
        const Sited sited = Activate(verb);
        ASSERT_NE(sited.window, nullptr);
        EXPECT_EQ(GetParent(sited.window), host_->get());
        EXPECT_TRUE(IsWindowVisible(sited.window));
        const LONG style = GetWindowLongW(sited.window, GWL_STYLE);
        const LONG wanted = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
        // The window may carry further style bits, so only the wanted ones are compared.
        EXPECT_EQ(style & wanted, wanted);
        const RECT place = PlaceInParent(sited.window);
        EXPECT_TRUE(EqualRect(&kPlace, &place));
        EXPECT_EQ(sited.site->activations(), 1);
        EXPECT_EQ(WindowRegistry::ControlOfWindow(sited.window).get(), ObjectOf(sited.control.Get()));
        EXPECT_EQ(WindowRegistry::WindowOfParent(host_->get()), sited.window);
        // Closes and unsites the control before the next pass activates another one under the same
        // parent.
        sited.object->Close(OLECLOSE_NOSAVE);
        sited.object->SetClientSite(nullptr);
    }
}

TEST_F(InPlaceActivation, WithoutASiteNothingIsActivated) {
    const ComPtr<IUnknown> control = MakeControl();
    ComPtr<IOleObject> object;
    ASSERT_HRESULT_SUCCEEDED(control.As(&object));
    // A parent window and a rectangle are supplied, so the missing site is what makes the verb
    // fail.
    EXPECT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, host_->get(), &kPlace), E_UNEXPECTED);
    ComPtr<IOleInPlaceObject> inPlace;
    ASSERT_HRESULT_SUCCEEDED(control.As(&inPlace));
    // A non-null start shows that GetWindow clears its output when it fails.
    HWND window = HWND(1);
    EXPECT_EQ(inPlace->GetWindow(&window), E_FAIL);
    EXPECT_EQ(window, nullptr);
}

TEST_F(InPlaceActivation, ObjectRectsMoveTheWindowAndANewExtentAsksTheSite) {
    const Sited sited = Activate();
    ComPtr<IOleInPlaceObject> inPlace;
    ASSERT_HRESULT_SUCCEEDED(sited.control.As(&inPlace));
    const RECT moved{40, 50, 240, 150};
    // The second rectangle is the clip; passing the same one leaves the whole control visible.
    ASSERT_HRESULT_SUCCEEDED(inPlace->SetObjectRects(&moved, &moved));
    const RECT place = PlaceInParent(sited.window);
    EXPECT_TRUE(EqualRect(&moved, &place));

    // Extents are in hundredths of a millimetre, 2540 to the inch, so the expected pixel size
    // depends on the screen's resolution.
    HDC screen = GetDC(nullptr);
    const int perInchX = GetDeviceCaps(screen, LOGPIXELSX);
    const int perInchY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    SIZEL extent{2540, 1270};  // one inch by half an inch
    ASSERT_HRESULT_SUCCEEDED(sited.object->SetExtent(DVASPECT_CONTENT, &extent));
    // Exactly one request: the new extent asked the site, while the SetObjectRects call before it
    // did not.
    ASSERT_EQ(sited.site->positionRequests().size(), 1u);
    // The corner set by SetObjectRects stays and only the size changes. At 96 pixels per inch the
    // request is 40, 50, 136, 98.
    const RECT wanted{40, 50, 40 + perInchX, 50 + perInchY / 2};
    EXPECT_TRUE(EqualRect(&wanted, &sited.site->positionRequests()[0]));
    SIZEL read{};
    ASSERT_HRESULT_SUCCEEDED(sited.object->GetExtent(DVASPECT_CONTENT, &read));
    // The extent comes back exactly as it was set, with no rounding through pixels.
    EXPECT_EQ(read.cx, 2540);
    EXPECT_EQ(read.cy, 1270);
    EXPECT_EQ(sited.object->SetExtent(DVASPECT_ICON, &extent), DV_E_DVASPECT);
    sited.object->Close(OLECLOSE_NOSAVE);
}

TEST_F(InPlaceActivation, CloseDestroysTheWindowAndReleaseLeavesTheRegistry) {
    Sited sited = Activate();
    ASSERT_TRUE(IsWindow(sited.window));
    ASSERT_HRESULT_SUCCEEDED(sited.object->Close(OLECLOSE_NOSAVE));
    // The handle is dead from here on, but its value still serves as the lookup key below.
    EXPECT_FALSE(IsWindow(sited.window));
    EXPECT_EQ(sited.site->deactivations(), 1);
    ASSERT_HRESULT_SUCCEEDED(sited.object->SetClientSite(nullptr));
    // Both references have to go for the final release to run; the registry is checked only after
    // that.
    sited.object.Reset();
    sited.control.Reset();
    EXPECT_EQ(WindowRegistry::ControlOfWindow(sited.window).get(), nullptr);
    EXPECT_EQ(WindowRegistry::WindowOfParent(host_->get()), nullptr);
    EXPECT_EQ(sited.site->references(), 1u);
}

// The container neither closes the control nor takes its site away, so the final release alone
// must destroy the window, remove both registry entries and release the site.
TEST_F(InPlaceActivation, ReleaseWithoutCloseDestroysTheWindowAndLetsGoOfTheSite) {
    Sited sited = Activate();
    sited.object.Reset();
    sited.control.Reset();
    EXPECT_FALSE(IsWindow(sited.window));
    EXPECT_EQ(WindowRegistry::ControlOfWindow(sited.window).get(), nullptr);
    EXPECT_EQ(WindowRegistry::WindowOfParent(host_->get()), nullptr);
    EXPECT_EQ(sited.site->references(), 1u);
}

TEST_F(InPlaceActivation, ActivatedAgainTheNewWindowReplacesTheOld) {
    Sited sited = Activate();
    ComPtr<IOleInPlaceObject> inPlace;
    ASSERT_HRESULT_SUCCEEDED(sited.control.As(&inPlace));
    ASSERT_HRESULT_SUCCEEDED(inPlace->InPlaceDeactivate());
    EXPECT_FALSE(IsWindow(sited.window));
    // The site given in Activate is still in place, so no second SetClientSite call comes first.
    ASSERT_HRESULT_SUCCEEDED(
        sited.object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, sited.site.Get(), 0, host_->get(), &kPlace));
    HWND second = nullptr;
    ASSERT_HRESULT_SUCCEEDED(inPlace->GetWindow(&second));
    EXPECT_EQ(WindowRegistry::ControlOfWindow(second).get(), ObjectOf(sited.control.Get()));
    EXPECT_EQ(WindowRegistry::WindowOfParent(host_->get()), second);
    // Windows may hand the old handle value to the new window. In that case the lookup rightly
    // finds the control, so the old handle is checked only when the two differ.
    if (second != sited.window) {
        EXPECT_EQ(WindowRegistry::ControlOfWindow(sited.window).get(), nullptr);
    }
    sited.object->Close(OLECLOSE_NOSAVE);
}

TEST_F(InPlaceActivation, TwoControlsInOneWindowEachLeaveOnlyTheirOwnEntries) {
    Sited first = Activate();
    Sited second = Activate();
    ASSERT_NE(first.window, second.window);
    EXPECT_EQ(WindowRegistry::ControlOfWindow(first.window).get(), ObjectOf(first.control.Get()));
    EXPECT_EQ(WindowRegistry::ControlOfWindow(second.window).get(), ObjectOf(second.control.Get()));
    // The parent names the control made last.
    EXPECT_EQ(WindowRegistry::WindowOfParent(host_->get()), second.window);

    // The parent's entry names the second control by now. Releasing the first must remove its own
    // window's entry and leave the parent's alone, since clearing by parent would lose the second
    // control.
    first.object.Reset();
    first.control.Reset();
    EXPECT_EQ(WindowRegistry::ControlOfWindow(first.window).get(), nullptr);
    EXPECT_EQ(WindowRegistry::ControlOfWindow(second.window).get(), ObjectOf(second.control.Get()));
    EXPECT_EQ(WindowRegistry::WindowOfParent(host_->get()), second.window);

    second.object.Reset();
    second.control.Reset();
    EXPECT_EQ(WindowRegistry::ControlOfWindow(second.window).get(), nullptr);
    // With its last named control gone, the parent must have no entry left.
    EXPECT_EQ(WindowRegistry::WindowOfParent(host_->get()), nullptr);
}

TEST_F(InPlaceActivation, TheViewDrawsIntoAGivenContextOnly) {
    const Sited sited = Activate();
    ComPtr<IViewObject2> view;
    ASSERT_HRESULT_SUCCEEDED(sited.control.As(&view));
    HDC context = GetDC(sited.window);
    // The size of kPlace with its origin moved to zero, in the coordinates of the control's own
    // window.
    const RECTL bounds{0, 0, 300, 120};
    EXPECT_HRESULT_SUCCEEDED(
        view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, context, &bounds, nullptr, nullptr, 0));
    ReleaseDC(sited.window, context);
    // Same arguments as the successful call except for the null context, so that alone causes the
    // refusal.
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, &bounds, nullptr, nullptr, 0),
              E_INVALIDARG);
    SIZEL extent{};
    ASSERT_HRESULT_SUCCEEDED(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &extent));
    // No extent was set in this test, so only a positive width is expected, not a fixed number.
    EXPECT_GT(extent.cx, 0);
    sited.object->Close(OLECLOSE_NOSAVE);
}

// A control whose drawing handler fails.
class FailingDrawControl : public OrvexWebAPI::ControlBase {
public:
    FailingDrawControl() : ControlBase(CLSID_zorPlugin, 0) {}
    // IUnknown goes through one fixed base, because the object has several interface bases and
    // every query for IUnknown must return the same address. All other identifiers go to the base
    // class lookup.
    IUnknown* InterfaceFor(REFIID riid) override {
        return riid == IID_IUnknown ? static_cast<IOleObject*>(this) : ControlInterfaceFor(riid);
    }
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}

protected:
    // A C++ exception must not cross a COM method boundary, so Draw has to catch this and turn it
    // into a result code.
    void OnDraw(HDC, const RECT&) override { throw std::runtime_error("drawing failed"); }
};

TEST_F(InPlaceActivation, AFailingDrawingHandlerIsAFailedDraw) {
    ComPtr<IViewObject2> view;
    // The control gets neither site nor activation; Draw still reaches the handler.
    ASSERT_HRESULT_SUCCEEDED(OrvexWebAPI::ComObject<FailingDrawControl>::CreateInstance(
        IID_IViewObject2, reinterpret_cast<void**>(view.GetAddressOf())));
    // A valid context rules out the E_INVALIDARG answer for a null one, so the E_UNEXPECTED below
    // comes from the thrown exception.
    HDC context = GetDC(host_->get());
    const RECTL bounds{0, 0, 300, 120};
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, context, &bounds, nullptr, nullptr, 0),
              E_UNEXPECTED);
    ReleaseDC(host_->get(), context);
}

// ------------------------------------------------------------ script objects

// A script function in a callback slot may lead back to the control (the
// control itself, a closure over it): the control lets go of its slots when
// the container closes it or takes its site away, not only at its final
// release, which such a cycle would never reach.
struct LetGoCase {
    const char* what;
    // Lambdas without captures convert to this plain function pointer. Each takes all three
    // arguments and uses just the one or two its step needs.
    void (*letGo)(IOleObject* object, IOleInPlaceObject* inPlace, IOleClientSite* site);
    // Whether the callbacks must be gone after the step; false means they must still be held.
    bool releasesSlots;
};
// The last two rows guard against letting go too early: a control that is given a site again or
// merely deactivated can go on being used, so its callbacks must survive.
const LetGoCase kLetGoCases[] = {
    {"Close", [](IOleObject* object, IOleInPlaceObject*, IOleClientSite*) { object->Close(OLECLOSE_NOSAVE); }, true},
    {"SetClientSite(NULL)",
     [](IOleObject* object, IOleInPlaceObject*, IOleClientSite*) { object->SetClientSite(nullptr); }, true},
    {"SetClientSite of a site",
     [](IOleObject* object, IOleInPlaceObject*, IOleClientSite* site) { object->SetClientSite(site); }, false},
    {"InPlaceDeactivate",
     [](IOleObject*, IOleInPlaceObject* inPlace, IOleClientSite*) { inPlace->InPlaceDeactivate(); }, false},
};

using CallbackSetter = HRESULT (STDMETHODCALLTYPE IzorPlugin::*)(VARIANT*, VARIANT_BOOL*);
// Setter i is paired with fake function i. The array of functions takes its size from this table,
// so a new setter needs only an entry here.
const CallbackSetter kCallbackSetters[] = {&IzorPlugin::setMouseUpCallback, &IzorPlugin::setMouseDownCallback,
                                           &IzorPlugin::setDisplayEventsCallback};

TEST_F(InPlaceActivation, ClosingOrUnsitingLetsGoOfTheCallbackSlots) {
    for (const LetGoCase& c : kLetGoCases) {
        SCOPED_TRACE(c.what);
        // Declared first: the control's final release still reaches them.
        ZorTest::FakeFunction functions[ARRAYSIZE(kCallbackSetters)];
        Sited sited = Activate();
        ComPtr<IzorPlugin> plugin;
        ASSERT_HRESULT_SUCCEEDED(sited.control.As(&plugin));
        ComPtr<IOleInPlaceObject> inPlace;
        ASSERT_HRESULT_SUCCEEDED(sited.control.As(&inPlace));
        for (size_t i = 0; i < ARRAYSIZE(kCallbackSetters); ++i) {
            VARIANT function;
            // The variant borrows the function without adding a reference, so it is not cleared
            // afterwards.
            function.vt = VT_DISPATCH;
            function.pdispVal = &functions[i];
            VARIANT_BOOL filled = VARIANT_FALSE;
            // The member pointer is applied to the raw interface pointer, since ComPtr has no such
            // operator.
            ASSERT_HRESULT_SUCCEEDED((plugin.Get()->*kCallbackSetters[i])(&function, &filled));
            ASSERT_EQ(filled, VARIANT_TRUE);
            // A function nobody holds counts 1, so a higher count proves that the slot took a
            // reference. Without this check the release below could pass without anything having
            // been held.
            ASSERT_GT(functions[i].references(), 1);
        }
        // All interface pointers are still held here, so the control is alive and any release of
        // the slots comes from the step, not from the final release.
        c.letGo(sited.object.Get(), inPlace.Get(), sited.site.Get());
        // Compares two truth values: a releasing step must bring the count back to 1, and any
        // other step must leave it different from 1.
        for (const ZorTest::FakeFunction& function : functions)
            EXPECT_EQ(function.references() == 1, c.releasesSlots) << function.references();
        // Ends every case the same way, including those whose step kept the callbacks.
        sited.object->Close(OLECLOSE_NOSAVE);
        sited.object->SetClientSite(nullptr);
    }
}

// ------------------------------------------------------------ aggregation

using Aggregation = ControlFixture;

// During aggregated creation the outer must receive the inner's own IUnknown, the one pointer that
// controls the inner's lifetime. A request for any other interface is refused, and the refusal
// must leave no trace in the module count or on the outer.
TEST_F(Aggregation, TheOuterMayOnlyAskForTheInnerUnknown) {
    OuterObject outer;
    const LONG locks = ModuleLockCount();
    for (const IID* iid : {&IID_IDispatch, &IID_IzorPlugin, &IID_IOleObject}) {
        // A non-null start shows that the refused creation clears the output.
        void* asked = reinterpret_cast<void*>(1);
        EXPECT_EQ(CzorPlugin::CreateInstance(&outer, *iid, &asked), CLASS_E_NOAGGREGATION);
        EXPECT_EQ(asked, nullptr);
    }
    EXPECT_EQ(ModuleLockCount(), locks);
    EXPECT_EQ(outer.references, 1u);
}

TEST_F(Aggregation, InterfacesOfTheInnerAnswerForTheOuter) {
    OuterObject outer;
    const LONG locks = ModuleLockCount();
    ASSERT_HRESULT_SUCCEEDED(CzorPlugin::CreateInstance(&outer, IID_PPV_ARGS(&outer.inner)));
    EXPECT_EQ(ModuleLockCount(), locks + 1);
    // The outer owns the inner, so a counted reference back would form a cycle; the count
    // therefore stays at 1.
    EXPECT_EQ(outer.references, 1u);

    ComPtr<IOleObject> object;
    ASSERT_HRESULT_SUCCEEDED(outer.QueryInterface(IID_PPV_ARGS(&object)));
    // The inner's interfaces count on the outer and know it as their identity.
    EXPECT_EQ(outer.references, 2u);
    ComPtr<IUnknown> identity;
    ASSERT_HRESULT_SUCCEEDED(object.As(&identity));
    // A query made through an inner interface has to end at the outer, so a client sees one object
    // only.
    EXPECT_EQ(identity.Get(), static_cast<IUnknown*>(&outer));
    // Each temporary pointer counts on the outer, so all must be gone before the count is expected
    // to be 1 again.
    identity.Reset();
    ComPtr<IzorPlugin> plugin;
    ASSERT_HRESULT_SUCCEEDED(object.As(&plugin));
    BSTR version = nullptr;
    ASSERT_HRESULT_SUCCEEDED(plugin->getVersion(&version));
    EXPECT_STREQ(version, L"5.0.5");
    // The string returned by the call belongs to the caller, who frees it.
    SysFreeString(version);
    plugin.Reset();

    // The inner IUnknown is the control's own and refuses what it lacks.
    ComPtr<IUnknown> innerIdentity;
    ASSERT_HRESULT_SUCCEEDED(outer.inner->QueryInterface(IID_PPV_ARGS(&innerIdentity)));
    EXPECT_EQ(innerIdentity.Get(), outer.inner.Get());
    innerIdentity.Reset();
    ComPtr<IClassFactory> foreign;
    EXPECT_EQ(outer.inner->QueryInterface(IID_PPV_ARGS(&foreign)), E_NOINTERFACE);

    // This pointer must go before the inner does. Its references count on the outer, so it would
    // not keep the inner alive and would be left dangling.
    object.Reset();
    EXPECT_EQ(outer.references, 1u);
    // The outer's pointer is the last reference to the inner, so this destroys the control and
    // gives back its module lock.
    outer.inner.Reset();
    EXPECT_EQ(ModuleLockCount(), locks);
}

TEST_F(Aggregation, APlainControlLocksTheModuleForItsLifetime) {
    // Counts are compared with this starting value, not with zero, so locks held elsewhere in the
    // process do not matter.
    const LONG locks = ModuleLockCount();
    ComPtr<IUnknown> control = MakeControl();
    // The lock keeps the module from being unloaded while an object still runs its code, so it has
    // to last exactly as long as the control.
    EXPECT_EQ(ModuleLockCount(), locks + 1);
    control.Reset();
    EXPECT_EQ(ModuleLockCount(), locks);
}

}  // namespace
