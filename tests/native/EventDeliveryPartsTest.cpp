// The portable parts of event delivery: the outbox of payloads, the route
// table, the retry of a post into a full queue and the button message in
// delivery.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "events/AgentRouteTable.h"
#include "events/ButtonInDelivery.h"
#include "events/EventOutbox.h"
#include "events/EventPayload.h"
#include "events/PendingDisplayEvents.h"
#include "events/PostRetry.h"

using OrvexWebAPI::AgentRouteTable;
using OrvexWebAPI::ButtonInDelivery;
using OrvexWebAPI::ButtonMessage;
using OrvexWebAPI::EventOutbox;
using OrvexWebAPI::EventPayload;
using OrvexWebAPI::PendingDisplayEvents;
using OrvexWebAPI::PostOutcome;
using OrvexWebAPI::PostWithRetry;

namespace {

// Two windows, told apart by their addresses only.
int windows[2];
const void* const A = &windows[0];
const void* const B = &windows[1];

// The address of byte is valid only until this function returns, so the payload has to be built
// here, from a living byte.
std::unique_ptr<EventPayload> Payload(const char* name, uint8_t byte = 1) {
    return std::make_unique<EventPayload>(name, &byte, 1, 2);
}

// For tests where the window's state plays no part: Put is told that the window is still
// registered.
bool Open() { return true; }

std::chrono::steady_clock::duration NoWait() { return std::chrono::steady_clock::duration::zero(); }

std::vector<std::string> NamesOf(const EventOutbox::Batch& batch) {
    std::vector<std::string> names;
    for (const auto& payload : batch) names.push_back(payload->AppName());
    return names;
}

class Outbox : public ::testing::Test {
protected:
    void TearDown() override {
        outbox_.DropAll();
        EXPECT_EQ(EventPayload::Outstanding(), 0);
    }
    EventOutbox::Putting Put(const void* window, const char* name) {
        return outbox_.Put(window, Payload(name), Open, NoWait);
    }
    EventOutbox outbox_;
};

TEST_F(Outbox, AKeyIsTakenOnceAndOnlyForItsWindow) {
    const EventOutbox::Putting put = Put(A, "a");
    EXPECT_NE(put.key, 0u);
    EXPECT_TRUE(put.post);
    EXPECT_TRUE(outbox_.Take(put.key, B).empty()) << "another window's message";
    EXPECT_TRUE(outbox_.Take(put.key + 1, A).empty()) << "a key never given";
    EXPECT_TRUE(outbox_.Take(0, A).empty()) << "a message that carries no key";
    const auto taken = outbox_.Take(put.key, A);
    EXPECT_EQ(NamesOf(taken), std::vector<std::string>{"a"});
    EXPECT_TRUE(outbox_.Take(put.key, A).empty()) << "taken twice";
}

// One message at a time per window: what comes while it is under way goes
// with it, in the order it came; what comes after it was taken needs a
// message of its own, whose key the old message does not carry.
TEST_F(Outbox, AMessageUnderWayTakesAlongWhatComesBeforeItIsTakenInOrder) {
    const EventOutbox::Putting first = Put(A, "1");
    ASSERT_TRUE(first.post);
    for (const char* name : {"2", "3"}) {
        const EventOutbox::Putting joined = Put(A, name);
        EXPECT_FALSE(joined.post) << name;
        EXPECT_EQ(joined.key, first.key) << name;
    }
    const EventOutbox::Putting other = Put(B, "b");
    EXPECT_TRUE(other.post) << "another window's message";
    EXPECT_EQ(NamesOf(outbox_.Take(first.key, A)), (std::vector<std::string>{"1", "2", "3"}));

    const EventOutbox::Putting next = Put(A, "4");
    EXPECT_TRUE(next.post) << "after the take";
    EXPECT_NE(next.key, first.key);
    EXPECT_TRUE(outbox_.Take(first.key, A).empty()) << "the old message again";
    EXPECT_EQ(NamesOf(outbox_.Take(next.key, A)), std::vector<std::string>{"4"});
    EXPECT_EQ(NamesOf(outbox_.Take(other.key, B)), std::vector<std::string>{"b"});
}

// A display event posted behind a batch's message seals the batch: what
// comes after it goes into a batch of its own, retrieved after that event.
TEST_F(Outbox, ASealedBatchTakesNothingThatCameAfterTheSeal) {
    const EventOutbox::Putting first = Put(A, "1");
    const EventOutbox::Putting other = Put(B, "b");
    outbox_.SealAll();
    const EventOutbox::Putting second = Put(A, "2");
    EXPECT_TRUE(second.post);
    EXPECT_NE(second.key, first.key);
    EXPECT_FALSE(Put(A, "3").post) << "joins the batch after the seal";
    EXPECT_TRUE(Put(B, "b2").post) << "every window's batch is sealed";
    EXPECT_EQ(NamesOf(outbox_.Take(first.key, A)), std::vector<std::string>{"1"});
    EXPECT_EQ(NamesOf(outbox_.Take(second.key, A)), (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(NamesOf(outbox_.Take(other.key, B)), std::vector<std::string>{"b"});
    outbox_.Withdraw(first.key, A);
    EXPECT_EQ(EventPayload::Outstanding(), 1) << "b2 waits still";
}

// The first batch's post is still under way when a display event seals it
// and a later batch's message goes ahead: that message brings both, in order,
// and the first's message, when it comes, takes nothing.
TEST_F(Outbox, AMessageThatOvertakesAnEarlierOneBringsItAlongInOrder) {
    const EventOutbox::Putting first = Put(A, "1");
    outbox_.SealAll();
    const EventOutbox::Putting second = Put(A, "2");
    EXPECT_EQ(NamesOf(outbox_.Take(second.key, A)), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(outbox_.Take(first.key, A).empty());

    const EventOutbox::Putting failed = Put(A, "3");
    outbox_.SealAll();
    const EventOutbox::Putting posted = Put(A, "4");
    outbox_.Withdraw(failed.key, A);
    EXPECT_EQ(NamesOf(outbox_.Take(posted.key, A)), std::vector<std::string>{"4"}) << "a withdrawn batch alone goes";
}

// Puts from several threads against takes: each payload comes out exactly
// once, in each thread's order, and every take that found something was
// asked for by a put that answered post.
TEST_F(Outbox, RacingPutsAndTakesLoseReorderAndDuplicateNothing) {
    constexpr int kThreads = 3;
    constexpr int kEach = 3000;
    std::mutex posted_lock;
    std::vector<uint32_t> posted;
    std::atomic<int> finished{0};
    std::vector<std::thread> agents;
    for (int t = 0; t < kThreads; ++t) {
        agents.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const std::string name = std::to_string(t) + ":" + std::to_string(i);
                const EventOutbox::Putting put = outbox_.Put(A, Payload(name.c_str()), Open, NoWait);
                if (!put.post) continue;
                std::lock_guard<std::mutex> hold(posted_lock);
                posted.push_back(put.key);
            }
            ++finished;
        });
    }
    std::vector<int> next(kThreads, 0);
    int seen = 0;
    const auto takePosted = [&] {
        std::vector<uint32_t> keys;
        {
            std::lock_guard<std::mutex> hold(posted_lock);
            keys.swap(posted);
        }
        for (const uint32_t key : keys) {
            for (const std::string& name : NamesOf(outbox_.Take(key, A))) {
                const int thread = std::stoi(name.substr(0, name.find(':')));
                const int number = std::stoi(name.substr(name.find(':') + 1));
                EXPECT_EQ(number, next[thread]) << name;
                next[thread] = number + 1;
                ++seen;
            }
        }
    };
    while (finished < kThreads) takePosted();
    for (auto& agent : agents) agent.join();
    takePosted();
    EXPECT_EQ(seen, kThreads * kEach);
    EXPECT_EQ(next, std::vector<int>(kThreads, kEach));
}

// The window's registration is asked under the outbox's lock: a drop for
// the window waits for the put that found it open, and takes its payload.
TEST_F(Outbox, NothingIsKeptForAClosedWindowAndADropWaitsForAPutUnderWay) {
    EXPECT_EQ(outbox_.Put(A, Payload("late"), [] { return false; }, NoWait).key, 0u);
    EXPECT_EQ(EventPayload::Outstanding(), 0);

    std::thread dropper;
    const EventOutbox::Putting put = outbox_.Put(A, Payload("racing"), [&] {
        dropper = std::thread([&] { outbox_.DropWindow(A); });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return true;
    }, NoWait);
    dropper.join();
    EXPECT_NE(put.key, 0u);
    EXPECT_TRUE(outbox_.Take(put.key, A).empty());
    EXPECT_EQ(EventPayload::Outstanding(), 0);
}

// A full backlog makes the agent's thread wait until the page's thread takes
// it, or gives the payload up when the wait allowed ends first. It counts
// the payloads of every batch of the window.
TEST(OutboxBacklog, AFullBacklogWaitsForATakeOrGivesUpWhenItsTimeIsOut) {
    EventOutbox outbox(3);
    const EventOutbox::Putting first = outbox.Put(A, Payload("1"), Open, NoWait);
    outbox.Put(A, Payload("2"), Open, NoWait);
    outbox.SealAll();
    const EventOutbox::Putting sealedOff = outbox.Put(A, Payload("after the seal"), Open, NoWait);
    EXPECT_EQ(outbox.Put(A, Payload("no room"), Open, NoWait).key, 0u);
    EXPECT_EQ(EventPayload::Outstanding(), 3);
    EXPECT_TRUE(outbox.Put(B, Payload("b"), Open, NoWait).post) << "another window has room";

    std::thread page([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(NamesOf(outbox.Take(first.key, A)), (std::vector<std::string>{"1", "2"}));
    });
    const EventOutbox::Putting waited =
        outbox.Put(A, Payload("3"), Open, [] { return std::chrono::steady_clock::duration(std::chrono::seconds(20)); });
    page.join();
    EXPECT_FALSE(waited.post) << "joins the batch after the seal";
    EXPECT_EQ(NamesOf(outbox.Take(sealedOff.key, A)), (std::vector<std::string>{"after the seal", "3"}));
    outbox.DropAll();
    EXPECT_EQ(EventPayload::Outstanding(), 0);
}

TEST_F(Outbox, AWithdrawnMessageFreesWhatItWouldHaveTaken) {
    const EventOutbox::Putting put = Put(A, "1");
    Put(A, "2");
    const EventOutbox::Putting other = Put(B, "b");
    outbox_.Withdraw(put.key + 100, A);
    outbox_.Withdraw(other.key, A);
    EXPECT_EQ(EventPayload::Outstanding(), 3) << "keys not under way for A";
    outbox_.Withdraw(put.key, A);
    EXPECT_EQ(EventPayload::Outstanding(), 1);
    EXPECT_TRUE(Put(A, "3").post) << "the next payload needs a message of its own";
}

struct Dropping {
    const char* name;
    void (*drop)(EventOutbox&);
    long left;  // of two payloads for A (one held back) and one for B
};

TEST_F(Outbox, DroppingFreesWhatWaits) {
    const Dropping cases[] = {
        {"window A", [](EventOutbox& box) { box.DropWindow(A); }, 1},
        {"window B", [](EventOutbox& box) { box.DropWindow(B); }, 2},
        {"all", [](EventOutbox& box) { box.DropAll(); }, 0},
    };
    for (const Dropping& c : cases) {
        SCOPED_TRACE(c.name);
        const EventOutbox::Putting held = Put(A, "held");
        EventOutbox::Batch taken = outbox_.Take(held.key, A);
        ASSERT_EQ(taken.size(), 1u);
        outbox_.Defer(7, EventOutbox::Parcel{A, std::move(taken.front())});
        Put(A, "a");
        Put(B, "b");
        ASSERT_EQ(EventPayload::Outstanding(), 3);
        c.drop(outbox_);
        EXPECT_EQ(EventPayload::Outstanding(), c.left);
        outbox_.DropAll();
    }
}

TEST_F(Outbox, HeldBackPayloadsComeOutInArrivalOrderPerThread) {
    for (const char* name : {"1", "2", "3"}) outbox_.Defer(7, EventOutbox::Parcel{A, Payload(name)});
    outbox_.Defer(8, EventOutbox::Parcel{B, Payload("other thread")});
    std::vector<std::string> order;
    // A parcel without a payload marks the end of what waits for thread 7; the parcel for thread 8
    // must not turn up here.
    for (auto parcel = outbox_.TakeDeferred(7); parcel.payload; parcel = outbox_.TakeDeferred(7))
        order.push_back(parcel.payload->AppName());
    EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "3"}));
    const auto other = outbox_.TakeDeferred(8);
    ASSERT_NE(other.payload, nullptr);
    EXPECT_EQ(other.window, B);
}

// Each display event posted is taken once, by the message that carries its
// key to its own window; any other message (another program's, or one left
// from a session that has ended) takes nothing.
TEST(PendingDisplayEvents, EachEventIsTakenOnceByItsOwnMessageWhileItsSessionIsOpen) {
    PendingDisplayEvents pending;
    EXPECT_EQ(pending.Put(A), 0u) << "before the session";
    pending.Open(A);
    pending.Open(B);
    const uint32_t first = pending.Put(A);
    const uint32_t second = pending.Put(A);
    const uint32_t other = pending.Put(B);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_FALSE(pending.Take(0, A)) << "a message that carries no key";
    EXPECT_FALSE(pending.Take(other, A)) << "another window's key";
    EXPECT_TRUE(pending.Take(second, A));
    EXPECT_TRUE(pending.Take(first, A));
    EXPECT_FALSE(pending.Take(first, A)) << "taken twice";
    pending.Close(B);
    EXPECT_FALSE(pending.Take(other, B)) << "an event of a session that has ended";
    EXPECT_EQ(pending.Put(B), 0u) << "after the session";
    pending.Open(B);
    EXPECT_TRUE(pending.Take(pending.Put(B), B));
}

TEST(PendingDisplayEvents, HeldBackEventsComeOutInArrivalOrderPerThreadAndGoWithTheirSession) {
    PendingDisplayEvents pending;
    pending.Defer(7, A, 1);
    pending.Defer(7, B, 2);
    pending.Defer(7, A, 3);
    pending.Defer(8, B, 1);
    pending.Close(B);
    EXPECT_EQ(pending.EarliestDeferred(8), std::nullopt);
    EXPECT_EQ(pending.TakeDeferred(8), nullptr);
    std::vector<uint64_t> arrivals;
    while (const auto arrival = pending.EarliestDeferred(7)) {
        arrivals.push_back(*arrival);
        EXPECT_EQ(pending.TakeDeferred(7), A);
    }
    EXPECT_EQ(arrivals, (std::vector<uint64_t>{1, 3}));
    EXPECT_EQ(pending.TakeDeferred(7), nullptr);
}

TEST(EventPayloadName, ScriptSeesAtMost32BytesWhileTheRouteKeepsTheWholeName) {
    struct Case {
        const char* name;
        std::string script;
    };
    const std::string forty(40, 'n');
    const std::string thirtyTwo = forty.substr(0, 32);
    // Cases at the limit: 32 bytes pass whole, 40 are cut to 32, and a null name reads as an empty
    // one.
    const Case cases[] = {
        {nullptr, ""}, {"", ""}, {"short", "short"}, {thirtyTwo.c_str(), thirtyTwo}, {forty.c_str(), thirtyTwo}};
    for (const Case& c : cases) {
        EventPayload payload(c.name, nullptr, 0, 0);
        EXPECT_EQ(payload.ScriptName(), c.script);
        // The null name is replaced before comparing, because a std::string must not be compared
        // with a null pointer.
        EXPECT_EQ(payload.AppName(), c.name == nullptr ? "" : c.name);
    }
}

TEST(AgentRoutes, EachNameHasOneOwnerAndAnOwnerGoesWithAllItsRoutes) {
    AgentRouteTable routes;
    EXPECT_TRUE(routes.AddApp("x", A));
    EXPECT_FALSE(routes.AddApp("x", B)) << "a name routed twice";
    EXPECT_TRUE(routes.AddApp("y", A));
    EXPECT_TRUE(routes.AddApp("z", B));
    // The handle is given before the instance has an id; SetInstanceId adds the id later through
    // that handle.
    const uintptr_t first = routes.AddInstance(A, "i");
    const uintptr_t second = routes.AddInstance(A, "j");
    EXPECT_NE(first, second);
    routes.SetInstanceId(first, 5);
    EXPECT_EQ(routes.AppsOf(A), (std::vector<std::string>{"x", "y"}));
    ASSERT_TRUE(routes.Instance(first));
    EXPECT_EQ(routes.Instance(first)->appName, "i");
    EXPECT_EQ(routes.Instance(first)->instanceId, 5u);
    // Both the owner and the id must match, so B cannot remove A's instance 5.
    EXPECT_FALSE(routes.RemoveInstanceOf(B, 5)) << "another owner's instance";
    // Takes the names x and y and both instances, also the second, which never got an id. B's
    // route z stays.
    routes.RemoveOwner(A);
    EXPECT_FALSE(routes.OwnerHasRoutes(A));
    EXPECT_FALSE(routes.OwnerOfApp("x"));
    EXPECT_FALSE(routes.Instance(second));
    EXPECT_EQ(routes.OwnerOfApp("z"), B);
    EXPECT_FALSE(routes.Empty());
    routes.RemoveApp("z");
    EXPECT_TRUE(routes.Empty());
}

// post answers the outcomes in turn, the last one for ever after.
struct Posting {
    const char* name;
    std::vector<PostOutcome> outcomes;
    bool posted;
    size_t tries;  // 0: as many as the time allows (more than the outcomes listed)
};

TEST(PostRetry, AFullQueueIsTriedAgainWithinTheTimeAllowedAndOtherRefusalsEndAtOnce) {
    const Posting cases[] = {
        {"posted at once", {PostOutcome::Posted}, true, 1},
        {"refused at once", {PostOutcome::Refused}, false, 1},
        {"full, then room", {PostOutcome::QueueFull, PostOutcome::QueueFull, PostOutcome::Posted}, true, 3},
        {"full, then refused", {PostOutcome::QueueFull, PostOutcome::Refused}, false, 2},
        {"full for good", {PostOutcome::QueueFull}, false, 0},
    };
    for (const Posting& c : cases) {
        SCOPED_TRACE(c.name);
        size_t tries = 0;
        // Each try moves one outcome on, and min holds the index at the last: for three outcomes
        // the calls read 0, 1, 2, 2 and so on. The 20 ms end the case whose queue never has room.
        const bool posted = PostWithRetry([&] { return c.outcomes[std::min(tries++, c.outcomes.size() - 1)]; }, [] {},
                                          std::chrono::milliseconds(20));
        EXPECT_EQ(posted, c.posted);
        // For the queue that stays full the number of tries depends on the machine, so the test
        // asks for more than one and no exact count.
        if (c.tries != 0)
            EXPECT_EQ(tries, c.tries);
        else
            EXPECT_GT(tries, c.outcomes.size());
    }
}

constexpr ButtonMessage kPress{true, 82, 88, 0};

struct NotTheRepeatCase {
    const char* name;
    ButtonMessage message;
};

// Each message differs from kPress in a single field, so all four fields have to take part in the
// comparison.
const NotTheRepeatCase kNotTheRepeat[] = {
    {"ReleaseAtThePoint", {false, 82, 88, 0}},
    {"OtherX", {true, 83, 88, 0}},
    {"OtherY", {true, 82, 87, 0}},
    {"OtherExtraInformation", {true, 82, 88, 0xFF515700}},
};

// The repeat is recognised once: the same message after it is a new press.
TEST(ButtonInDelivery, TheMessageInDeliveryIsSeenAgainOnceAndNothingElseIs) {
    EXPECT_FALSE(ButtonInDelivery::SeenAgain(kPress));
    // The message counts as in delivery for as long as this object lives.
    const ButtonInDelivery delivery(kPress);
    for (const NotTheRepeatCase& c : kNotTheRepeat) {
        SCOPED_TRACE(c.name);
        // A message that does not match must not use up the recognition, which is still needed
        // below.
        EXPECT_FALSE(ButtonInDelivery::SeenAgain(c.message));
    }
    // Starts as true, so the other thread must really answer false: a delivery is known only on
    // the thread that began it. The join makes it right to read the result.
    bool elsewhere = true;
    std::thread other([&] { elsewhere = ButtonInDelivery::SeenAgain(kPress); });
    other.join();
    EXPECT_FALSE(elsewhere);
    EXPECT_TRUE(ButtonInDelivery::SeenAgain(kPress));
    EXPECT_FALSE(ButtonInDelivery::SeenAgain(kPress));
}

TEST(ButtonInDelivery, AnEndedDeliveryLeavesTheOuterOneAsItWas) {
    const ButtonInDelivery outer(kPress);
    {
        const ButtonInDelivery inner(ButtonMessage{false, 82, 88, 0});
        // While the inner delivery lasts it hides the outer one, so the outer press is not
        // recognised, and asking must not use it up.
        EXPECT_FALSE(ButtonInDelivery::SeenAgain(kPress));
    }
    // The end of the inner scope brings the outer delivery back, with its one recognition still
    // open.
    EXPECT_TRUE(ButtonInDelivery::SeenAgain(kPress));
}

}  // namespace
