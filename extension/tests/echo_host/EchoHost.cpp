// A bare native-messaging host: the floor of a round trip through the browser,
// and the stand-in the extension's plumbing is tested against. It speaks the
// host protocol without any control behind it: every call is answered with
// its method's name and arguments, after calling each callback argument once
// with the method's name.
#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

constexpr std::uint32_t kRequestLimit = 16u * 1024 * 1024;

bool readExactly(void* into, std::size_t size) { return std::fread(into, 1, size, stdin) == size; }

// The next frame's text; nothing at the end of input. A frame over the limit
// is skipped and comes back empty, which no parser takes.
std::optional<std::string> readFrame() {
    unsigned char prefix[4];
    if (!readExactly(prefix, sizeof prefix)) return std::nullopt;
    const std::uint32_t size = prefix[0] | prefix[1] << 8 | prefix[2] << 16 | std::uint32_t{prefix[3]} << 24;
    std::string text(size <= kRequestLimit ? size : 0, '\0');
    if (size > kRequestLimit) {
        for (std::uint32_t left = size; left > 0; --left) {
            if (std::fgetc(stdin) == EOF) return std::nullopt;
        }
        return text;
    }
    if (!readExactly(text.data(), text.size())) return std::nullopt;
    return text;
}

void writeFrame(const json& message) {
    const std::string text = message.dump();
    const auto size = static_cast<std::uint32_t>(text.size());
    const unsigned char prefix[4] = {static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                                     static_cast<unsigned char>(size >> 16), static_cast<unsigned char>(size >> 24)};
    std::fwrite(prefix, 1, sizeof prefix, stdout);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

json error(const json& id, const std::string& text) { return {{"type", "error"}, {"id", id}, {"error", text}}; }

void echo(const json& call, const std::string& page) {
    const json& args = call.value("args", json::array());
    for (const json& arg : args) {
        if (arg.is_object() && arg.contains("callback")) {
            writeFrame({{"type", "callback"},
                        {"page", page},
                        {"callback", arg["callback"]},
                        {"args", json::array({call["method"]})}});
        }
    }
    writeFrame({{"type", "result"},
                {"id", call["id"]},
                {"value", {{"pluginRetCode", 0}, {"echo", call["method"]}, {"args", args}}}});
}

// False once the page is closed.
bool answer(const json& request, std::string& page) {
    const std::string type = request.value("type", "");
    if (type == "open") {
        page = request.value("page", "");
        writeFrame({{"type", "opened"}, {"page", page}});
    } else if (type == "call" && request.contains("id") && request["method"].is_string()) {
        echo(request, page);
    } else if (type == "close") {
        return false;
    } else {
        writeFrame(error(request.value("id", json()), "unknown request"));
    }
    return true;
}

}  // namespace

int main() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    std::string page;
    while (const auto frame = readFrame()) {
        const json request = json::parse(*frame, nullptr, false);
        if (!request.is_object()) {
            writeFrame(error(nullptr, "not a JSON object"));
            continue;
        }
        try {
            if (!answer(request, page)) break;
        } catch (const json::exception& e) {
            writeFrame(error(nullptr, std::string("malformed request: ") + e.what()));
        }
    }
    return 0;
}
