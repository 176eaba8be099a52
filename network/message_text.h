#pragma once
// The catalog text of a message of the run, filled with its values.
#include <string>

#include "parts/placement_message.h"

std::u16string MessageText(const ReportedMessage& message);
