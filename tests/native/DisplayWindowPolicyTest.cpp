/*
 * Asks DisplayWindowChangeAfter what to do with the display window after a named method has
 * answered, and compares the result with Show, Hide or Keep. Show needs mekEstablishSession and
 * both return codes equal to the number 0. The two methods that end a session hide the window
 * without regard to their answer, and the other names tried leave it alone.
 */
#include "DisplayWindowPolicy.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

TEST(DisplayWindowPolicy, ShownOnlyForAnOpenedSession) {
    // A missing code, a null answer, the text "0" and 0.5 all keep the window. 0.5 would turn into
    // 0 if it were converted to an integer before the comparison.
    const struct {
        json answer;
        DisplayWindowChange change;
    } cases[] = {
        {{{"pluginRetCode", 0}, {"fnRetCode", 0}}, DisplayWindowChange::Show},
        // The display refused the session (no initialisation, say): the control still answers 0.
        {{{"pluginRetCode", 0}, {"fnRetCode", 3}}, DisplayWindowChange::Keep},
        // The session is there but its events could not be registered.
        {{{"pluginRetCode", 16}, {"fnRetCode", 9}}, DisplayWindowChange::Keep},
        // No display library.
        {{{"pluginRetCode", 10}, {"fnRetCode", 34}}, DisplayWindowChange::Keep},
        // The control has no window.
        {nullptr, DisplayWindowChange::Keep},
        {{{"pluginRetCode", 0}}, DisplayWindowChange::Keep},
        {{{"pluginRetCode", "0"}, {"fnRetCode", "0"}}, DisplayWindowChange::Keep},
        {{{"pluginRetCode", 0.5}, {"fnRetCode", 0}}, DisplayWindowChange::Keep},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayWindowChangeAfter("mekEstablishSession", c.answer), c.change) << c.answer.dump();
}

TEST(DisplayWindowPolicy, HiddenWhenTheSessionEndsWhateverTheAnswer) {
    // The answers include a failure without fnRetCode and a null, so the answer must not be able
    // to stop the hiding or throw.
    for (const char* method : {"mekCloseSession", "mekDeInit"})
        for (const json& answer : {json{{"pluginRetCode", 0}, {"fnRetCode", 0}}, json{{"pluginRetCode", 10}}, json()})
            EXPECT_EQ(DisplayWindowChangeAfter(method, answer), DisplayWindowChange::Hide) << method << answer.dump();
}

TEST(DisplayWindowPolicy, OtherMethodsLeaveItAsItIs) {
    const json success{{"pluginRetCode", 0}, {"fnRetCode", 0}};
    // "mekestablishsession" differs from the real name in case alone: names are compared exactly,
    // even with a successful answer.
    for (const char* method : {"mekInit", "mekCreateStdImage", "mekProcessSubmitAndGetResponse", "tavInit",
                               "mekestablishsession", "getVersion"})
        EXPECT_EQ(DisplayWindowChangeAfter(method, success), DisplayWindowChange::Keep) << method;
}

}  // namespace
