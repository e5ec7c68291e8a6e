/*
 * Takes a display test from a loaded simulator to a sited control and back again. The environment
 * starts OLE, points the install folder setting at the simulator, loads its DLL and resolves the
 * read and reset exports before a test opens a control. Opening sites and activates the control,
 * then initialises the display and establishes a session; closing undoes this in reverse order.
 * The VARIANT result of such a call is reduced to an Answer, so that tests compare plain codes.
 * Teardown expects the display init count to be back at zero, so a test closes what it opened
 * before it ends.
 */
#include "DisplayTestSupport.h"

#include <utility>

#include "control/DisplayInitCounter.h"
#include "control/zorPlugin.h"
#include "framework/ExportedFunction.h"
#include "support/DispatchProperty.h"

using Microsoft::WRL::ComPtr;
using OrvexWebAPI::UniqueBstr;
using OrvexWebAPI::UniqueVariant;

namespace DisplayTesting {

LONG IntProperty(const VARIANT& result, const wchar_t* name) {
    if (result.vt != VT_DISPATCH) return -1;
    UniqueVariant value;
    // No conversion is tried: a property held as VT_I2 or VT_BSTR gives -1 just as a failed read
    // does, and a real value of -1 looks the same.
    if (FAILED(ZorTest::ReadProperty(result.pdispVal, name, value)) || value->vt != VT_I4) return -1;
    return value->lVal;
}

std::wstring TextProperty(const VARIANT& result, const wchar_t* name) {
    if (result.vt != VT_DISPATCH) return L"<no object>";
    UniqueVariant value;
    if (FAILED(ZorTest::ReadProperty(result.pdispVal, name, value))) return L"<none>";
    return ZorTest::TextOf(*value.get());
}

Answer AnswerOf(const VARIANT& result) {
    Answer answer;
    answer.isNull = result.vt != VT_DISPATCH;
    answer.pluginRetCode = IntProperty(result, L"pluginRetCode");
    answer.fnRetCode = IntProperty(result, L"fnRetCode");
    return answer;
}

DisplayControl::DisplayControl(HWND host, const RECT& place, ComPtr<IMoniker> moniker) : host_(host), place_(place) {
    EXPECT_HRESULT_SUCCEEDED(OrvexWebAPI::CzorPlugin::CreateInstance(
        nullptr, IID_IzorPlugin, reinterpret_cast<void**>(control_.GetAddressOf())));
    EXPECT_HRESULT_SUCCEEDED(control_.As(&object_));
    site_ = ZorTest::ControlTestSite::Make(host_, place_, std::move(moniker));
    EXPECT_HRESULT_SUCCEEDED(object_->SetClientSite(site_.Get()));
}

DisplayControl::~DisplayControl() { Release(); }

void DisplayControl::Activate() {
    EXPECT_HRESULT_SUCCEEDED(object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.Get(), 0, host_, &place_));
}

void DisplayControl::Deactivate() {
    ComPtr<IOleInPlaceObject> inPlace;
    ASSERT_HRESULT_SUCCEEDED(object_.As(&inPlace));
    EXPECT_HRESULT_SUCCEEDED(inPlace->InPlaceDeactivate());
}

HWND DisplayControl::Window() const {
    ComPtr<IOleInPlaceObject> inPlace;
    HWND window = nullptr;
    if (SUCCEEDED(object_.As(&inPlace))) inPlace->GetWindow(&window);
    return window;
}

// Does nothing once object_ is null, so the destructor may follow an explicit Release. Close and
// the clearing of the site need object_, so the pointers are reset after them.
void DisplayControl::Release() {
    if (!object_) return;
    object_->Close(OLECLOSE_NOSAVE);
    object_->SetClientSite(nullptr);
    object_.Reset();
    control_.Reset();
}

namespace {

template <class Call>
Answer Ask(Call&& call) {
    UniqueVariant result;
    // A failed call is recorded but still turned into an Answer; if the result stays empty, that
    // is isNull with both codes -1.
    EXPECT_HRESULT_SUCCEEDED(call(result.get()));
    return AnswerOf(*result.get());
}

}  // namespace

Answer DisplayControl::Init() {
    UniqueBstr applet(SysAllocString(L"F04F525645584F415448000000000001"));
    return Ask([&](VARIANT* out) { return control_->mekInit(1, applet.get(), out); });
}

Answer DisplayControl::EstablishSession() {
    return Ask([&](VARIANT* out) { return control_->mekEstablishSession(out); });
}

Answer DisplayControl::CloseSession() {
    return Ask([&](VARIANT* out) { return control_->mekCloseSession(out); });
}

Answer DisplayControl::DeInit() {
    return Ask([&](VARIANT* out) { return control_->mekDeInit(out); });
}

Answer DisplayControl::CreatePad(const wchar_t* logoSize, const wchar_t* logo) {
    UniqueBstr position(SysAllocString(L"{10,10}")), size(SysAllocString(L"{200,180}")),
        buttons(SysAllocString(L"{40,30}")), logoSizeText(SysAllocString(logoSize)), logoText(SysAllocString(logo));
    return Ask([&](VARIANT* out) {
        // Colours are passed as 0xRRGGBB, while a COLORREF keeps red in the low byte: 0x203040
        // here is RGB(0x20, 0x30, 0x40) in the header, whose value is 0x403020.
        return control_->mekCreateStdImage(1, 77, position.get(), size.get(), 0x203040, buttons.get(), 0x1080F0, 0,
                                           0xFFEE00, 0, logoSizeText.get(), logoText.get(), 0, nullptr, out);
    });
}

void DisplayEnvironment::SetUp() {
    ASSERT_HRESULT_SUCCEEDED(OleInitialize(nullptr));
    const std::wstring folder = SimulatorFolder("full");
    installFolder_.SetText(folder);
    simulator_.reset(LoadLibraryW((folder + L"\\zorMek.dll").c_str()));
    ASSERT_TRUE(simulator_);
    readView_ = OrvexWebAPI::ExportedFunction<ZorSimDisplayReadFn>(simulator_.get(), "ZorSimDisplayRead");
    reset_ = OrvexWebAPI::ExportedFunction<ZorSimDisplayResetFn>(simulator_.get(), "ZorSimDisplayReset");
    ASSERT_NE(readView_, nullptr);
    ASSERT_NE(reset_, nullptr);
    // Runs after both exports are known to exist, so that each test starts from a reset device
    // whatever the one before it left.
    reset_();
    ASSERT_NE(host_.get(), nullptr);
}

void DisplayEnvironment::TearDown() {
    EXPECT_EQ(OrvexWebAPI::DisplayInitCount(), 0);
    simulator_.reset();
    OleUninitialize();
}

ZorSimDisplayView DisplayEnvironment::Device() const {
    ZorSimDisplayView view{};
    if (readView_ != nullptr) readView_(&view);
    return view;
}

void DisplayEnvironment::OpenControl(const RECT& place, ComPtr<IMoniker> moniker) {
    // The new control is built before an earlier one in control_ is destroyed. A failed ASSERT_
    // below returns from this method alone, so the calling test goes on unless it checks for a
    // fatal failure.
    control_ = std::make_unique<DisplayControl>(host_.get(), place, std::move(moniker));
    control_->Activate();
    ASSERT_EQ(control_->Init().fnRetCode, 0);
    ASSERT_EQ(control_->EstablishSession().fnRetCode, 0);
}

void DisplayEnvironment::CloseControl() {
    if (!control_) return;
    control_->CloseSession();
    control_->DeInit();
    control_.reset();
}

// The marker itself is kept, and so are later repeats of it: {"a", "m", "b", "m"} with marker "m"
// gives {"m", "b", "m"}. Without a match the result is empty.
std::vector<std::string> TextsFrom(const std::vector<std::string>& texts, const std::string& marker) {
    std::vector<std::string> seen;
    bool started = false;
    for (const std::string& text : texts) {
        started = started || text == marker;
        if (started) seen.push_back(text);
    }
    return seen;
}

}  // namespace DisplayTesting
