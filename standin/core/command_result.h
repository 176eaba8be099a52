#pragma once
// The host's command result (system variable CMDRESULT): 0 when a command
// starts; a command sets a nonzero code of its own when it finished without
// doing all of its work. telvane reads it after every command.
#include <cstdint>

namespace standin {

std::int16_t CommandResult();
void SetCommandResult(std::int16_t code);

}  // namespace standin
