#pragma once
// The numbered message catalog. Built once per process on the first lookup.
#include <string>

// Text of the first catalog entry with the number, or "*<number>*".
std::u16string msgText(int number);
