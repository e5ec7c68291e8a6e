#pragma once
#include <cstdint>

namespace OrvexWebAPI {
namespace ZOR {

// The control's one exception type: thrown deep inside with the code to
// report, written to the result by the nearest operation wrapper.
class CPluginException {
public:
    explicit CPluginException(int32_t code) : pluginRetCode(code) {}
    int32_t pluginRetCode;
};

}  // namespace ZOR
}  // namespace OrvexWebAPI
