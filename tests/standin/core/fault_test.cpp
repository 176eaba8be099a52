// Fault injection rules: by operation, object, name, first call and count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/fault.h"

namespace {

struct Call {
    const void* object;
    std::u16string name;
};

std::string Hits(const std::string& op, const std::vector<Call>& calls) {
    std::string pattern;
    for (const Call& c : calls) pattern += standin::FaultHit(op.c_str(), c.object, c.name) ? 'X' : '.';
    return pattern;
}

TEST(Fault, RulesFromTextPickTheFailingCalls) {
    int a = 0, b = 0;
    std::vector<Call> plain(5, Call{nullptr, u""});
    std::vector<Call> named = {{&a, u"P1"}, {&b, u"P2"}, {&a, u"P1"}, {&b, u"P2"}, {&a, u"P1"}};
    struct Case {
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
    standin::SetFault("op", &b, 2, 1);
    EXPECT_EQ(Hits("op", {{&b, u""}, {&a, u""}, {&a, u""}, {&b, u""}, {&b, u""}}), "...X.");
    EXPECT_EQ(standin::FaultCallCount("op"), 5);
    standin::ClearFaults();
    EXPECT_EQ(standin::FaultCallCount("op"), 0);
}

TEST(Fault, MalformedSpecsAreRefusedWhole) {
    for (const char* rule :
         {"tvedTrans#0", "tvedTrans#x", "tvedTrans*", "tvedTrans@", "@name", "tvedSetVar,tvedTrans#-1"}) {
        standin::ClearFaults();
        std::string error;
        EXPECT_FALSE(standin::SetFaultsFromText(rule, &error)) << rule;
        EXPECT_FALSE(error.empty()) << rule;
        EXPECT_FALSE(standin::FaultHit("tvedSetVar")) << rule;
    }
    standin::ClearFaults();
}

}  // namespace
