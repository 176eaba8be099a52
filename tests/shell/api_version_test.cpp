// The version handshake: 0x170000 on the first call whatever the argument,
// then a deterministic exclusive-or chain with a reset on 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "shell/api_version.h"

namespace {

// The version function keeps state between calls, so each list runs in a child process of its own,
// where its first call really is the first. The results come back as text, each followed by one
// blank.
std::string Calls(const std::vector<std::int32_t>& arguments) {
    return InChild([&] {
        std::string results;
        for (std::int32_t a : arguments) results += std::to_string(tvrxGetApiVersion(a)) + " ";
        return results;
    });
}

std::vector<long long> Numbers(const std::string& text) {
    std::vector<long long> out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t used = 0;
        out.push_back(std::stoll(text.substr(i), &used));
        // Skips the digits read and the single blank after them: in "1507328 0 " i goes from 0 to
        // 8 to 10, the end.
        i += used + 1;
    }
    return out;
}

TEST(ApiVersion, FirstCallGivesTheHostVersionWhateverTheArgument) {
    for (std::int32_t argument : {0, 1, -1, 0x170000, 0x7fffffff})
        EXPECT_EQ(Calls({argument}), std::to_string(0x170000) + " ") << "argument " << argument;
}

TEST(ApiVersion, LaterCallsChainAndResetOnZero) {
    const std::vector<std::int32_t> sequence = {5, 7, 7, 0, 9, 3};
    const std::string first = Calls(sequence);
    ASSERT_EQ(first, Calls(sequence)) << "the handshake is not deterministic";
    const std::vector<long long> v = Numbers(first);
    ASSERT_EQ(v.size(), sequence.size()) << first;
    EXPECT_EQ(v[0], 0x170000);
    // A chain starting from 0 would give 0 ^ 7 = 7 here.
    EXPECT_NE(v[1], 7) << "no private value was seeded";
    EXPECT_EQ(v[2], v[1] ^ 7);
    EXPECT_EQ(v[3], 0);
    // The argument 0 before it cleared the chain, so 0 ^ 9 = 9, and the next call gives 9 ^ 3 =
    // 10.
    EXPECT_EQ(v[4], 9);
    EXPECT_EQ(v[5], 9 ^ 3);
    // The private value is seeded from the first argument.
    const std::vector<long long> other = Numbers(Calls({6, 7}));
    ASSERT_EQ(other.size(), 2u);
    EXPECT_NE(other[1], v[1]);
}

}  // namespace
