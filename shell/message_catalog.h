#pragma once
// The numbered message catalog. Built once per process on the first lookup.
#include <string>

#include "host/exports.h"

// Text of the first catalog entry with the number, or "*<number>*".
std::u16string msgText(int number);

// Export for other programs: copies the text of msgText(number) with its
// terminating zero into *buffer, which must hold 2045 characters. Writes
// nothing when buffer or *buffer is null. Always 1.
TV_MODULE_EXPORT int msgNet(char16_t** buffer, int number);
