#pragma once
// Where the page's functions send the control's calls: the page's output,
// as "callback" messages, while the page is open. The function objects
// share the channel, so one the control still holds after the page went
// finds it closed instead of a writer that is gone.
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "FrameWriter.h"

class CallbackChannel {
public:
    // `writer` outlives the channel's open time: Close() comes first.
    CallbackChannel(FrameWriter& writer, std::string page) : writer_(&writer), page_(std::move(page)) {}

    void Send(const std::string& handle, const nlohmann::json& args);
    // Sent when a callback's arguments have no JSON form.
    void SendFailure(const std::string& handle, const std::string& what);
    void Close() { writer_ = nullptr; }

private:
    FrameWriter* writer_;
    std::string page_;
};
