// The host's programming-interface version handshake.
//
// The first call answers 0x170000 (major version 23 in the upper 16 bits,
// minor 0) and seeds a private 32-bit value: the argument, then each of the
// 21 table values and the four trailing values, folded in by rotating the
// value left by 5 (table) or 11 (trailing values), exclusive-or with the
// 16-bit value and, for the table, a multiplication by the 32-bit FNV prime.
// Every later call with a non-zero argument returns the argument exclusive-or
// the private value and keeps the result as the new private value; an
// argument of 0 resets the private value to 0 and returns 0. The host calls
// the function on its main thread only.
#include "shell/api_version.h"

#include <bit>
#include <cstdint>

namespace {

constexpr std::int32_t kApiVersion = 0x170000;

constexpr std::uint16_t kHandshakeTable[21] = {
    0x5A17, 0xC3E1, 0x0F9D, 0x7B22, 0xE604, 0x1D8B, 0x94C7, 0x2E3F, 0xB150, 0x68AD, 0xF0F1,
    0x3C96, 0x8712, 0x4DE8, 0xA93B, 0x0265, 0xDB7E, 0x56C0, 0xCF49, 0x1384, 0x7AE3,
};
// Host version 23.0, product 4001, locale 409.
constexpr std::uint16_t kHandshakeTail[4] = {0x0017, 0x0000, 0x4001, 0x0409};

constexpr std::uint32_t kFnvPrime = 0x01000193u;

constexpr std::uint32_t Seed(std::uint32_t argument) {
    std::uint32_t h = argument;
    for (std::uint16_t v : kHandshakeTable) h = (std::rotl(h, 5) ^ v) * kFnvPrime;
    for (std::uint16_t v : kHandshakeTail) h = std::rotl(h, 11) ^ v;
    return h;
}

bool firstCallDone = false;
std::uint32_t privateValue = 0;

}  // namespace

std::int32_t tvrxGetApiVersion(std::int32_t value) {
    const auto argument = static_cast<std::uint32_t>(value);
    if (!firstCallDone) {
        firstCallDone = true;
        privateValue = Seed(argument);
        return kApiVersion;
    }
    if (argument == 0) {
        privateValue = 0;
        return 0;
    }
    privateValue ^= argument;
    return static_cast<std::int32_t>(privateValue);
}
