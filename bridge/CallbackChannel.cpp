/*
 * Turns a page function's call, or the reason it cannot be sent, into a message on the page's
 * output; once Close has cleared the writer, both are dropped silently.
 */
#include "CallbackChannel.h"

#include "Messages.h"
#include "ShortenedText.h"

void CallbackChannel::Send(const std::string& handle, const nlohmann::json& args) {
    if (writer_ == nullptr) return;
    writer_->Write(CallbackMessage(page_, handle, args), std::nullopt,
                   "the call of the page's function " + EchoedName(handle));
}

void CallbackChannel::SendFailure(const std::string& handle, const std::string& what) {
    if (writer_ == nullptr) return;
    writer_->WriteError(std::nullopt, kHostError,
                        "the call of the page's function " + EchoedName(handle) + " cannot be sent: " + what);
}
