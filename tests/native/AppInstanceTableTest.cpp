/*
 * Checks that a row of the instance table counts only while the agent epoch stored in it is the
 * current one. Each row carries the epoch read when its instance started, and EndAgentEpoch makes
 * rows of earlier epochs invisible to the table's queries. The epoch outlives a single table, so
 * the tests read it afresh and expect no fixed number.
 */
#include "agent/AppInstanceTable.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "agent/AgentEpoch.h"

namespace {

using OrvexWebAPI::AppInstance;
using OrvexWebAPI::AppInstanceTable;
using OrvexWebAPI::CurrentAgentEpoch;
using OrvexWebAPI::EndAgentEpoch;

// What a control could still do with instance 1 of "demo".
struct Reach {
    bool found;
    bool held;
    std::vector<uint32_t> takenAtRelease;
    bool empty;
};

// TakeStartedOnDemand comes last because taking may change the table that the other three answers
// describe.
Reach ReachOf(AppInstanceTable& table) {
    const bool found = table.Find("demo").has_value();
    const bool held = table.HoldsInstance(1);
    const bool empty = table.Empty();
    return Reach{found, held, table.TakeStartedOnDemand(), empty};
}

TEST(AppInstanceTable, AnInstanceIsTheControlsOnlyInTheAgentLifeThatStartedIt) {
    const struct {
        const char* label;
        int endedBeforeAdd;  // lives ended between the start and the row
        int endedAfterAdd;
        Reach reach;
    } cases[] = {
        {"this life", 0, 0, {true, true, {1}, false}},
        {"the agent deinitialised since", 0, 1, {false, false, {}, true}},
        {"deinitialised twice since", 0, 2, {false, false, {}, true}},
        {"deinitialised while it started", 1, 0, {false, false, {}, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        AppInstanceTable table;
        const uint32_t epoch = CurrentAgentEpoch();
        for (int i = 0; i < c.endedBeforeAdd; ++i) EndAgentEpoch();
        // The epoch was read before the first loop, so with endedBeforeAdd 1 the row is stale from
        // the moment it is added.
        table.Add("demo", AppInstance{1, false, epoch});
        for (int i = 0; i < c.endedAfterAdd; ++i) EndAgentEpoch();
        const Reach reach = ReachOf(table);
        EXPECT_EQ(reach.found, c.reach.found);
        EXPECT_EQ(reach.held, c.reach.held);
        EXPECT_EQ(reach.takenAtRelease, c.reach.takenAtRelease);
        EXPECT_EQ(reach.empty, c.reach.empty);
    }
}

// A stale row of another name holding the same identifier is not the one removed.
TEST(AppInstanceTable, RemovingAnInstanceKeepsTheRowOfThisLife) {
    AppInstanceTable table;
    table.Add("old", AppInstance{1, false, CurrentAgentEpoch()});
    EndAgentEpoch();
    table.Add("new", AppInstance{2, true, CurrentAgentEpoch()});
    table.Add("demo", AppInstance{1, true, CurrentAgentEpoch()});
    // "old" and "demo" both carry identifier 1, and "old" was added first, so a removal that took
    // the first match without comparing epochs would leave "demo" findable.
    table.RemoveInstance(1);
    EXPECT_FALSE(table.Find("demo"));
    // This holds whether or not the stale row is still stored, since its epoch has ended.
    EXPECT_FALSE(table.Find("old"));
    const std::optional<AppInstance> kept = table.Find("new");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->instanceId, 2u);
    EXPECT_FALSE(table.Empty());
}

}  // namespace
