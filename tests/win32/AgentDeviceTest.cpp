// The simulated device's provisioning and one-time passwords, driven the way
// a page's server and the control drive them: the messages and statuses that
// simulators/agent/README.md documents, RFC 4226's test vectors, and tokens
// sealed under the device key of the settings.

#include "AgentSimulatorFixture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace SimulatorTesting;
using Bytes = std::vector<uint8_t>;

constexpr int32_t kProvisioningType = 600;
// The first handle a device gives out, 4096 in decimal, which is how the journal test's expected
// lines spell it as session=4096. A test that depends on it must start no other session first.
constexpr int32_t kFirstSession = 0x1000;
// An 8-byte header (magic, version, kind, 2-byte body size) and a 20-byte body of 4 session bytes
// and 16 nonce bytes. The nonce therefore starts at offset 12, which the tests that cut it out of
// a raw buffer rely on.
constexpr size_t kHelloSize = 28;
// The same 8-byte header and a 15-byte body: session (4), digits (1), counter (8) and token size
// (2).
constexpr size_t kAcknowledgeSize = 23;
constexpr size_t kNonceSize = 16;
// version, IV, two blocks of ciphertext (30 bytes of content), MAC.
constexpr size_t kTwentyByteSecretTokenSize = 1 + 16 + 32 + 32;

// Twenty ASCII bytes, the length on which kTwentyByteSecretTokenSize and the journal's message
// length of 54 depend. A secret of another length gives other message sizes and can give another
// token size.
const std::string kRfcSecret = "12345678901234567890";
// RFC 4226, Appendix D: the truncated values of counters 0 to 9, to 6 and 8 digits.
const std::vector<std::string> kRfcSixDigits = {"755224", "287082", "359152", "969429", "338314",
                                                "254676", "287922", "162583", "399871", "520489"};
// Both tables reduce the same truncated value, one modulo 10^8 and the other modulo 10^6, so each
// entry here ends in the six-digit entry of the same counter: 84755224 and 755224 for counter 0.
const std::vector<std::string> kRfcEightDigits = {"84755224", "94287082", "37359152", "26969429", "40338314",
                                                  "68254676", "18287922", "82162583", "73399871", "45520489"};

// The bytes of a registry text value, its terminator included.
Bytes WideTextBytes(const std::wstring& text) {
    // Adding one to the size is valid because c_str() ends in a terminator. With Windows' two-byte
    // wchar_t, L"not a key" gives (9 + 1) * 2 = 20 bytes.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.c_str());
    return Bytes(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
}

// Appends the low `size` bytes of the value, least significant first, and drops what does not fit:
// 46 in two bytes becomes 2E 00. NumberAt is its inverse.
void PutNumber(Bytes& bytes, uint64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Reads a little-endian number, taking bytes beyond the end as zero, so a reply that is too short
// yields a wrong number for an expectation to report, not a read outside the vector. Each byte is
// widened to 64 bits before the shift because the counter needs shifts of up to 56.
uint64_t NumberAt(const Bytes& bytes, size_t offset, size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size && offset + i < bytes.size(); ++i) value |= uint64_t{bytes[offset + i]} << (8 * i);
    return value;
}

// A provision message as the page's server writes it; tests damage fields.
struct ProvisionMessage {
    // All zeros until a test copies in the nonce of its session's hello. The device compares the
    // two, so a message that is meant to be taken must have this field set first.
    Bytes nonce = Bytes(kNonceSize);
    uint8_t digits = 6;
    uint64_t counter = 0;
    std::string secret = kRfcSecret;
    // Version, kind and body size error are fields so that a test can spoil one header value while
    // the rest of the message stays well formed. Their defaults describe a valid provision
    // message.
    uint8_t version = 1;
    uint8_t kind = 2;
    int bodySizeError = 0;

    // Lays out the body as nonce (16), digits (1), counter (8), secret length (1) and secret, and
    // puts the header before it. With the 20-byte secret the body has 46 bytes and the message 54.
    // The fields are written unchecked, since the tests need invalid ones to reach the device.
    Bytes Encode() const {
        Bytes body = nonce;
        body.push_back(digits);
        PutNumber(body, counter, 8);
        // The length has a single byte, enough for the longest secret the tests send, 65 bytes. A
        // secret of 256 bytes or more would be announced with a wrapped length.
        body.push_back(static_cast<uint8_t>(secret.size()));
        body.insert(body.end(), secret.begin(), secret.end());
        Bytes message = {'Z', 'S', 'I', 'M', version, kind};
        // The error shifts the announced size but not the bytes that follow. An error of -1 is
        // converted to size_t and wraps round in the addition, so a 46-byte body is announced as
        // 45.
        PutNumber(message, body.size() + bodySizeError, 2);
        message.insert(message.end(), body.begin(), body.end());
        return message;
    }
};

// The nonce of a hello for `session`, after checking its layout.
Bytes NonceOfHello(const Bytes& hello, int32_t session) {
    // A function that returns a value cannot use ASSERT, so the size is expected here and tested
    // again below. The early return keeps the fixed offsets inside the vector, and its zero nonce
    // lets the caller go on to report its own failures.
    EXPECT_EQ(hello.size(), kHelloSize);
    if (hello.size() != kHelloSize) return Bytes(kNonceSize);
    EXPECT_EQ(std::string(hello.begin(), hello.begin() + 4), "ZSIM");
    EXPECT_EQ(hello[4], 1) << "version";
    EXPECT_EQ(hello[5], 1) << "kind";
    EXPECT_EQ(NumberAt(hello, 6, 2), 20u) << "body size";
    EXPECT_EQ(NumberAt(hello, 8, 4), static_cast<uint32_t>(session));
    return Bytes(hello.begin() + 12, hello.end());
}

// Checks each field of the acknowledgement against what was provisioned. The token size it
// announces is compared with the token that ending the session really gave, so callers need that
// token first. A failed ASSERT leaves this function but not the test that called it.
void ExpectAcknowledge(const Bytes& ack, int32_t session, uint8_t digits, uint64_t counter, size_t tokenSize) {
    ASSERT_EQ(ack.size(), kAcknowledgeSize);
    EXPECT_EQ(std::string(ack.begin(), ack.begin() + 4), "ZSIM");
    EXPECT_EQ(ack[4], 1) << "version";
    EXPECT_EQ(ack[5], 3) << "kind";
    EXPECT_EQ(NumberAt(ack, 6, 2), 15u) << "body size";
    EXPECT_EQ(NumberAt(ack, 8, 4), static_cast<uint32_t>(session));
    EXPECT_EQ(ack[12], digits);
    EXPECT_EQ(NumberAt(ack, 13, 8), counter);
    EXPECT_EQ(NumberAt(ack, 21, 2), tokenSize);
}

using OutputCall = std::function<TavStatus(uint16_t* len, uint8_t* out)>;

// Asks with no room, then with the length the device asked for.
Bytes Negotiated(const OutputCall& call) {
    // The call runs twice, so it must be one whose short attempt changes nothing: a device that
    // handed out its hello or took the message on the first run would refuse the second. The
    // failures are not fatal, and after one the bytes returned may be zeros or an empty vector.
    uint16_t len = 0;
    EXPECT_EQ(call(&len, nullptr), kTavBufferTooSmall);
    Bytes bytes(len);
    const uint16_t needed = len;
    EXPECT_EQ(call(&len, bytes.data()), kTavOk);
    // The second call writes the length again. Comparing it with the first answer shows that the
    // device asked for exactly what it then used.
    EXPECT_EQ(len, needed);
    return bytes;
}

// How the page's server and the device talk in one session: the plain data
// exports one way at a time, the send-and-receive export, or the SVP form
// (the SVP exports by name; by instance the plain ones with type 600, as the
// control does for a third-generation device).
enum class Form { Separate, Combined, Svp };

// The text goes into the failure traces. The return after the switch is for a value outside the
// enumerators, which the language allows an enum class to hold.
const char* FormName(Form form) {
    switch (form) {
        case Form::Separate: return "separate";
        case Form::Combined: return "combined";
        case Form::Svp: return "SVP";
    }
    return "?";
}

// What Next answers. The password and token stay empty unless the status is kTavOk, so a test that
// compares just the password still fails when the call was refused.
struct Password {
    TavStatus status = -1;
    std::string otp;
    Bytes token;
};

// One application's way to the device: by name through the TAV_ exports, or
// by instance through the TAV3_ exports.
struct Owner {
    // Both pointers are borrowed: the agent and the name must outlive the Owner and its copies.
    // With byInstance set, calls use `instance` and leave `app` aside; otherwise it is the other
    // way round.
    const Agent* agent = nullptr;
    const char* app = nullptr;
    bool byInstance = false;
    uint32_t instance = 0;

    TavStatus Start(int32_t* session) const {
        return byInstance ? agent->TAV3_StartProvisioning(instance, session)
                          : agent->TAV_StartProvisioning(app, session);
    }
    // The length comes from the vector itself, so a truncated or lengthened message reaches the
    // device with its true size, and a wrong size announced in the header is a separate kind of
    // damage.
    TavStatus Send(int32_t session, int32_t type, const Bytes& data) const {
        const auto length = static_cast<uint32_t>(data.size());
        return byInstance ? agent->TAV3_SendData(instance, session, type, length, data.data())
                          : agent->TAV_SendData(app, session, type, length, data.data());
    }
    // `len` is both capacity and answer: the caller sets the room it has, and the device writes
    // the length used or needed. It must be set anew before each call that reuses it.
    TavStatus Receive(int32_t session, int32_t type, uint16_t* len, uint8_t* out) const {
        return byInstance ? agent->TAV3_ReceiveData(instance, session, type, len, out)
                          : agent->TAV_ReceiveData(app, session, type, len, out);
    }
    // An empty `in` makes the call a plain receive. Hello relies on this to fetch the greeting
    // before there is anything to send.
    TavStatus SendAndReceive(int32_t session, int32_t type, const Bytes& in, uint16_t* len, uint8_t* out) const {
        const auto length = static_cast<uint32_t>(in.size());
        return byInstance ? agent->TAV3_SendAndReceiveData(instance, session, type, length, in.data(), len, out)
                          : agent->TAV_SendAndReceiveData(app, session, type, length, in.data(), len, out);
    }
    // By instance this is the plain send with type 600, and SvpReceive does the same for
    // receiving. In that generation the SVP form therefore reaches the same exports as the
    // separate form.
    TavStatus SvpSend(int32_t session, const Bytes& data) const {
        return byInstance ? Send(session, kProvisioningType, data)
                          : agent->TAV_ProcessSVPMessage(app, session, static_cast<uint32_t>(data.size()), data.data());
    }
    TavStatus SvpReceive(int32_t session, uint16_t* len, uint8_t* out) const {
        return byInstance ? Receive(session, kProvisioningType, len, out)
                          : agent->TAV_GetSVPMessage(app, session, len, out);
    }
    TavStatus End(int32_t session, uint16_t* len, uint8_t* out) const {
        return byInstance ? agent->TAV3_EndProvisioning(instance, session, len, out)
                          : agent->TAV_EndProvisioning(app, session, len, out);
    }
    TavStatus GetOtp(int32_t session, const Bytes& token, const Bytes& vendor, uint16_t* otpLen, uint8_t* otp,
                     uint16_t* tokenLen, uint8_t* newToken) const {
        const auto length = static_cast<uint32_t>(token.size());
        const auto vendorLength = static_cast<uint32_t>(vendor.size());
        // No vendor data is passed as a null pointer with length 0, whatever data() gives for an
        // empty vector. A null pointer with a length above 0 is refused as an invalid argument, a
        // case that needs a direct call to the export because this wrapper cannot produce it.
        const uint8_t* vendorData = vendor.empty() ? nullptr : vendor.data();
        return byInstance ? agent->TAV3_GetOTP(instance, session, length, token.data(), vendorLength, vendorData,
                                               otpLen, otp, tokenLen, newToken)
                          : agent->TAV_GetOTP(app, session, length, token.data(), vendorLength, vendorData, otpLen, otp,
                                              tokenLen, newToken);
    }

    // The password for a token and the token that follows it, given room for both.
    Password Next(const Bytes& token, int32_t session = 0, const Bytes& vendor = {}) const {
        // Sixteen bytes hold the longest password, 8 digits, and 256 hold the longest token the
        // tests see, 129 bytes. Because room for a token is offered, the device also seals the
        // advanced one, so a token at the last counter value is refused here although it still has
        // a password.
        Password answer;
        Bytes otp(16, 0xCC);
        Bytes newToken(256, 0xCC);
        uint16_t otpLen = static_cast<uint16_t>(otp.size());
        uint16_t tokenLen = static_cast<uint16_t>(newToken.size());
        answer.status = GetOtp(session, token, vendor, &otpLen, otp.data(), &tokenLen, newToken.data());
        // The lengths say how much of the buffers is the answer; the remainder still holds the
        // 0xCC filler. After a refusal they are not lengths of anything, so nothing is copied.
        if (answer.status == kTavOk) {
            answer.otp.assign(otp.begin(), otp.begin() + otpLen);
            answer.token.assign(newToken.begin(), newToken.begin() + tokenLen);
        }
        return answer;
    }

    // Fetches the greeting through the exports of the given form. Negotiated asks for the length
    // and then for the bytes, so one hello appears as two calls in the journal.
    Bytes Hello(Form form, int32_t session) const {
        switch (form) {
            case Form::Separate:
                return Negotiated(
                    [&](uint16_t* len, uint8_t* out) { return Receive(session, kProvisioningType, len, out); });
            case Form::Combined:
                // Type 600 and an empty message: with nothing to take in, the device treats this
                // as a receive and answers with the hello.
                return Negotiated([&](uint16_t* len, uint8_t* out) {
                    return SendAndReceive(session, kProvisioningType, {}, len, out);
                });
            case Form::Svp:
                return Negotiated([&](uint16_t* len, uint8_t* out) { return SvpReceive(session, len, out); });
        }
        return {};
    }

    // Sends the provision message and answers the device's acknowledgement.
    Bytes ProvisionAndAcknowledge(Form form, int32_t session, const Bytes& message) const {
        switch (form) {
            case Form::Separate:
                // In the separate and SVP forms the message is sent once, outside Negotiated,
                // because a second provision would be refused as out of order. Just the fetching
                // of the reply is repeated.
                EXPECT_EQ(Send(session, kProvisioningType, message), kTavOk);
                return Negotiated(
                    [&](uint16_t* len, uint8_t* out) { return Receive(session, kProvisioningType, len, out); });
            case Form::Combined:
                // Here the message travels in both calls of Negotiated. That works because a call
                // with too little room for the reply does not take the message, so the session is
                // still waiting for it when the second call comes.
                return Negotiated([&](uint16_t* len, uint8_t* out) {
                    return SendAndReceive(session, kProvisioningType, message, len, out);
                });
            case Form::Svp:
                EXPECT_EQ(SvpSend(session, message), kTavOk);
                return Negotiated([&](uint16_t* len, uint8_t* out) { return SvpReceive(session, len, out); });
        }
        return {};
    }

    // A whole session: start, hello, provision, acknowledgement, token.
    Bytes Provision(Form form, uint8_t digits, uint64_t counter, const std::string& secret = kRfcSecret) const {
        int32_t session = 0;
        EXPECT_EQ(Start(&session), kTavOk);
        ProvisionMessage message;
        // The provision must carry the nonce of this very session's hello, or the device answers
        // with the wrong-nonce status. Hence the hello is fetched before the message is encoded.
        message.nonce = NonceOfHello(Hello(form, session), session);
        message.digits = digits;
        message.counter = counter;
        message.secret = secret;
        const Bytes ack = ProvisionAndAcknowledge(form, session, message.Encode());
        const Bytes token = Negotiated([&](uint16_t* len, uint8_t* out) { return End(session, len, out); });
        // The check waits until the token is there, since the acknowledgement announces the
        // token's size.
        ExpectAcknowledge(ack, session, digits, counter, token.size());
        uint16_t len = 256;
        Bytes again(len);
        // The capacity of 256 would hold the token, so the status can come from the session alone:
        // a successful end removes it, and its handle is then unknown.
        EXPECT_EQ(End(session, &len, again.data()), ZorSim::kStatusUnknownSession) << "the session ended";
        return token;
    }
};

class AgentDeviceTest : public AgentSimulatorFixture {
protected:
    void SetUp() override {
        AgentSimulatorFixture::SetUp();
        // The fixture's own setup must run first, and a failed TAV_Init is fatal: GoogleTest then
        // skips the test body, so no test runs on an uninitialised agent.
        ASSERT_EQ(agent_.TAV_Init(), kTavOk);
    }

    Owner ByName(const char* app) const { return Owner{&agent_, app, false, 0}; }
    // Each call starts an instance of its own, which is why this method and Of are not const.
    // Sessions belong to the owner that started them: not even the same application name reaches a
    // by-name session through an instance.
    Owner ByInstance(const char* app) { return Owner{&agent_, app, true, StartInstance(app)}; }
    Owner Of(bool byInstance, const char* app) { return byInstance ? ByInstance(app) : ByName(app); }

    // A session of `owner` that has handed out its hello, and that hello's nonce.
    int32_t GreetedSession(const Owner& owner, Bytes& nonce) {
        int32_t session = 0;
        EXPECT_EQ(owner.Start(&session), kTavOk);
        nonce = NonceOfHello(owner.Hello(Form::Separate, session), session);
        return session;
    }

    // Expects the key to exist and to be binary, so call it after something has made the device
    // create one. A test that stores a key of another type must read the value itself.
    Bytes StoredDeviceKey() {
        DWORD type = REG_NONE;
        Bytes key;
        EXPECT_TRUE(Read(ZorSim::kDeviceKey, type, key));
        EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
        return key;
    }
};

TEST_F(AgentDeviceTest, WholeProvisioningInEachFormAndGeneration) {
    const struct {
        bool byInstance;
        Form form;
    } cases[] = {{false, Form::Separate}, {false, Form::Combined}, {false, Form::Svp},
                 {true, Form::Separate},  {true, Form::Combined},  {true, Form::Svp}};
    // The expected passwords are those of counters 0 and 1. The second is asked for with the token
    // the first call returned, which shows that this token carries the counter onwards.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.byInstance ? "by instance, " : "by name, ") + FormName(c.form));
        const Owner owner = Of(c.byInstance, "bank");
        const Bytes token = owner.Provision(c.form, 6, 0);
        EXPECT_EQ(token.size(), kTwentyByteSecretTokenSize);
        const Password first = owner.Next(token);
        ASSERT_EQ(first.status, kTavOk);
        EXPECT_EQ(first.otp, "755224");
        EXPECT_EQ(owner.Next(first.token).otp, "287082");
    }
}

TEST_F(AgentDeviceTest, PasswordsFollowTheRfcVectorsThroughTheAdvancedTokens) {
    // The `expected` member is a reference to one of the namespace's tables, which outlive the
    // array, so the four cases copy no vectors.
    const struct {
        uint8_t digits;
        uint64_t startCounter;
        const std::vector<std::string>& expected;  // by counter, from 0
    } cases[] = {{6, 0, kRfcSixDigits}, {8, 0, kRfcEightDigits}, {8, 5, kRfcEightDigits}, {6, 7, kRfcSixDigits}};
    const Owner owner = ByName("bank");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.digits) + " digits from counter " + std::to_string(c.startCounter));
        Bytes token = owner.Provision(Form::Separate, c.digits, c.startCounter);
        // The counter is also the index into the table, so a case that starts at 5 checks the last
        // five entries, beginning with 68254676. Each pass must store the returned token; with the
        // old one the device would repeat its password.
        for (uint64_t counter = c.startCounter; counter < c.expected.size(); ++counter) {
            SCOPED_TRACE(counter);
            const Password password = owner.Next(token);
            ASSERT_EQ(password.status, kTavOk);
            EXPECT_EQ(password.otp, c.expected[counter]);
            EXPECT_EQ(password.token.size(), token.size());
            // The size stays the same because just the counter changes inside a field of fixed
            // width, but the sealed bytes must differ.
            EXPECT_NE(password.token, token);
            token = password.token;
        }
    }
}

// The token is the device's only record of the counter: without a new token
// the same password comes again. Session handle and vendor data change nothing.
TEST_F(AgentDeviceTest, PasswordWithoutANewTokenRepeatsAndIgnoresSessionAndVendorData) {
    const Owner owner = ByName("bank");
    const Bytes token = owner.Provision(Form::Separate, 6, 3);
    const struct {
        int32_t session;
        Bytes vendor;
    } cases[] = {{0, {}}, {0, {0x01, 0x02, 0x03}}, {0x1234, {}}, {-1, Bytes(300, 0xAB)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.session) + " with " + std::to_string(c.vendor.size()) + " vendor bytes");
        char otp[8] = {};
        uint16_t otpLen = sizeof(otp);
        // No room for a token means that none is wanted: the null pointer is accepted and the
        // length stays 0. The token provisioned at counter 3 therefore gives 969429 in each of the
        // four cases.
        uint16_t tokenLen = 0;
        ASSERT_EQ(
            owner.GetOtp(c.session, token, c.vendor, &otpLen, reinterpret_cast<uint8_t*>(otp), &tokenLen, nullptr),
            kTavOk);
        EXPECT_EQ(std::string(otp, otpLen), kRfcSixDigits[3]);
        EXPECT_EQ(tokenLen, 0);
    }
    char otp[8] = {};
    uint16_t otpLen = sizeof(otp);
    uint16_t tokenLen = 0;
    // Four vendor bytes announced with a null pointer. The device ignores the content of vendor
    // data, but still refuses a length that has nothing behind it.
    EXPECT_EQ(agent_.TAV_GetOTP("bank", 0, static_cast<uint32_t>(token.size()), token.data(), 4, nullptr, &otpLen,
                                reinterpret_cast<uint8_t*>(otp), &tokenLen, nullptr),
              ZorSim::kStatusInvalidArgument);
}

// A session of a second-generation device, its token used through the TAV3_
// exports of a third-generation one, and back; and the other way round.
TEST_F(AgentDeviceTest, TokensWorkThroughTheExportsOfEitherGeneration) {
    const struct {
        DWORD provisioningGeneration;
        bool provisionByInstance;
    } cases[] = {{2, false}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.provisioningGeneration);
        SetDword(ZorSim::kGeneration, c.provisioningGeneration);
        // The generation must be set before the owner is made, because an owner by instance starts
        // its instance at once.
        const Owner provisioner = Of(c.provisionByInstance, "bank");
        const Bytes token = provisioner.Provision(Form::Svp, 6, 0);

        // Generation 3 answers both families of exports, so the other owner can be by instance in
        // the first case and by name in the second. Going back to the provisioning generation
        // below shows that a token advanced by one family is still good for the other.
        SetDword(ZorSim::kGeneration, 3);
        const Owner other = Of(!c.provisionByInstance, "bank");
        const Password first = other.Next(token);
        ASSERT_EQ(first.status, kTavOk);
        EXPECT_EQ(first.otp, kRfcSixDigits[0]);

        SetDword(ZorSim::kGeneration, c.provisioningGeneration);
        const Password second = provisioner.Next(first.token);
        ASSERT_EQ(second.status, kTavOk);
        EXPECT_EQ(second.otp, kRfcSixDigits[1]);
    }
}

TEST_F(AgentDeviceTest, DamagedTokensAreRefusedAndNothingIsHandedOut) {
    const Owner owner = ByName("bank");
    const Bytes token = owner.Provision(Form::Separate, 6, 0);
    ASSERT_EQ(token.size(), kTwentyByteSecretTokenSize);
    // Flips the lowest bit of one byte. The offsets follow the 81-byte layout: version at 0, IV at
    // 1 to 16, ciphertext at 17 to 48 and MAC at 49 to 80. The inner lambda copies the offset,
    // since the parameter is gone by the time the damage is applied.
    const auto flip = [](size_t offset) { return [offset](Bytes& t) { t[offset] ^= 0x01; }; };
    const struct {
        const char* damage;
        std::function<void(Bytes&)> apply;
        TavStatus expected;
    } cases[] = {
        {"version", flip(0), ZorSim::kStatusTokenRefused},
        {"first IV byte", flip(1), ZorSim::kStatusTokenRefused},
        {"last IV byte", flip(16), ZorSim::kStatusTokenRefused},
        {"first ciphertext byte", flip(17), ZorSim::kStatusTokenRefused},
        {"last ciphertext byte", flip(48), ZorSim::kStatusTokenRefused},
        {"first MAC byte", flip(49), ZorSim::kStatusTokenRefused},
        {"last MAC byte", flip(80), ZorSim::kStatusTokenRefused},
        {"last byte cut", [](Bytes& t) { t.pop_back(); }, ZorSim::kStatusTokenRefused},
        {"last block cut", [](Bytes& t) { t.resize(t.size() - 16); }, ZorSim::kStatusTokenRefused},
        {"MAC cut", [](Bytes& t) { t.resize(t.size() - 32); }, ZorSim::kStatusTokenRefused},
        {"only the IV", [](Bytes& t) { t.resize(17); }, ZorSim::kStatusTokenRefused},
        {"one byte", [](Bytes& t) { t.resize(1); }, ZorSim::kStatusTokenRefused},
        {"a byte added", [](Bytes& t) { t.push_back(0); }, ZorSim::kStatusTokenRefused},
        {"a block added", [](Bytes& t) { t.insert(t.end(), 16, 0); }, ZorSim::kStatusTokenRefused},
        {"empty", [](Bytes& t) { t.clear(); }, ZorSim::kStatusInvalidArgument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        Bytes damaged = token;
        c.apply(damaged);
        Bytes otp(16, 0xCC);
        Bytes newToken(256, 0xCC);
        uint16_t otpLen = static_cast<uint16_t>(otp.size());
        uint16_t tokenLen = static_cast<uint16_t>(newToken.size());
        // There is ample room for both answers, so a refusal can come from nothing but the token.
        // The lengths and the filler bytes must then be as they were: a caller reads no partial
        // password and is not told a size.
        EXPECT_EQ(owner.GetOtp(0, damaged, {}, &otpLen, otp.data(), &tokenLen, newToken.data()), c.expected);
        EXPECT_EQ(otpLen, otp.size());
        EXPECT_EQ(tokenLen, newToken.size());
        EXPECT_EQ(otp, Bytes(16, 0xCC));
        EXPECT_EQ(newToken, Bytes(256, 0xCC));
    }
    // Refusals leave no mark: the good token still gives the password of counter 0.
    EXPECT_EQ(owner.Next(token).otp, kRfcSixDigits[0]) << "the undamaged token";
}

TEST_F(AgentDeviceTest, MalformedProvisionMessagesAreRefusedAndLeaveTheSession) {
    const Owner owner = ByName("bank");
    Bytes nonce;
    const int32_t session = GreetedSession(owner, nonce);
    // Builds a message that is right for this session, nonce included, and applies one change to
    // it, so each refusal in the table has a single cause.
    const auto with = [&](const std::function<void(ProvisionMessage&)>& change) {
        ProvisionMessage message;
        message.nonce = nonce;
        change(message);
        return message.Encode();
    };
    // Shortens the valid 54-byte message. The case of 8 + 46 - 1 keeps 53 bytes while the header
    // still announces a body of 46.
    const auto cut = [&](size_t size) {
        Bytes message = with([](ProvisionMessage&) {});
        message.resize(size);
        return message;
    };
    // One bit in the last byte differs, so a device that compared just the start of the nonce
    // would wrongly take the message.
    Bytes otherNonce = nonce;
    otherNonce[15] ^= 0x80;
    const struct {
        const char* what;
        Bytes message;
        TavStatus expected;
    } cases[] = {
        {"empty", {}, ZorSim::kStatusMalformedMessage},
        {"part of the header", cut(5), ZorSim::kStatusMalformedMessage},
        {"the header alone", cut(8), ZorSim::kStatusMalformedMessage},
        {"last byte missing", cut(8 + 46 - 1), ZorSim::kStatusMalformedMessage},
        {"not the magic",
         [&] {
             Bytes m = with([](ProvisionMessage&) {});
             m[3] = 'X';
             return m;
         }(),
         ZorSim::kStatusMalformedMessage},
        {"version 2", with([](ProvisionMessage& m) { m.version = 2; }), ZorSim::kStatusUnsupportedVersion},
        {"version 0", with([](ProvisionMessage& m) { m.version = 0; }), ZorSim::kStatusUnsupportedVersion},
        {"a hello", with([](ProvisionMessage& m) { m.kind = 1; }), ZorSim::kStatusMalformedMessage},
        {"an acknowledgement", with([](ProvisionMessage& m) { m.kind = 3; }), ZorSim::kStatusMalformedMessage},
        {"body size one more", with([](ProvisionMessage& m) { m.bodySizeError = 1; }), ZorSim::kStatusMalformedMessage},
        {"body size one less", with([](ProvisionMessage& m) { m.bodySizeError = -1; }),
         ZorSim::kStatusMalformedMessage},
        {"7 digits", with([](ProvisionMessage& m) { m.digits = 7; }), ZorSim::kStatusMalformedMessage},
        {"0 digits", with([](ProvisionMessage& m) { m.digits = 0; }), ZorSim::kStatusMalformedMessage},
        {"10 digits", with([](ProvisionMessage& m) { m.digits = 10; }), ZorSim::kStatusMalformedMessage},
        {"secret of 15 bytes", with([](ProvisionMessage& m) { m.secret.resize(15); }), ZorSim::kStatusMalformedMessage},
        {"secret of 65 bytes", with([](ProvisionMessage& m) { m.secret.resize(65, 'x'); }),
         ZorSim::kStatusMalformedMessage},
        {"no secret", with([](ProvisionMessage& m) { m.secret.clear(); }), ZorSim::kStatusMalformedMessage},
        {"another nonce", with([&](ProvisionMessage& m) { m.nonce = otherNonce; }), ZorSim::kStatusWrongNonce},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each message goes through both ways of sending on the same session. A refusal that ended
        // or advanced the session would change the answers of all later cases.
        EXPECT_EQ(owner.Send(session, kProvisioningType, c.message), c.expected);
        uint16_t len = 64;
        Bytes reply(len, 0xCC);
        // An empty send-and-receive is a receive, and a greeted session has nothing to say.
        const TavStatus combined = c.message.empty() ? ZorSim::kStatusOutOfOrder : c.expected;
        EXPECT_EQ(owner.SendAndReceive(session, kProvisioningType, c.message, &len, reply.data()), combined);
        // The 64 bytes offered are more than the 23 of an acknowledgement, so size plays no part
        // in the status, and a refused call must leave both the length and the filler alone.
        EXPECT_EQ(len, 64);
        EXPECT_EQ(reply, Bytes(64, 0xCC));
    }
    // The unchanged message is taken at last, which shows that none of the refusals used up the
    // session or its nonce.
    EXPECT_EQ(owner.Send(session, kProvisioningType, with([](ProvisionMessage&) {})), kTavOk) << "still waiting for it";
}

TEST_F(AgentDeviceTest, SecretSizeAndDigitsAtTheirLimitsAreTaken) {
    const struct {
        size_t secretSize;
        uint8_t digits;
        size_t tokenSize;
    } cases[] = {{16, 6, 81}, {16, 8, 81}, {21, 6, 81}, {22, 6, 97}, {64, 8, 129}};
    const Owner owner = ByInstance("bank");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secretSize);
        std::string secret(c.secretSize, '\0');
        // The step of 37 makes the bytes of the secret distinct and takes some above 127, such as
        // 149 at index 4, so the secret is handled as bytes and not as text.
        for (size_t i = 0; i < secret.size(); ++i) secret[i] = static_cast<char>(i * 37 + 1);
        const Bytes token = owner.Provision(Form::Combined, c.digits, 0, secret);
        EXPECT_EQ(token.size(), c.tokenSize);
        const Password password = owner.Next(token);
        ASSERT_EQ(password.status, kTavOk);
        EXPECT_EQ(password.otp.size(), c.digits);
        EXPECT_EQ(password.otp.find_first_not_of("0123456789"), std::string::npos) << password.otp;
    }
}

TEST_F(AgentDeviceTest, CallsOutOfOrderOrOnAnotherSessionAreRefused) {
    const Owner owner = ByName("bank");
    const Owner otherApp = ByName("other");
    const Owner sameAppByInstance = ByInstance("bank");
    int32_t session = 0;
    ASSERT_EQ(owner.Start(&session), kTavOk);
    ProvisionMessage provision;
    // The steps share this buffer, `len` and the provision message. The helpers set `len` to the
    // full 256 each time, because the call before may have written a shorter length into it.
    Bytes buffer(256);
    uint16_t len = 0;
    const auto receive = [&](const Owner& o, int32_t type) {
        len = 256;
        return o.Receive(session, type, &len, buffer.data());
    };
    const auto end = [&](const Owner& o) {
        len = 256;
        return o.End(session, &len, buffer.data());
    };
    // Takes the nonce from the last reply in the buffer. It must run after the hello and before
    // another successful call overwrites it; the refused calls in between leave the hello in
    // place.
    const auto takeNonce = [&] { provision.nonce = Bytes(buffer.begin() + 12, buffer.begin() + 28); };
    // The steps form one script on one session: each expected status depends on the steps above
    // it, so they cannot be reordered or run alone. The early provision still has a zero nonce and
    // is nevertheless answered as out of order, not as a wrong nonce.
    const struct {
        const char* step;
        std::function<TavStatus()> call;
        TavStatus expected;
    } steps[] = {
        {"end before anything", [&] { return end(owner); }, ZorSim::kStatusOutOfOrder},
        {"provision before the hello", [&] { return owner.Send(session, kProvisioningType, provision.Encode()); },
         ZorSim::kStatusOutOfOrder},
        {"receive as data type 5", [&] { return receive(owner, 5); }, ZorSim::kStatusWrongDataType},
        {"send as data type 0", [&] { return owner.Send(session, 0, provision.Encode()); },
         ZorSim::kStatusWrongDataType},
        {"send and receive as data type 601",
         [&] {
             len = 256;
             return owner.SendAndReceive(session, 601, {}, &len, buffer.data());
         },
         ZorSim::kStatusWrongDataType},
        {"another application's receive", [&] { return receive(otherApp, kProvisioningType); },
         ZorSim::kStatusUnknownSession},
        {"the same name's instance", [&] { return receive(sameAppByInstance, kProvisioningType); },
         ZorSim::kStatusUnknownSession},
        {"an unknown session",
         [&] {
             len = 256;
             return owner.Receive(session + 1, kProvisioningType, &len, buffer.data());
         },
         ZorSim::kStatusUnknownSession},
        {"hello", [&] { return receive(owner, kProvisioningType); }, kTavOk},
        {"a second receive", [&] { return receive(owner, kProvisioningType); }, ZorSim::kStatusOutOfOrder},
        {"end before the provision", [&] { return end(owner); }, ZorSim::kStatusOutOfOrder},
        {"another application's provision",
         [&] {
             takeNonce();
             return otherApp.Send(session, kProvisioningType, provision.Encode());
         },
         ZorSim::kStatusUnknownSession},
        {"another application's end", [&] { return end(otherApp); }, ZorSim::kStatusUnknownSession},
        {"provision", [&] { return owner.Send(session, kProvisioningType, provision.Encode()); }, kTavOk},
        {"a second provision", [&] { return owner.Send(session, kProvisioningType, provision.Encode()); },
         ZorSim::kStatusOutOfOrder},
        {"acknowledgement", [&] { return receive(owner, kProvisioningType); }, kTavOk},
        {"a second receive after it", [&] { return receive(owner, kProvisioningType); }, ZorSim::kStatusOutOfOrder},
        {"send and receive after it",
         [&] {
             len = 256;
             return owner.SendAndReceive(session, kProvisioningType, provision.Encode(), &len, buffer.data());
         },
         ZorSim::kStatusOutOfOrder},
        {"end", [&] { return end(owner); }, kTavOk},
        {"end again", [&] { return end(owner); }, ZorSim::kStatusUnknownSession},
    };
    for (const auto& s : steps) {
        // The expectation is not fatal, so the script runs on after a mismatch. The first step
        // reported is the one to look at, since later ones may fail as a result.
        EXPECT_EQ(s.call(), s.expected) << s.step;
    }
}

// Ending before the acknowledgement was fetched is fine: the device has all it needs.
TEST_F(AgentDeviceTest, SessionEndsOnceProvisionedWithoutTheAcknowledgement) {
    const Owner owner = ByName("bank");
    Bytes nonce;
    const int32_t session = GreetedSession(owner, nonce);
    ProvisionMessage provision;
    provision.nonce = nonce;
    ASSERT_EQ(owner.Send(session, kProvisioningType, provision.Encode()), kTavOk);
    // The session is ended straight after the provision was taken, with no receive in between, and
    // the token must be just as usable.
    const Bytes token = Negotiated([&](uint16_t* len, uint8_t* out) { return owner.End(session, len, out); });
    EXPECT_EQ(owner.Next(token).otp, kRfcSixDigits[0]);
}

TEST_F(AgentDeviceTest, ShortBuffersAnswerTheLengthNeededAndChangeNothing) {
    const Owner owner = ByName("bank");
    int32_t session = 0;
    ASSERT_EQ(owner.Start(&session), kTavOk);
    Bytes buffer(200, 0xCC);
    // One byte too few. The device must write nothing, not even the 27 bytes that would fit, and
    // put the needed 28 into `len`.
    uint16_t len = kHelloSize - 1;
    EXPECT_EQ(owner.Receive(session, kProvisioningType, &len, buffer.data()), kTavBufferTooSmall);
    EXPECT_EQ(len, kHelloSize);
    EXPECT_EQ(buffer, Bytes(200, 0xCC));
    len = static_cast<uint16_t>(buffer.size());
    ASSERT_EQ(owner.Receive(session, kProvisioningType, &len, buffer.data()), kTavOk) << "the hello is still due";
    EXPECT_EQ(len, kHelloSize);
    // The byte after the hello still holds the filler, although the call was offered all 200: the
    // device writes no more than the length it reports.
    EXPECT_EQ(buffer[kHelloSize], 0xCC);
    ProvisionMessage provision;
    provision.nonce.assign(buffer.begin() + 12, buffer.begin() + 28);

    // The short call carries a valid provision message. Had the device taken it, the same message
    // sent again with enough room would be refused as out of order.
    len = kAcknowledgeSize - 1;
    EXPECT_EQ(owner.SendAndReceive(session, kProvisioningType, provision.Encode(), &len, buffer.data()),
              kTavBufferTooSmall);
    EXPECT_EQ(len, kAcknowledgeSize);
    len = kAcknowledgeSize;
    ASSERT_EQ(owner.SendAndReceive(session, kProvisioningType, provision.Encode(), &len, buffer.data()), kTavOk)
        << "the provision was not taken by the short call";

    len = kTwentyByteSecretTokenSize - 1;
    EXPECT_EQ(owner.End(session, &len, buffer.data()), kTavBufferTooSmall);
    EXPECT_EQ(len, kTwentyByteSecretTokenSize);
    len = kTwentyByteSecretTokenSize;
    ASSERT_EQ(owner.End(session, &len, buffer.data()), kTavOk) << "the session outlived the short call";
    const Bytes token(buffer.begin(), buffer.begin() + len);

    const struct {
        uint16_t otpCapacity;
        uint16_t tokenCapacity;
        TavStatus expected;
        uint16_t otpLen;
        uint16_t tokenLen;
    } cases[] = {
        {0, 0, kTavBufferTooSmall, 6, 81},
        {5, 81, kTavBufferTooSmall, 6, 81},
        {6, 80, kTavBufferTooSmall, 6, 81},
        {0, 81, kTavBufferTooSmall, 6, 81},
        {6, 0, kTavOk, 6, 0},
        {6, 81, kTavOk, 6, 81},
        {16, 200, kTavOk, 6, 81},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.otpCapacity) + ", " + std::to_string(c.tokenCapacity));
        Bytes otp(16, 0xCC);
        Bytes newToken(200, 0xCC);
        uint16_t otpLen = c.otpCapacity;
        uint16_t tokenLen = c.tokenCapacity;
        ASSERT_EQ(owner.GetOtp(0, token, {}, &otpLen, otp.data(), &tokenLen, newToken.data()), c.expected);
        EXPECT_EQ(otpLen, c.otpLen);
        EXPECT_EQ(tokenLen, c.tokenLen);
        if (c.expected == kTavOk) {
            EXPECT_EQ(std::string(otp.begin(), otp.begin() + 6), kRfcSixDigits[0]);
            EXPECT_EQ(otp[6], 0xCC);
            EXPECT_EQ(newToken[c.tokenLen], 0xCC);
            if (c.tokenLen > 0) {
                // The new token is cut to the reported 81 bytes first, since an added byte would
                // make it invalid. It must give the password of counter 1.
                EXPECT_EQ(owner.Next(Bytes(newToken.begin(), newToken.begin() + c.tokenLen)).otp, kRfcSixDigits[1]);
            }
        } else {
            EXPECT_EQ(otp, Bytes(16, 0xCC));
            EXPECT_EQ(newToken, Bytes(200, 0xCC));
        }
    }
    const Bytes eightDigitToken = owner.Provision(Form::Separate, 8, 0);
    Bytes otp(16, 0xCC);
    // Room for six digits, while this token asks for eight: the length needed comes from the
    // digits sealed in the token.
    uint16_t otpLen = 6;
    uint16_t tokenLen = 0;
    EXPECT_EQ(owner.GetOtp(0, eightDigitToken, {}, &otpLen, otp.data(), &tokenLen, nullptr), kTavBufferTooSmall);
    EXPECT_EQ(otpLen, 8);
    EXPECT_EQ(owner.GetOtp(0, eightDigitToken, {}, nullptr, otp.data(), &tokenLen, nullptr),
              ZorSim::kStatusInvalidArgument);
}

TEST_F(AgentDeviceTest, DeviceKeyIsMadeOnceAndKeptInTheSettings) {
    DWORD type = REG_NONE;
    Bytes none;
    // The key does not exist until the device needs one, so this must be checked before the first
    // provisioning.
    ASSERT_FALSE(Read(ZorSim::kDeviceKey, type, none)) << "a fresh profile has no key";
    const Bytes token = ByName("bank").Provision(Form::Separate, 6, 0);
    const Bytes key = StoredDeviceKey();
    ASSERT_EQ(key.size(), ZorSim::kDeviceKeySize);

    const Bytes again = ByName("bank").Provision(Form::Separate, 6, 0);
    EXPECT_EQ(StoredDeviceKey(), key) << "made once";
    // Both sessions used the same secret, digits and counter, so a difference between the tokens
    // has to come from the sealing itself.
    EXPECT_NE(again, token) << "each sealing has its own IV";

    Reload();
    ASSERT_EQ(agent_.TAV_Init(), kTavOk);
    // The library has to be initialised again after the reload. The token from before it still
    // opens, because its key was read back from the settings.
    EXPECT_EQ(ByName("bank").Next(token).otp, kRfcSixDigits[0]) << "the key outlives the library's memory";

    Bytes otherKey = key;
    otherKey[40] ^= 0x01;  // the MAC half
    SetBinary(ZorSim::kDeviceKey, otherKey);
    EXPECT_EQ(ByName("bank").Next(token).status, ZorSim::kStatusTokenRefused);
    // Putting the first key back makes the token good again, so the refusal changed neither the
    // token nor the stored key.
    SetBinary(ZorSim::kDeviceKey, key);
    EXPECT_EQ(ByName("bank").Next(token).otp, kRfcSixDigits[0]);

    Remove(ZorSim::kDeviceKey);
    // Without a stored key the device makes a new one even for a password request, as the check
    // below shows. Tokens sealed under the old key are then refused for good, unless that key is
    // put back.
    EXPECT_EQ(ByName("bank").Next(token).status, ZorSim::kStatusTokenRefused) << "a new device";
    EXPECT_NE(StoredDeviceKey(), key);
}

TEST_F(AgentDeviceTest, DeviceKeyOfTheWrongFormIsRefusedAndLeftAsItIs) {
    const Owner owner = ByName("bank");
    const Bytes token = owner.Provision(Form::Separate, 6, 0);
    const Bytes key = StoredDeviceKey();
    // Sizes one below and one above the required length, an empty value, and values of other
    // registry types. Each has to be reported as unusable, in contrast to a missing key, which the
    // device replaces.
    const struct {
        const char* what;
        DWORD type;
        Bytes value;
    } cases[] = {
        {"63 bytes", REG_BINARY, Bytes(63, 7)},
        {"65 bytes", REG_BINARY, Bytes(65, 7)},
        {"empty", REG_BINARY, {}},
        {"text", REG_SZ, WideTextBytes(L"not a key")},
        {"a number", REG_DWORD, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written through the registry API directly, because the cases need types and sizes of
        // their own choosing.
        ASSERT_EQ(RegSetValueExW(key_.get(), ZorSim::kDeviceKey, 0, c.type, c.value.data(),
                                 static_cast<DWORD>(c.value.size())),
                  ERROR_SUCCESS);
        EXPECT_EQ(owner.Next(token).status, ZorSim::kStatusDeviceKeyUnusable);

        Bytes nonce;
        const int32_t session = GreetedSession(owner, nonce);
        ProvisionMessage provision;
        provision.nonce = nonce;
        // The provision is taken although the key is unusable: the key is first needed when the
        // token is sealed, at the end of the session.
        ASSERT_EQ(owner.Send(session, kProvisioningType, provision.Encode()), kTavOk);
        uint16_t len = 200;
        Bytes out(len);
        EXPECT_EQ(owner.End(session, &len, out.data()), ZorSim::kStatusDeviceKeyUnusable);

        // Read directly and compared in type and bytes, since the device must not overwrite a
        // value it cannot use.
        DWORD type = REG_NONE;
        Bytes stored;
        ASSERT_TRUE(Read(ZorSim::kDeviceKey, type, stored));
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(stored, c.value);

        SetBinary(ZorSim::kDeviceKey, key);
        // With the right key restored, the same session gives its token. `len` is not set again,
        // so this also needs the refused call to have left room for the 81 bytes.
        EXPECT_EQ(owner.End(session, &len, out.data()), kTavOk) << "the session waited";
    }
}

TEST_F(AgentDeviceTest, CounterAtItsLastValueGivesAPasswordButNoNextToken) {
    const Owner owner = ByName("bank");
    // Starting one below the maximum lets the first password use UINT64_MAX - 1, and the token
    // returned with it holds UINT64_MAX, the last value there is.
    const Bytes token = owner.Provision(Form::Separate, 8, UINT64_MAX - 1);
    const Password last = owner.Next(token);
    ASSERT_EQ(last.status, kTavOk);
    EXPECT_EQ(last.otp.size(), 8u);

    Bytes otp(16, 0xCC);
    Bytes newToken(200, 0xCC);
    uint16_t otpLen = 16;
    uint16_t tokenLen = 200;
    // Room for a token asks for one with the next counter, which would overflow. The device
    // refuses the whole call and does not hand out the password alone, as the untouched buffers
    // show.
    EXPECT_EQ(owner.GetOtp(0, last.token, {}, &otpLen, otp.data(), &tokenLen, newToken.data()),
              ZorSim::kStatusCounterExhausted);
    EXPECT_EQ(otp, Bytes(16, 0xCC));
    EXPECT_EQ(newToken, Bytes(200, 0xCC));
    // With no new token wanted there is nothing to count up, so the last value still gives its
    // password. It is compared with the previous one to show that the counter had moved on.
    tokenLen = 0;
    ASSERT_EQ(owner.GetOtp(0, last.token, {}, &otpLen, otp.data(), &tokenLen, nullptr), kTavOk);
    EXPECT_EQ(otpLen, 8);
    EXPECT_NE(std::string(otp.begin(), otp.begin() + 8), last.otp);
}

TEST_F(AgentDeviceTest, JournalShowsTheStepsAndCountsButNoSecret) {
    const std::wstring journal = TempFile(L"device-journal.txt");
    SetText(ZorSim::kJournal, journal);
    const Owner owner = ByName("bank");
    Bytes nonce;
    const int32_t session = GreetedSession(owner, nonce);
    // Fatal, because the expected lines below contain this handle as a number.
    ASSERT_EQ(session, kFirstSession);
    const Bytes junk = {1, 2, 3};
    // Three bytes are less than a header. The journal records their count and the status 41, but
    // not the bytes, and the session goes on to take the real message.
    EXPECT_EQ(owner.Send(session, kProvisioningType, junk), ZorSim::kStatusMalformedMessage);
    ProvisionMessage provision;
    provision.nonce = nonce;
    const Bytes ack = Negotiated([&](uint16_t* len, uint8_t* out) {
        return owner.SendAndReceive(session, kProvisioningType, provision.Encode(), len, out);
    });
    const Bytes token = Negotiated([&](uint16_t* len, uint8_t* out) { return owner.End(session, len, out); });
    EXPECT_EQ(owner.Next(token).otp, kRfcSixDigits[0]);

    // The comparison is exact, so any added line or detail fails it. Each negotiated step shows
    // twice, first with len=0 and status 11 and then with the length asked for. The kind of
    // message appears just on calls that succeeded, and nonce, secret, password and token bytes do
    // not appear.
    const std::vector<std::string> expected = {
        "TAV_StartProvisioning app=\"bank\" -> 0 session=4096",
        "TAV_ReceiveData app=\"bank\" session=4096 type=600 len=0 -> 11 len=28",
        "TAV_ReceiveData app=\"bank\" session=4096 type=600 len=28 -> 0 len=28 reply=hello",
        "TAV_SendData app=\"bank\" session=4096 type=600 length=3 -> 41",
        "TAV_SendAndReceiveData app=\"bank\" session=4096 type=600 length=54 len=0 -> 11 len=23",
        "TAV_SendAndReceiveData app=\"bank\" session=4096 type=600 length=54 len=23 -> 0 len=23 message=provision "
        "reply=acknowledge",
        "TAV_EndProvisioning app=\"bank\" session=4096 len=0 -> 11 len=81",
        "TAV_EndProvisioning app=\"bank\" session=4096 len=81 -> 0 len=81",
        "TAV_GetOTP app=\"bank\" session=0 tokenLength=81 vendorLength=0 otpLen=16 newTokenLen=256 -> 0 otpLen=6 "
        "newTokenLen=81",
    };
    EXPECT_EQ(ReadLines(journal), expected);
}

}  // namespace
