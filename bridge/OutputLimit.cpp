#include "OutputLimit.h"

#include "FrameLimits.h"
#include "Messages.h"

std::string WithinOutputLimit(std::string message, const std::optional<std::int64_t>& id, const std::string& what) {
    if (message.size() <= kMaxOutputFrame) return message;
    return ErrorMessage(id, kTooLarge,
                        what + " is " + std::to_string(message.size()) + " bytes, over the browser's limit of " +
                            std::to_string(kMaxOutputFrame) + " bytes: not sent");
}
