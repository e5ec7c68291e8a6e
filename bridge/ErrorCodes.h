#pragma once
// The kind of failure an "error" message reports, as its "code": the
// extension acts on the kind (hands the page a refusal, gives up on a host
// that cannot serve) without reading the text, which is for people and may
// change.
struct ErrorCode {
    const char* text;
};

// An "open" refused for its address, and the same refusal of every later message.
constexpr ErrorCode kRefusedContext{"refused-context"};
// The control cannot be opened or created.
constexpr ErrorCode kHostUnavailable{"host-unavailable"};
// A message over a limit of its direction (FrameLimits.h).
constexpr ErrorCode kTooLarge{"too-large"};
// Arguments the method does not take.
constexpr ErrorCode kArgumentRefused{"argument-refused"};
// A message that is no request the host can handle at this point.
constexpr ErrorCode kBadCall{"bad-call"};
// The host failed: the request may have been good.
constexpr ErrorCode kHostError{"host-error"};
