#pragma once
// Differences between exchange records and the drawing items matched to
// them, as findings or overview lines, and the tally of the matched items' networks and
// styles.
#include <string>
#include <vector>

#include "host/civil.h"
#include "parts/finding.h"
#include "parts/usage_tally.h"

struct QlPipe;
struct QlStruct;

// Appends a finding for each difference in name, position, bottom level
// and size. Comparisons whose drawing value cannot be read are left out.
void CompareStructure(const QlStruct& record, IStructure* structure,
                      std::vector<Finding>& findings);
// The same differences as overview lines.
void CompareStructure(const QlStruct& record, IStructure* structure,
                      std::vector<std::u16string>& lines);

// Appends a finding for each difference in name, size, inverts and slope.
// The record must have both end structures for the slope to be compared.
void ComparePipe(const QlPipe& record, IPipe* pipe, std::vector<Finding>& findings);
// The same differences as overview lines.
void ComparePipe(const QlPipe& record, IPipe* pipe, std::vector<std::u16string>& lines);

// Counts the pipe's style and the network it was found in.
void TallyPipeUsage(UsageTally& tally, IPipe* pipe, INetwork* network);
// Counts the structure's style and the network it was found in.
void TallyStructureUsage(UsageTally& tally, IStructure* structure, INetwork* network);

// Whether a drawing pipe's name and a file's pipe number are taken as one
// name: the drawing name ends with the number (it may carry a prefix).
bool NameEndsWithNumber(const std::u16string& drawingName, const std::u16string& number);

// A dimension pair as text: "600" when second is 0, else "600x900".
std::u16string SizeText(double first, double second);
