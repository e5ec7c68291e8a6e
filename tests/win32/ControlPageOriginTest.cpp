// The origin name of the page hosting a control: from the container's
// moniker through the control's client site, with the failures a page meets.
#include <windows.h>
#include <urlmon.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "control/PageOrigin.h"
#include "control/zorPlugin.h"
#include "support/Apartment.h"
#include "support/ControlTestSite.h"

using Microsoft::WRL::ComPtr;
using OrvexWebAPI::CzorPlugin;
using OrvexWebAPI::GetRequestingUrl;
using ZorTest::ControlTestSite;

namespace {

constexpr RECT kPlace{0, 0, 100, 100};

class PageOrigin : public ZorTest::OleApartment {
protected:
    // The site as the control keeps it after the container has sited it.
    static ComPtr<IOleClientSite> SiteKeptByControl(IOleObject* control, IOleClientSite* site) {
        EXPECT_HRESULT_SUCCEEDED(control->SetClientSite(site));
        ComPtr<IOleClientSite> kept;
        EXPECT_HRESULT_SUCCEEDED(control->GetClientSite(&kept));
        return kept;
    }

    static std::string FailureOf(IOleClientSite* site) {
        try {
            GetRequestingUrl(site);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "no failure";
    }

    ComPtr<IOleObject> control_ = [] {
        ComPtr<IOleObject> object;
        EXPECT_HRESULT_SUCCEEDED(
            CzorPlugin::CreateInstance(nullptr, IID_IOleObject, reinterpret_cast<void**>(object.GetAddressOf())));
        return object;
    }();
};

TEST_F(PageOrigin, AnUnsitedControlFailsToConnect) {
    const ComPtr<IOleClientSite> kept = SiteKeptByControl(control_.Get(), nullptr);
    EXPECT_EQ(kept.Get(), nullptr);
    EXPECT_EQ(FailureOf(kept.Get()), "Failed to connect");
}

TEST_F(PageOrigin, ASiteWithoutContainerMonikerFails) {
    const ComPtr<ControlTestSite> site = ControlTestSite::Make(nullptr, kPlace);
    const ComPtr<IOleClientSite> kept = SiteKeptByControl(control_.Get(), site.Get());
    EXPECT_EQ(FailureOf(kept.Get()), "Failed to get moniker for base URL");
    EXPECT_EQ(site->monikerAssign(), static_cast<DWORD>(OLEGETMONIKER_TEMPFORUSER));
    EXPECT_EQ(site->monikerWhich(), static_cast<DWORD>(OLEWHICHMK_CONTAINER));
}

// The platform's URL moniker canonicalises the address before it is
// normalised: scheme and host in lower case, no default port, no user part.
// A host letter outside the code page stays apart from its look-alike.
// (A file address it turns into a drive path; its rule is NormaliseUrl's.)
TEST_F(PageOrigin, ThePageAddressBecomesItsOriginName) {
    const struct {
        const wchar_t* page;
        const char* origin;
    } cases[] = {
        {L"https://bank.example/login?x=1", "https_bank.example"},
        {L"http://user:pw@Example.COM:8080/a/b?c", "http_example.com_8080"},
        {L"HTTPS://Bank.Example:443/", "https_bank.example"},
        {L"http://bank.example", "http_bank.example"},
        {L"https://b\u0101nk.example/", "https_b?nk.example"},
        {L"https://\uFF42\uFF41\uFF4E\uFF4B.example/", "https_????.example"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page);
        ComPtr<IMoniker> moniker;
        ASSERT_HRESULT_SUCCEEDED(CreateURLMoniker(nullptr, c.page, &moniker));
        const ComPtr<ControlTestSite> site = ControlTestSite::Make(nullptr, kPlace, moniker);
        const ComPtr<IOleClientSite> kept = SiteKeptByControl(control_.Get(), site.Get());
        EXPECT_EQ(GetRequestingUrl(kept.Get()), c.origin);
        control_->SetClientSite(nullptr);
    }
}

}  // namespace
