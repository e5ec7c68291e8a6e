#pragma once
// How a method names the application to an operation that exists for both
// agent generations: a name selects the TAV_ export, an instance identifier
// the TAV3_ export.

#include <cstdint>
#include <variant>

namespace OrvexWebAPI {

class AppIdentity {
public:
    // Neither kind: the operation calls no export.
    AppIdentity() = default;
    // The name may be absent (null); it is not copied and must outlive the call.
    static AppIdentity Name(const char* appName) { return AppIdentity(AppName{appName}); }
    static AppIdentity Instance(uint32_t instanceId) { return AppIdentity(InstanceId{instanceId}); }

    struct AppName {
        const char* text;
    };
    struct InstanceId {
        uint32_t value;
    };
    using Value = std::variant<std::monostate, AppName, InstanceId>;
    const Value& value() const { return value_; }

private:
    explicit AppIdentity(Value value) : value_(value) {}
    Value value_;
};

}  // namespace OrvexWebAPI
