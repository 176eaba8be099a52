// Fault injection rules: by operation, object, name, first call and count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/fault.h"

namespace {

// Asks the fault table about a series of calls and writes each answer into a pattern, X for a call
// that must fail and a dot for one that goes through. Rules come from text or from SetFault, and
// both feed the same table as the call counts. That table outlives a test, so each test clears it
// before setting its own rules and again at the end; a leftover rule or count would shift the next
// pattern. Asking is itself counted, so the order and number of FaultHit calls matter.
struct Call {
    const void* object;
    std::u16string name;
};

std::string Hits(const std::string& op, const std::vector<Call>& calls) {
    std::string pattern;
    for (const Call& c : calls)
        pattern +=
            standin::FaultHit(standin::FaultOperation::Named(op), c.object, c.name) ? 'X' : '.';
    return pattern;
}

TEST(Fault, RulesFromTextPickTheFailingCalls) {
    int a = 0, b = 0;
    std::vector<Call> plain(5, Call{nullptr, u""});
    std::vector<Call> named = {{&a, u"P1"}, {&b, u"P2"}, {&a, u"P1"}, {&b, u"P2"}, {&a, u"P1"}};
    struct Case {
        // After the operation, @ limits a rule to a name, # gives the first failing call and * how
        // many fail from there. The # counts only calls the rule matches: with P1 at calls 1, 3
        // and 5, tvedTrans@P1#2 starts at call 3. Commas separate rules, and blanks around them
        // are ignored.
        const char* rule;
        const std::vector<Call>* calls;
        const char* pattern;
    } cases[] = {
        {"tvedTrans", &plain, "XXXXX"},
        {"tvedTrans#3", &plain, "..XXX"},
        {"tvedTrans*2", &plain, "XX..."},
        {"tvedTrans#2*1", &plain, ".X..."},
        {"tvedTrans@P2", &named, ".X.X."},
        {"tvedTrans@P1#2", &named, "..X.X"},  // the 2nd call for P1
        {"tvedGetVar", &plain, "....."},
        {" tvedTrans@P2*1 , tvedTrans#5 ", &named, ".X..X"},
    };
    for (const Case& c : cases) {
        // Clearing also restarts the counting, so #3 means the third call of this row and not of
        // the whole loop.
        standin::ClearFaults();
        std::string error;
        ASSERT_TRUE(standin::SetFaultsFromText(c.rule, &error)) << c.rule << ": " << error;
        EXPECT_EQ(Hits("tvedTrans", *c.calls), c.pattern) << c.rule;
    }
    standin::ClearFaults();
}

TEST(Fault, RulesByObjectPointerCountPerObject) {
    standin::ClearFaults();
    int a = 0, b = 0;
    // The calls for b are the 1st, 4th and 5th. The second of them fails, and the count of 1 lets
    // the 5th through.
    standin::SetFault("op", &b, 2, 1);
    EXPECT_EQ(Hits("op", {{&b, u""}, {&a, u""}, {&a, u""}, {&b, u""}, {&b, u""}}), "...X.");
    // The operation's total includes the calls for a, which the rule did not match.
    EXPECT_EQ(standin::FaultCallCount("op"), 5);
    standin::ClearFaults();
    EXPECT_EQ(standin::FaultCallCount("op"), 0);
}

TEST(Fault, ObjectNamesAreMadeOnlyForRulesByNameOfTheOperation) {
    struct Case {
        const char* rules;
        int made;  // names made over the five calls
        const char* pattern;
    } cases[] = {
        {"", 0, "....."},
        {"PipeName", 0, "XXXXX"},
        {"PipeName#2", 0, ".XXXX"},
        {"StructureName@P1", 0, "....."},
        {"PipeName@P1", 5, "XXXXX"},
        {"PipeName@P2", 5, "....."},
        {"PipeName@P2,PipeName@P1#4", 5, "...XX"},  // one name per call for both rules
    };
    for (const Case& c : cases) {
        standin::ClearFaults();
        std::string error;
        ASSERT_TRUE(standin::SetFaultsFromText(c.rules, &error)) << c.rules << ": " << error;
        int made = 0;
        // Passed as a callable, so a name is built only if FaultHit invokes it; made shows how
        // often that happened.
        auto name = [&made] {
            ++made;
            return std::u16string(u"P1");
        };
        std::string pattern;
        for (int i = 0; i < 5; ++i)
            pattern += standin::FaultHit("PipeName", nullptr, name) ? 'X' : '.';
        EXPECT_EQ(pattern, c.pattern) << c.rules;
        EXPECT_EQ(made, c.made) << c.rules;
    }
    standin::ClearFaults();
}

TEST(Fault, CallsAreCountedPerOperationWhetherOrNotRulesAreSet) {
    standin::ClearFaults();
    EXPECT_EQ(standin::FaultCallCount("counted"), 0);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(standin::FaultHit("counted"));
    // An operation named at run time, or by the same text elsewhere, is the
    // same operation.
    const std::string named = std::string("count") + "ed";
    EXPECT_FALSE(standin::FaultHit(standin::FaultOperation::Named(named)));
    static constexpr char kSameText[] = "counted";
    EXPECT_FALSE(standin::FaultHit(kSameText));
    EXPECT_EQ(standin::FaultCallCount("counted"), 5);
    EXPECT_EQ(standin::FaultCallCount("count"), 0);
    // A rule counts from the moment it is set: five calls have gone before, yet its second call is
    // the 7th in total, so the 7th and 8th fail.
    standin::SetFault("counted", nullptr, 2, 2);
    std::string pattern;
    pattern += standin::FaultHit("counted") ? 'X' : '.';
    pattern += standin::FaultHit(kSameText) ? 'X' : '.';
    pattern += standin::FaultHit(kSameText) ? 'X' : '.';
    EXPECT_EQ(pattern, ".XX");
    EXPECT_EQ(standin::FaultCallCount("counted"), 8);
    standin::ClearFaults();

    // A rule set before the operation is first asked for applies to it.
    standin::SetFault("later", nullptr, 2, 1);
    EXPECT_EQ(Hits("later", {{nullptr, u""}, {nullptr, u""}, {nullptr, u""}}), ".X.");
    EXPECT_EQ(standin::FaultCallCount("later"), 3);
    EXPECT_FALSE(standin::FaultHit("counted"));
    EXPECT_EQ(standin::FaultCallCount("counted"), 1);

    standin::ClearFaults();
    EXPECT_EQ(standin::FaultCallCount("counted"), 0);
    EXPECT_EQ(standin::FaultCallCount("later"), 0);
    EXPECT_FALSE(standin::FaultHit("later"));
}

TEST(Fault, OperationsWithTheSameHashSlotAreKeptApart) {
    // "shared" and "sharedacsi" fall into the same slot of the call table.
    static_assert(standin::FaultOperation("shared").hash() % standin::fault_detail::kSlots ==
                  standin::FaultOperation("sharedacsi").hash() % standin::fault_detail::kSlots);
    standin::ClearFaults();
    // With no count given, the rule fails every matching call from the second on, here the 4th and
    // 6th characters of the mixed pattern.
    standin::SetFault("sharedacsi", nullptr, 2);
    std::string pattern;
    for (int i = 0; i < 3; ++i) {
        pattern += standin::FaultHit("shared") ? 'X' : '.';
        pattern += standin::FaultHit("sharedacsi") ? 'X' : '.';
    }
    EXPECT_EQ(pattern, "...X.X");
    EXPECT_EQ(standin::FaultCallCount("shared"), 3);
    EXPECT_EQ(standin::FaultCallCount("sharedacsi"), 3);
    // Three calls to this operation are already counted, so the new rule's first call is the 4th
    // in total.
    standin::SetFault("shared", nullptr, 1, 1);
    EXPECT_TRUE(standin::FaultHit("shared"));
    EXPECT_FALSE(standin::FaultHit("shared"));
    EXPECT_EQ(standin::FaultCallCount("shared"), 5);
    standin::ClearFaults();
}

TEST(Fault, MalformedSpecsAreRefusedWhole) {
    for (const char* rule : {"tvedTrans#0", "tvedTrans#x", "tvedTrans*", "tvedTrans@", "@name",
                             "tvedSetVar,tvedTrans#-1"}) {
        standin::ClearFaults();
        std::string error;
        EXPECT_FALSE(standin::SetFaultsFromText(rule, &error)) << rule;
        EXPECT_FALSE(error.empty()) << rule;
        // Matters for the last text, whose first rule is well formed: it must not take effect when
        // the second one is refused.
        EXPECT_FALSE(standin::FaultHit("tvedSetVar")) << rule;
    }
    standin::ClearFaults();
}

}  // namespace
