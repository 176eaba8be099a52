/*
 * Holds one 16-bit code, zero at startup, that a setter replaces.
 */
#include "standin/core/command_result.h"

namespace standin {

namespace {
std::int16_t commandResult = 0;
}  // namespace

std::int16_t CommandResult() { return commandResult; }

void SetCommandResult(std::int16_t code) { commandResult = code; }

}  // namespace standin
