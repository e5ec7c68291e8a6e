// The page's token files as agent operations: listing and deleting. Neither
// needs the library, so neither passes the gate, and "fnRetCode" is preset 0.
#include <string>
#include <vector>

#include "agent/AgentCallFrame.h"
#include "agent/TokenFiles.h"

namespace OrvexWebAPI {

namespace {
constexpr AgentOperation kEnumTokens{"EnumTokens", kGuardAllocation | kGuardPlugin};
constexpr AgentOperation kDelTokens{"DelTokens", kGuardAllocation | kGuardPlugin};
constexpr char kTokenFileNames[] = "tokenFileNames";

template <class Work>
void RunTokenOperation(bool logging, const AgentOperation& operation, JSObject& result, Work&& work) {
    // Both codes are set before the work runs, and the work writes Success only as its last step.
    // A return before that step therefore leaves Unexpected in place, as in DelTokens for a null
    // or empty file name.
    result.Property(kPluginRetCode) = JSObject(RetCode::Unexpected);
    result.Property(kFnRetCode) = JSObject(0);
    AgentFrame::LogEntry(logging, operation);
    AgentFrame::RunGuarded(operation.guards, result, work);
    AgentFrame::LogOutcome(logging, operation, result);
}
}  // namespace

void CZORPluginTAV::EnumTokens(const char* origin, JSObject& result) const {
    RunTokenOperation(LoggingEnabled(), kEnumTokens, result, [&](JSObject& r) {
        std::vector<std::string> names;
        ListTokenFiles(origin, names);
        JSObject& list = r.Property(kTokenFileNames);
        // Made an array before the loop, so an origin without files still gives script an empty
        // list rather than no property.
        list = JSObject();
        list.MakeArray();
        for (uint32_t i = 0; i < names.size(); ++i) list.Element(i) = JSObject(names[i]);
        r.Property(kPluginRetCode) = JSObject(RetCode::Success);
    });
}

void CZORPluginTAV::DelTokens(const char* origin, const char* fileName, JSObject& result) const {
    RunTokenOperation(LoggingEnabled(), kDelTokens, result, [&](JSObject& r) {
        if (fileName == nullptr || *fileName == '\0') return;
        // Throws when the name is refused, the file is missing or its removal fails, so Success
        // below is written only once the file is gone.
        DeleteTokenFile(origin, fileName);
        r.Property(kPluginRetCode) = JSObject(RetCode::Success);
    });
}

}  // namespace OrvexWebAPI
