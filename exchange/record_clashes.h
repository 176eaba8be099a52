#pragma once
// Records of an exchange file that an import would merge into an earlier
// record of the same file: the import run finds drawing items by position
// and by name, so a later record that shares them with an earlier one ends
// up in the earlier one's drawing item.
#include <vector>

#include "exchange/exchange_model.h"

// Plan distance per coordinate below which two positions are one, as the
// import's searches of the drawing take them.
inline constexpr double kSamePositionTolerance = 0.01;

// Every clash of the model's records, in file order of the later record:
// a structure standing where an earlier one stands (positions the file did
// not give take no part); a pipe joining the positions of an earlier pipe,
// in either direction; a pipe with the name of an earlier pipe (unless it
// joins that pipe's positions); and the structures named again with other
// values (ExchangeModel::repeatedStructs). Pipes without a structure at both
// ends are not placed and take no part.
std::vector<QlClash> FindClashes(const ExchangeModel& model);
