// Applet installation against the simulated agent. The simulator's journal
// shows what the agent received: the package path, and the size and SHA-256
// of the bytes it read from it while the call ran. The program's storage is a
// scratch profile of its own, so the applet folder holds only what these
// tests leave there.
#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AgentTestSupport.h"
#include "LiveBytes.h"
#include "Sha256.h"
#include "SimulatorInterface.h"
#include "SimulatorSettings.h"
#include "UniqueCFile.h"
#include "agent/AppletPackages.h"
#include "agent/CZORPluginTAV.h"
#include "control/zorPlugin.h"
#include "framework/ExportedFunction.h"
#include "framework/Owners.h"
#include "script/Base64.h"
#include "support/ChildMode.h"
#include "support/DispatchProperty.h"
#include "support/ScratchAppData.h"

namespace {

using namespace AgentTesting;
using Microsoft::WRL::ComPtr;
using OrvexWebAPI::CzorPlugin;
using OrvexWebAPI::CZORPluginTAV;
using OrvexWebAPI::JSObject;
using OrvexWebAPI::kOathAppletId;
using OrvexWebAPI::UniqueBstr;
using OrvexWebAPI::UniqueVariant;

// Before anything derives the base folder.
const std::string& g_base = ZorTest::ScratchBasePath();

constexpr TavStatus kNotInitialised = ZorSim::kStatusNotInitialised;
constexpr TavStatus kUnreadable = ZorSim::kStatusPackageUnreadable;
// The longest package text that is accepted, in characters; the first test tries this length and
// one more.
constexpr size_t kMaxPackageText = 1000000;

// Turns each char into one wide unit without any conversion, so it suits ASCII only, such as
// base64 text and the paths used here.
std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::string AppletFolder() { return g_base + "ZOR_applets"; }

// What is in the applet folder; nothing when it does not exist.
std::vector<std::string> AppletFolderEntries() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    OrvexWebAPI::UniqueFindHandle search(FindFirstFileA((AppletFolder() + "\\*").c_str(), &entry));
    // An ordinary file in the folder's place gives an empty list as well.
    if (!search) return names;
    // FindFirstFile has already delivered the first entry, so it is handled before the next one is
    // asked for.
    do {
        const std::string name = entry.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search.get(), &entry));
    return names;
}

// True for a folder as well as for a file.
bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The file's bytes; none when it cannot be opened.
std::optional<std::vector<uint8_t>> ReadBytes(const std::wstring& path) {
    const UniqueCFile file(_wfopen(path.c_str(), L"rb"));
    if (!file) return std::nullopt;
    std::vector<uint8_t> bytes;
    char chunk[4096];
    size_t read = 0;
    while ((read = std::fread(chunk, 1, sizeof(chunk), file.get())) > 0) bytes.insert(bytes.end(), chunk, chunk + read);
    // A read error ends the loop just as the end of the file does, so the result is what could be
    // read up to there.
    return bytes;
}

// count bytes of a repeated pattern, and its base64 text as script sends it.
struct Package {
    // An empty pattern is allowed with a count of 0 only: the loop then does not run and nothing
    // is taken modulo zero.
    Package(const std::string& pattern, size_t count) {
        for (size_t i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(pattern[i % pattern.size()]));
        text = OrvexWebAPI::EncodeBase64(bytes.data(), bytes.size());
        // Digest of the decoded bytes, not of the text, since the bytes are what the agent reads
        // from the file.
        sha256 = Sha256Hex(bytes.data(), bytes.size());
    }
    std::vector<uint8_t> bytes;
    std::string text;
    std::string sha256;
};

// base64 text of exactly `length` characters without line feeds: "QUJD" ("ABC") repeated.
std::string UnbrokenBase64(size_t length) {
    std::string text;
    while (text.size() < length) text += "QUJD";
    // Cuts the last group where needed: 1,000,000 characters are 250,000 whole groups and decode
    // to 750,000 bytes, while 1,000,001 end in a lone character.
    text.resize(length);
    return text;
}

// One line of the simulator's journal: the export, then its inputs and
// outputs by key. A quoted text is unescaped; null has no value.
struct JournalCall {
    std::string name;
    // A key with an empty optional was recorded as null; a key that is not there was not recorded
    // at all.
    std::map<std::string, std::optional<std::string>> values;
    // Stays -1 when the line holds no "->" part.
    TavStatus status = -1;

    std::string Text(const char* key) const {
        const auto found = values.find(key);
        return found != values.end() && found->second ? *found->second : "<none>";
    }
    bool IsNull(const char* key) const {
        const auto found = values.find(key);
        return found != values.end() && !found->second;
    }
};

// Expects `at` on the opening quote and leaves it behind the closing one, where ParseJournalLine
// goes on. An escape is either \x with two hex digits or a backslash before the character itself.
std::string Unquote(const std::string& line, size_t& at) {
    std::string text;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
        if (line[at] != '\\') {
            text += line[at];
        } else if (line[at + 1] == 'x') {
            text += static_cast<char>(std::strtoul(line.substr(at + 2, 2).c_str(), nullptr, 16));
            // Moves to the second hex digit; the loop's own step then passes it.
            at += 3;
        } else {
            text += line[++at];
        }
    }
    ++at;
    return text;
}

// Reads the name up to the first blank and then part by part, in whatever order the parts come. A
// line like `TAV_Install applet="A000" bytes=3 -> 0` gives the name, two values and the status 0.
JournalCall ParseJournalLine(const std::string& line) {
    JournalCall call;
    size_t at = line.find(' ');
    // Without a blank `at` is npos: the whole line is the name and the loop below does not start.
    call.name = line.substr(0, at);
    while (at < line.size()) {
        at = line.find_first_not_of(' ', at);
        if (at == std::string::npos) break;
        if (line.compare(at, 2, "->") == 0) {
            at += 2;
            const size_t start = line.find_first_not_of(' ', at);
            // When the status ends the line this is npos, which makes substr take the rest and
            // ends the loop.
            at = line.find(' ', start);
            call.status = std::atoi(line.substr(start, at - start).c_str());
            continue;
        }
        const size_t equals = line.find('=', at);
        const std::string key = line.substr(at, equals - at);
        at = equals + 1;
        // The quotes decide what null means: a quoted "null" is a text of four letters, and only
        // the bare word becomes an empty optional.
        if (line[at] == '"') {
            call.values[key] = Unquote(line, at);
        } else {
            const size_t end = std::min(line.find(' ', at), line.size());
            const std::string token = line.substr(at, end - at);
            call.values[key] = token == "null" ? std::nullopt : std::optional<std::string>(token);
            at = end;
        }
    }
    return call;
}

// Returns the calls whose line starts with the prefix, in journal order. "TAV_Install" therefore
// also finds TAV_InstallOTPS, and the tests check the exact name where it matters. A line counts
// once its line feed has been written.
std::vector<JournalCall> ReadJournal(const std::wstring& path, const std::string& prefix) {
    std::vector<JournalCall> calls;
    // No journal: no export was called.
    const std::vector<uint8_t> bytes = ReadBytes(path).value_or(std::vector<uint8_t>());
    std::string line;
    for (const uint8_t byte : bytes) {
        if (byte != '\n') {
            line += static_cast<char>(byte);
            continue;
        }
        if (line.compare(0, prefix.size(), prefix) == 0) calls.push_back(ParseJournalLine(line));
        line.clear();
    }
    return calls;
}

// One control made as the class object makes it, on the calling thread.
struct Control {
    // Checks with EXPECT because the ASSERT macros return from the function, which a constructor
    // does not permit.
    Control() {
        EXPECT_HRESULT_SUCCEEDED(
            CzorPlugin::CreateInstance(nullptr, IID_IzorPlugin, reinterpret_cast<void**>(plugin.GetAddressOf())));
    }
    IzorPlugin* operator->() const { return plugin.Get(); }
    ComPtr<IzorPlugin> plugin;
};

// "pluginRetCode" and "fnRetCode" of a result as script receives it.
struct Codes {
    // Both start at -1, which no table here expects, so a result that was not filled in fails the
    // comparison.
    LONG plugin = -1;
    LONG fn = -1;
    bool operator==(const Codes& other) const { return plugin == other.plugin && fn == other.fn; }
};

// Lets GoogleTest print the two codes in a failure message instead of their raw bytes.
std::ostream& operator<<(std::ostream& out, const Codes& codes) {
    return out << "{" << codes.plugin << ", " << codes.fn << "}";
}

// Answers -1 when the result is no object, lacks the property or holds it as another type than
// VT_I4, so the type that script sees is checked along with the value.
LONG IntProperty(const VARIANT& result, const wchar_t* name) {
    if (result.vt != VT_DISPATCH || result.pdispVal == nullptr) return -1;
    UniqueVariant value;
    if (FAILED(ZorTest::ReadProperty(result.pdispVal, name, value)) || value->vt != VT_I4) return -1;
    return value->lVal;
}

Codes CodesOf(const VARIANT& result) {
    return {IntProperty(result, L"pluginRetCode"), IntProperty(result, L"fnRetCode")};
}

Codes CodesOf(JSObject& result) { return {IntOf(result, "pluginRetCode"), IntOf(result, "fnRetCode")}; }

// Installs the way script does, through the control's COM interface. A null appName is passed as a
// null BSTR and stays distinct from an empty one.
Codes ControlInstall(const Control& control, const wchar_t* appName, const std::string& package) {
    const UniqueBstr name(appName ? SysAllocString(appName) : nullptr);
    // The widened copy is a temporary that lasts until the end of this statement, by which time
    // the BSTR has its own characters.
    const UniqueBstr text(SysAllocStringLen(Widen(package).c_str(), static_cast<UINT>(package.size())));
    UniqueVariant result;
    EXPECT_HRESULT_SUCCEEDED(control->tavInstall(name.get(), text.get(), result.get()));
    return CodesOf(*result.get());
}

Codes ControlUninstall(const Control& control, const wchar_t* appName) {
    const UniqueBstr name(appName ? SysAllocString(appName) : nullptr);
    UniqueVariant result;
    EXPECT_HRESULT_SUCCEEDED(control->tavUninstall(name.get(), result.get()));
    return CodesOf(*result.get());
}

// Calls the adapter directly, past the control, so that a test can choose when the library is
// loaded and pass a null identifier.
Codes AdapterInstall(const CZORPluginTAV& agent, const char* appletId, const std::string& text) {
    JSObject result;
    agent.Install(appletId, text, result);
    return CodesOf(result);
}

// Every test starts with the agent's journal and the applet folder empty.
class AgentAppletTest : public AgentEnvironment {
protected:
    void SetUp() override {
        AgentEnvironment::SetUp();
        journal_ = Widen(ZorTest::ScratchRoot()) + L"\\journal.txt";
        // Removes the journal of an earlier test, whose calls would otherwise be counted again.
        DeleteFileW(journal_.c_str());
        simulator_.SetText(ZorSim::kJournal, journal_);
        // RemoveDirectory takes only an empty folder, so its files go first. On a fresh profile
        // there is nothing to delete, and the failure of these calls does not matter.
        for (const std::string& name : AppletFolderEntries()) DeleteFileA((AppletFolder() + "\\" + name).c_str());
        RemoveDirectoryA(AppletFolder().c_str());
    }
    // Each test thus also checks that no package file was left behind, even if it does not look
    // for one itself.
    void TearDown() override { EXPECT_EQ(AppletFolderEntries(), std::vector<std::string>()); }

    std::vector<JournalCall> Installs() const { return ReadJournal(journal_, "TAV_Install"); }
    std::vector<JournalCall> Uninstalls() const { return ReadJournal(journal_, "TAV_Uninstall"); }
    void ClearJournal() const { DeleteFileW(journal_.c_str()); }

    // The agent initialised, since the simulated device refuses installs before.
    void Initialise(const CZORPluginTAV& agent) {
        JSObject init;
        agent.Init(init);
        // The tables tell agent failures by the second code, so a failed start must not be
        // mistaken for one.
        ASSERT_EQ(CodesOf(init), (Codes{0, 0}));
    }

    // A package handed over as a file of the applet folder, gone after the call.
    void ExpectTemporaryPackage(const JournalCall& call, const char* extension) {
        const std::string path = call.Text("path");
        const std::string folder = AppletFolder() + "\\";
        EXPECT_EQ(path.compare(0, folder.size(), folder), 0) << path;
        const std::string name = path.substr(std::min(folder.size(), path.size()));
        EXPECT_EQ(name.compare(0, 4, "temp"), 0) << path;
        // No further backslash means the file lies directly in the applet folder and not in one
        // below it.
        EXPECT_EQ(name.find('\\'), std::string::npos) << path;
        // Both extensions, ".vlet" and ".pack", have five characters; a shorter name would make
        // the subtraction below wrap.
        ASSERT_GT(name.size(), 5u) << path;
        EXPECT_EQ(name.substr(name.size() - 5), extension) << path;
        // The journal shows that the agent had this path during the call, so its absence now means
        // the file was deleted afterwards.
        EXPECT_FALSE(FileExists(path)) << path;
    }

    std::wstring journal_;
};

// How a case prepares the surroundings after the adapter loaded its library.
enum class Before { Nothing, UpdateOverdue, InstallFolderValueGone, FileInTheAppletFoldersPlace };

// The rows also fix the order of the checks: without identifier and without library the answer is
// 12, not 10, so the inputs are judged first. A first code other than 0 means the agent was not
// reached, and the second is then 10. The install folder value is needed only for the OATH applet
// without a package: with the value gone that row answers 13, while an applet sent with its
// package still installs.
TEST_F(AgentAppletTest, InputsAndGateAnswerTheirCodes) {
    const Package package("ABC", 3);
    const std::string longest(512, 'i');
    const std::string tooLong(513, 'i');
    const std::string maxText = UnbrokenBase64(kMaxPackageText);
    const std::string overText = UnbrokenBase64(kMaxPackageText + 1);
    struct Case {
        const char* label;
        const wchar_t* install;  // null: no install folder value
        Before before;
        const char* appletId;
        const std::string* text;  // null: none
        Codes codes;
        const char* agentExport;  // the export that received the package, or null
        // Size of the package as the agent read it; 1,000,000 characters of base64 make 750,000
        // bytes.
        uint32_t bytes;
    } const cases[] = {
        {"no identifier", L"primary", Before::Nothing, nullptr, &package.text, {12, 10}, nullptr, 0},
        {"identifier of 513 bytes", L"primary", Before::Nothing, tooLong.c_str(), &package.text, {12, 10}, nullptr, 0},
        {"identifier of 512 bytes",
         L"primary",
         Before::Nothing,
         longest.c_str(),
         &package.text,
         {0, 0},
         "TAV_Install",
         3},
        {"package text of 1,000,001 bytes", L"primary", Before::Nothing, "applet", &overText, {12, 10}, nullptr, 0},
        {"package text of 1,000,000 bytes",
         L"primary",
         Before::Nothing,
         "applet",
         &maxText,
         {0, 0},
         "TAV_Install",
         750000},
        {"no package, another applet", L"primary", Before::Nothing, "applet", nullptr, {12, 10}, nullptr, 0},
        {"no identifier, no library", nullptr, Before::Nothing, nullptr, &package.text, {12, 10}, nullptr, 0},
        {"update overdue", L"primary", Before::UpdateOverdue, "applet", &package.text, {17, 10}, nullptr, 0},
        {"no library", nullptr, Before::Nothing, "applet", &package.text, {10, 10}, nullptr, 0},
        {"neither install export", L"init-only", Before::Nothing, "applet", &package.text, {11, 10}, nullptr, 0},
        {"only the fallback export",
         L"fallbacks-only",
         Before::Nothing,
         "applet",
         &package.text,
         {0, 0},
         "TAV_InstallOTPS",
         3},
        {"OATH applet, install folder value unreadable",
         L"primary",
         Before::InstallFolderValueGone,
         kOathAppletId,
         nullptr,
         {13, 10},
         nullptr,
         0},
        {"package given, install folder value unreadable",
         L"primary",
         Before::InstallFolderValueGone,
         "applet",
         &package.text,
         {0, 0},
         "TAV_Install",
         3},
        {"a file in the applet folder's place",
         L"primary",
         Before::FileInTheAppletFoldersPlace,
         "applet",
         &package.text,
         {13, 10},
         nullptr,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ClearJournal();
        if (c.install) {
            UseInstall(c.install);
        } else {
            // With no folder to load from, the adapter made next stays without a library.
            installFolder_.Remove();
        }
        // Must come after the install folder is set or removed and before the row's obstacle,
        // since making the adapter is what loads the library.
        const CZORPluginTAV agent("win32-ie");
        // Done while the last update is still recent and the install folder value is in place, so
        // the obstacle set up below meets the install alone.
        if (agent.LibraryLoaded()) Initialise(agent);
        // 172800 seconds are exactly two days, the smallest age that counts as overdue.
        if (c.before == Before::UpdateOverdue) lastUpdate_.WriteSecondsAgo(172800);
        if (c.before == Before::InstallFolderValueGone) installFolder_.Remove();
        if (c.before == Before::FileInTheAppletFoldersPlace) {
            // An earlier row may have left the folder there, and CREATE_NEW fails when the name is
            // taken.
            RemoveDirectoryA(AppletFolder().c_str());
            // The handle belongs to this block, so it is no longer open when the install tries to
            // use the folder.
            const OrvexWebAPI::UniqueFile file(CreateFileA(AppletFolder().c_str(), GENERIC_WRITE, 0, nullptr,
                                                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            ASSERT_TRUE(file);
        }

        // No text and an empty text are the same to the adapter, which takes a string; the rows
        // without a package rely on that.
        EXPECT_EQ(AdapterInstall(agent, c.appletId, c.text ? *c.text : std::string()), c.codes);
        const std::vector<JournalCall> installs = Installs();
        // Asserted, since the checks below read the first entry.
        ASSERT_EQ(installs.size(), c.agentExport ? 1u : 0u);
        if (c.agentExport) {
            EXPECT_EQ(installs[0].name, c.agentExport);
            EXPECT_EQ(installs[0].Text("applet"), c.appletId);
            EXPECT_EQ(installs[0].status, kTavOk);
            EXPECT_EQ(installs[0].Text("bytes"), std::to_string(c.bytes));
            ExpectTemporaryPackage(installs[0], ".vlet");
        }
        EXPECT_EQ(AppletFolderEntries(), std::vector<std::string>());
        if (c.before == Before::FileInTheAppletFoldersPlace) {
            // Frees the name again for the tests that follow; the listing above does not show this
            // file, as it finds nothing below a path that is no folder.
            EXPECT_TRUE(DeleteFileA(AppletFolder().c_str()));
        }
        // Makes the update recent again; otherwise the next row would be refused as overdue when
        // it initialises.
        lastUpdate_.WriteSecondsAgo(60);
    }
}

// Follows the package from script text to the agent by size and digest. Packages for the primary
// library are written as ".vlet" and those for the fallback as ".pack", and the primary one wins
// when both are there. Whatever the agent answers, its code comes back second behind a 0, and the
// file is gone.
TEST_F(AgentAppletTest, PackageReachesTheAgentWholeAndItsFileGoes) {
    const Package small("ZOR", 1);
    const Package large("applet package bytes ", 700000);
    const Package empty("", 0);
    // Holds no character of the base64 alphabet. It decodes to an empty package that is still
    // handed over, whereas an empty text is refused with 12 as a missing package.
    const std::string onlyNonAlphabet = "!!!!\n";
    struct Case {
        const char* label;
        const wchar_t* install;
        const char* failExport;  // the simulator answers this export at once, without reading
        bool initialise;
        const Package* package;
        const std::string* text;  // what script sends, when not the package's own text
        Codes codes;
        const char* extension;
    } const cases[] = {
        {"one byte, primary library", L"primary", "", true, &small, nullptr, {0, 0}, ".vlet"},
        {"700,000 bytes, primary library", L"primary", "", true, &large, nullptr, {0, 0}, ".vlet"},
        {"700,000 bytes, fallback library", L"fallback", "", true, &large, nullptr, {0, 0}, ".pack"},
        {"both libraries: the primary one", L"both", "", true, &small, nullptr, {0, 0}, ".vlet"},
        {"text that decodes to nothing", L"primary", "", true, &empty, &onlyNonAlphabet, {0, 0}, ".vlet"},
        {"device not initialised", L"primary", "", false, &small, nullptr, {0, kNotInitialised}, ".vlet"},
        {"agent failure", L"primary", "TAV_Install", true, &small, nullptr, {0, 0x2F}, ".vlet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ClearJournal();
        UseInstall(c.install);
        // Set for each row, so that an injected failure does not carry over into the next one.
        simulator_.SetText(ZorSim::kFailExport, Widen(c.failExport));
        const CZORPluginTAV agent("win32-ie");
        if (c.initialise) Initialise(agent);

        EXPECT_EQ(AdapterInstall(agent, "applet", c.text ? *c.text : c.package->text), c.codes);
        const std::vector<JournalCall> installs = Installs();
        ASSERT_EQ(installs.size(), 1u);
        ExpectTemporaryPackage(installs[0], c.extension);
        // Size and digest are compared for accepted packages only: a call that fails at once does
        // not read the file, so there is nothing to compare.
        if (c.codes.fn == kTavOk) {
            EXPECT_EQ(installs[0].Text("bytes"), std::to_string(c.package->bytes.size()));
            EXPECT_EQ(installs[0].Text("sha256"), c.package->sha256);
        }
        EXPECT_EQ(AppletFolderEntries(), std::vector<std::string>());
    }
}

// The package's text is the largest thing an install holds, and it holds it
// once: the bytes are decoded over it, not beside it.
TEST_F(AgentAppletTest, AnInstallHoldsItsPackageTextOnce) {
    const Package large("applet package bytes ", 700000);
    UseInstall(L"primary");
    const Control control;
    UniqueVariant init;
    // Initialised before the measurement, so the cost of starting the agent is not counted.
    ASSERT_HRESULT_SUCCEEDED(control->tavInit(init.get()));
    const UniqueBstr name(SysAllocString(L"applet"));
    // The caller's own copy of the text is made outside the probe's block, as it is not part of
    // what the install allocates.
    const UniqueBstr text(SysAllocStringLen(Widen(large.text).c_str(), static_cast<UINT>(large.text.size())));
    UniqueVariant result;
    int64_t peak = 0;
    {
        const LiveBytes probe;
        ASSERT_HRESULT_SUCCEEDED(control->tavInstall(name.get(), text.get(), result.get()));
        peak = probe.Peak();
    }
    EXPECT_EQ(CodesOf(*result.get()), (Codes{0, 0}));
    const std::vector<JournalCall> installs = Installs();
    ASSERT_EQ(installs.size(), 1u);
    EXPECT_EQ(installs[0].Text("sha256"), large.sha256);
    // 700,000 bytes make about 933,000 characters, so the limit is near 1,170,000. The text with
    // the decoded bytes beside it would need over 1,630,000, while the text alone leaves some room
    // for small allocations.
    EXPECT_LT(peak, static_cast<int64_t>(large.text.size() + large.text.size() / 4));
}

// The file name is appended to the stored value as it stands. Without a final backslash "primary"
// becomes "primaryoath.vlet", which the agent then cannot read. A value with a zero inside counts
// up to the zero.
TEST_F(AgentAppletTest, OathAppletComesFromTheInstallFolderValueAsStored) {
    // "oath.vlet" has 9 characters, so a folder of 246 units gives a path of 255. The simulator's
    // own folder must not be longer than 246 units, or this subtraction wraps.
    const std::wstring padding(246 - SimulatorPath(L"installs\\primary\\").size(), L'p');
    const std::wstring longest = SimulatorPath(L"installs\\primary\\") + padding;         // 255 with "oath.vlet"
    const std::wstring tooLong = SimulatorPath(L"installs\\primary\\") + padding + L"p";  // 256
    struct Case {
        const char* label;
        const wchar_t* install;
        std::wstring value;  // the install folder value when the package is asked for
        Codes codes;
        std::wstring path;  // as the agent received it; empty: no call
        // The file whose bytes the agent must have read; null where the path names no file or no
        // call is made.
        const wchar_t* shipped;
    } const cases[] = {
        {"primary library",
         L"primary",
         SimulatorPath(L"installs\\primary\\"),
         {0, 0},
         SimulatorPath(L"installs\\primary\\oath.vlet"),
         L"installs\\primary\\oath.vlet"},
        {"fallback library",
         L"fallback",
         SimulatorPath(L"installs\\fallback\\"),
         {0, 0},
         SimulatorPath(L"installs\\fallback\\oath.pack"),
         L"installs\\fallback\\oath.pack"},
        {"both libraries",
         L"both",
         SimulatorPath(L"installs\\both\\"),
         {0, 0},
         SimulatorPath(L"installs\\both\\oath.vlet"),
         L"installs\\both\\oath.vlet"},
        {"value without a final backslash",
         L"primary",
         SimulatorPath(L"installs\\primary"),
         {0, kUnreadable},
         SimulatorPath(L"installs\\primary") + L"oath.vlet",
         nullptr},
        {"path of 255 units", L"primary", longest, {0, kUnreadable}, longest + L"oath.vlet", nullptr},
        {"path of 256 units", L"primary", tooLong, {13, 10}, L"", nullptr},
        {"value holding a NUL",
         L"primary",
         SimulatorPath(L"installs\\primary\\") + std::wstring(L"\0old", 4),
         {0, 0},
         SimulatorPath(L"installs\\primary\\oath.vlet"),
         L"installs\\primary\\oath.vlet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ClearJournal();
        UseInstall(c.install);
        const CZORPluginTAV agent("win32-ie");
        Initialise(agent);
        // Changed only after the library was loaded from the proper folder, so the odd values
        // affect nothing but the applet's path.
        installFolder_.SetText(c.value);

        EXPECT_EQ(AdapterInstall(agent, kOathAppletId, ""), c.codes);
        const std::vector<JournalCall> installs = Installs();
        ASSERT_EQ(installs.size(), c.path.empty() ? 0u : 1u);
        // A path that is too long is refused before the agent is called, so there is no journal
        // entry to look at.
        if (c.path.empty()) continue;
        EXPECT_EQ(installs[0].Text("applet"), kOathAppletId);
        EXPECT_EQ(installs[0].Text("path"), Narrow(c.path));
        if (c.shipped) {
            const std::vector<uint8_t> shipped = ReadBytes(SimulatorPath(c.shipped)).value_or(std::vector<uint8_t>());
            // A shipped file that could not be read would otherwise be compared as an empty one.
            ASSERT_FALSE(shipped.empty());
            EXPECT_EQ(installs[0].Text("bytes"), std::to_string(shipped.size()));
            EXPECT_EQ(installs[0].Text("sha256"), Sha256Hex(shipped.data(), shipped.size()));
        }
    }
    // The OATH applet is read where it was installed, so no temporary copy may turn up.
    EXPECT_EQ(AppletFolderEntries(), std::vector<std::string>());
}

// Goes through the control, as script does, to show how null and empty arguments arrive. For an
// install both are refused with 12 before the agent is called; for an uninstall both reach the
// agent as a null name, and the agent itself refuses them.
TEST_F(AgentAppletTest, ScriptArgumentsReachTheOperation) {
    const Package package("ABC", 30);
    UseInstall(L"primary");
    const Control control;
    UniqueVariant init;
    ASSERT_HRESULT_SUCCEEDED(control->tavInit(init.get()));
    ASSERT_EQ(CodesOf(*init.get()), (Codes{0, 0}));

    EXPECT_EQ(ControlInstall(control, L"applet", package.text), (Codes{0, 0}));
    // The OATH applet needs no package text. The folder value set by UseInstall has no final
    // backslash, so the path is passed on but names no file.
    EXPECT_EQ(ControlInstall(control, Widen(kOathAppletId).c_str(), ""), (Codes{0, kUnreadable}));
    EXPECT_EQ(ControlInstall(control, L"applet", ""), (Codes{12, 10}));
    EXPECT_EQ(ControlInstall(control, L"", package.text), (Codes{12, 10}));
    EXPECT_EQ(ControlInstall(control, nullptr, package.text), (Codes{12, 10}));
    const std::vector<JournalCall> installs = Installs();
    // Of the five calls only the first two had valid arguments and got as far as the agent.
    ASSERT_EQ(installs.size(), 2u);
    EXPECT_EQ(installs[0].Text("sha256"), package.sha256);
    EXPECT_EQ(installs[1].Text("path"), Narrow(SimulatorPath(L"installs\\primary")) + "oath.vlet");

    struct Case {
        const wchar_t* appName;
        Codes codes;
        std::optional<std::string> received;  // none: null
    } const cases[] = {
        {L"applet", {0, 0}, std::string("applet")},
        {L"applet", {0, ZorSim::kStatusUnknownApplet}, std::string("applet")},
        {L"", {0, ZorSim::kStatusInvalidArgument}, std::nullopt},
        {nullptr, {0, ZorSim::kStatusInvalidArgument}, std::nullopt},
    };
    // The order of the rows matters: the first removes the applet installed above, and the second
    // finds it gone and gets the agent's status for an unknown applet.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appName ? Narrow(c.appName) : "null");
        ClearJournal();
        EXPECT_EQ(ControlUninstall(control, c.appName), c.codes);
        const std::vector<JournalCall> uninstalls = Uninstalls();
        ASSERT_EQ(uninstalls.size(), 1u);
        EXPECT_EQ(uninstalls[0].name, "TAV_Uninstall");
        if (c.received) {
            EXPECT_EQ(uninstalls[0].Text("applet"), *c.received);
        } else {
            // The key must be present with a null value; a missing key would not pass.
            EXPECT_TRUE(uninstalls[0].IsNull("applet"));
        }
    }
    UniqueVariant deinit;
    ASSERT_HRESULT_SUCCEEDED(control->tavDeInit(deinit.get()));
}

// Uninstalling meets the same obstacles as installing, with the same codes: 17 for an overdue
// update, 10 for no library and 11 when neither export exists.
TEST_F(AgentAppletTest, UninstallGatesAndFallsBackToTheOtherExport) {
    struct Case {
        const char* label;
        const wchar_t* install;  // null: no install folder value
        bool overdue;
        Codes codes;
        const char* agentExport;  // null: no call
    } const cases[] = {
        {"primary library", L"primary", false, {0, 0}, "TAV_Uninstall"},
        {"only the fallback export", L"fallbacks-only", false, {0, 0}, "TAV_UninstallOTPS"},
        {"update overdue", L"primary", true, {17, 10}, nullptr},
        {"no library", nullptr, false, {10, 10}, nullptr},
        {"neither uninstall export", L"init-only", false, {11, 10}, nullptr},
    };
    const Package package("ABC", 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ClearJournal();
        if (c.install) {
            UseInstall(c.install);
        } else {
            installFolder_.Remove();
        }
        const CZORPluginTAV agent("win32-ie");
        // An applet has to be installed before it can be removed; the rows that expect no call can
        // do without one.
        if (c.agentExport) {
            Initialise(agent);
            ASSERT_EQ(AdapterInstall(agent, "applet", package.text), (Codes{0, 0}));
        }
        // Set after the preparation, so that an overdue update stops the uninstall and not the
        // steps leading up to it.
        lastUpdate_.WriteSecondsAgo(c.overdue ? 172800 : 60);
        JSObject result;
        agent.Uninstall("applet", result);
        EXPECT_EQ(CodesOf(result), c.codes);
        const std::vector<JournalCall> uninstalls = Uninstalls();
        ASSERT_EQ(uninstalls.size(), c.agentExport ? 1u : 0u);
        if (c.agentExport) {
            EXPECT_EQ(uninstalls[0].name, c.agentExport);
        }
        lastUpdate_.WriteSecondsAgo(60);
    }
}

// Two pages on two threads install at the same moment. The device holds the
// first call for a while before it reads its package, so the second page
// writes its package while the first one is still to be read.
TEST_F(AgentAppletTest, TwoInstallsAtOnceEachHandTheAgentTheirOwnPackage) {
    UseInstall(L"primary");
    // Holds each install for 300 ms, so that the two calls overlap even if one thread starts a
    // little later.
    simulator_.SetDword(ZorSim::kInstallDelayMs, 300);
    // Different contents and sizes, so that a mix-up of the two files would show in both digest
    // and byte count.
    const Package packages[] = {Package("first page's applet ", 600000), Package("second page's applet ", 700000)};
    const wchar_t* const names[] = {L"applet-1", L"applet-2"};

    // Lock, condition and counter form a meeting point at which each page waits until both are
    // initialised. The threads use these locals by reference, which holds because they are joined
    // before the locals go.
    std::mutex lock;
    std::condition_variable changed;
    int ready = 0;
    struct Outcome {
        Codes codes;
        std::chrono::steady_clock::time_point start, end;
    } outcomes[2];
    auto page = [&](int index) {
        if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return;
        {
            // The control lives in an inner block, so that it is released before CoUninitialize
            // ends COM on this thread.
            const Control control;
            UniqueVariant init;
            control->tavInit(init.get());
            {
                std::unique_lock<std::mutex> guard(lock);
                ++ready;
                changed.notify_all();
                // The predicate is checked again on each wake-up; the page that arrives second
                // finds the count at 2 and does not wait.
                changed.wait(guard, [&] { return ready == 2; });
            }
            outcomes[index].start = std::chrono::steady_clock::now();
            outcomes[index].codes = ControlInstall(control, names[index], packages[index].text);
            outcomes[index].end = std::chrono::steady_clock::now();
            UniqueVariant deinit;
            control->tavDeInit(deinit.get());
        }
        CoUninitialize();
    };
    std::thread first(page, 0);
    std::thread second(page, 1);
    first.join();
    second.join();

    // Otherwise the two installs did not meet, and the test shows nothing.
    ASSERT_LT(outcomes[0].start, outcomes[1].end);
    // Together with the line above: each install began before the other ended, which is what it
    // means for two spans to overlap.
    ASSERT_LT(outcomes[1].start, outcomes[0].end);
    const std::vector<JournalCall> installs = Installs();
    ASSERT_EQ(installs.size(), 2u);
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(Narrow(names[index]));
        EXPECT_EQ(outcomes[index].codes, (Codes{0, 0}));
        // The order of the two journal lines depends on the threads, so the entry is found by its
        // applet name; the next line catches the case that neither entry matches.
        const JournalCall& call = installs[0].Text("applet") == Narrow(names[index]) ? installs[0] : installs[1];
        EXPECT_EQ(call.Text("applet"), Narrow(names[index]));
        EXPECT_EQ(call.status, kTavOk);
        EXPECT_EQ(call.Text("bytes"), std::to_string(packages[index].bytes.size()));
        EXPECT_EQ(call.Text("sha256"), packages[index].sha256);
        ExpectTemporaryPackage(call, ".vlet");
    }
    // Different file names are what keeps one page's package from overwriting the other's.
    EXPECT_NE(installs[0].Text("path"), installs[1].Text("path"));
}

// Run by its own test entry with the program's file size limited (as on a
// full disk): a package larger than the limit is written short.
TEST_F(AgentAppletTest, PackageWrittenShortIsNeverHandedToTheAgent) {
    const char* limitText = std::getenv("ZOR_FILE_SIZE_LIMIT");
    // Without the limit the oversized packages would be written whole and the expected codes would
    // be wrong, so the test is skipped.
    if (limitText == nullptr) {
        GTEST_SKIP() << "needs a file size limit (ZOR_FILE_SIZE_LIMIT)";
    }
    const size_t limit = std::strtoul(limitText, nullptr, 10);
    UseInstall(L"primary");
    const CZORPluginTAV agent("win32-ie");
    Initialise(agent);
    // A package of exactly the limit is still written whole; one byte more cannot be, and the
    // install answers 15 without calling the agent.
    struct Case {
        size_t bytes;
        Codes codes;
        bool agentCalled;
    } const cases[] = {{limit, {0, 0}, true}, {limit + 1, {15, 10}, false}, {3 * limit, {15, 10}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        ClearJournal();
        const Package package("bytes of a package ", c.bytes);
        EXPECT_EQ(AdapterInstall(agent, "applet", package.text), c.codes);
        const std::vector<JournalCall> installs = Installs();
        ASSERT_EQ(installs.size(), c.agentCalled ? 1u : 0u);
        if (c.agentCalled) {
            EXPECT_EQ(installs[0].Text("sha256"), package.sha256);
        }
        // The file that was written short must be deleted too.
        EXPECT_EQ(AppletFolderEntries(), std::vector<std::string>());
    }
}

// The simulated device itself: the journal's digest is SHA-256 of what it
// read, an unreadable package answers its status, an injected failure reads
// nothing.
TEST_F(AgentAppletTest, SimulatorRecordsTheDigestOfThePackageItRead) {
    const std::wstring library = UseInstall(L"primary");
    const CZORPluginTAV agent("win32-ie");
    Initialise(agent);
    // GetModuleHandle finds the library only because the adapter has loaded it, and adds no
    // reference of its own; the adapter must therefore outlive the calls below.
    const auto install = OrvexWebAPI::ExportedFunction<TAV_InstallFn>(GetModuleHandleW(library.c_str()), "TAV_Install");
    ASSERT_NE(install, nullptr);
    const std::wstring file = Widen(ZorTest::ScratchRoot()) + L"\\abc.vlet";
    {
        // The block ends before the install, so that the three bytes are written out and the file
        // is closed when the device reads it.
        const UniqueCFile out(_wfopen(file.c_str(), L"wb"));
        ASSERT_TRUE(out);
        ASSERT_EQ(std::fwrite("abc", 1, 3, out.get()), 3u);
    }
    struct Case {
        const char* label;
        std::wstring path;
        const char* failExport;
        TavStatus status;
        // The expected digest of "abc" is the published SHA-256 example, so it does not rest on
        // the test's own Sha256Hex.
        const char* sha256;  // null: no digest
    } const cases[] = {
        {"package \"abc\"", file, "", kTavOk, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"no package file", file + L".missing", "", kUnreadable, nullptr},
        {"injected failure", file, "TAV_Install", ZorSim::kDefaultFailStatus, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ClearJournal();
        simulator_.SetText(ZorSim::kFailExport, Widen(c.failExport));
        // Calls the export itself, with no adapter in between, so the status is the device's own.
        EXPECT_EQ(install("A000", c.path.c_str()), c.status);
        const std::vector<JournalCall> installs = Installs();
        ASSERT_EQ(installs.size(), 1u);
        EXPECT_EQ(installs[0].status, c.status);
        EXPECT_EQ(installs[0].Text("sha256"), c.sha256 ? c.sha256 : "<none>");
        // Size and digest belong together: where nothing was read, neither is recorded.
        EXPECT_EQ(installs[0].Text("bytes"), c.sha256 ? "3" : "<none>");
    }
    DeleteFileW(file.c_str());
}

// Runs in a process of its own, whose debug output the next test captures. Three calls are made:
// one refused for its missing identifier and two that reach an agent which was not initialised.
ZOR_CHILD_MODE(AppletOperationLines) {
    ScopedLastUpdate lastUpdate;
    // The child sets its own recent update time, so that the overdue check does not stop the
    // calls.
    lastUpdate.WriteSecondsAgo(60);
    const CZORPluginTAV agent("win32-ie");
    JSObject refused;
    agent.Install(nullptr, "QUJD", refused);
    JSObject oath;
    agent.Install(kOathAppletId, "", oath);
    JSObject uninstall;
    agent.Uninstall("applet", uninstall);
    return 0;
}

TEST_F(AgentAppletTest, OperationsLogEntryAndOutcome) {
    UseInstall(L"primary");
    // Ends in a backslash, so that the path of the OATH applet names the shipped file.
    installFolder_.SetText(SimulatorPath(L"installs\\primary\\"));
    // Has to be set before the child starts, since the child is what writes the log.
    logLevel_.SetDword(1);
    const ZorTest::DebugCapture run = ZorTest::CaptureChildMode("AppletOperationLines");
    // Checked first: without a run that started and ended in time, the exit code and the texts
    // would say nothing.
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0u);
    // Lines carry the number of the thread that wrote them; the child makes its calls on its main
    // thread, so one prefix fits all.
    const std::string prefix = "[" + std::to_string(run.mainThreadId) + "] [pTAV] ";
    std::vector<std::string> expected;
    // Each operation writes one line on entry and one with its two codes on the way out. The
    // refused install shows 12, 10; the other two show 0 and the agent's own status.
    for (const char* line :
         {"Install\n", "Install:12, 10\n", "Install\n", "Install:0, 32\n", "Uninstall\n", "Uninstall:0, 32\n"}) {
        expected.push_back(prefix + line);
    }
    // Compares the whole list, so an extra line fails the test just as a missing one does.
    EXPECT_EQ(run.Texts(), expected);
}

}  // namespace
