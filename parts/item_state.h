#pragma once
// What the module can read of a drawing structure or pipe, so that a
// placement can tell whether it changed the item: name, part, style, points,
// levels and inner dimensions. Values that cannot be read are absent.
#include <optional>
#include <string>
#include <vector>

#include "host/civil.h"
#include "parts/plan_match.h"

struct ItemState {
    std::optional<std::u16string> name;
    std::vector<std::optional<std::u16string>> texts;  // part id, style
    std::vector<std::optional<double>> numbers;        // points, levels, dimensions
    // The style object itself, for giving it back after a change of part;
    // not compared (its name is among the texts).
    AutoRef<IStyle> style;
};

// Name, part id and style; position, top and bottom levels, inner diameter
// and length.
ItemState ReadStructureState(IStructure* structure);
// Name and style; start and end points, inner diameter and height.
ItemState ReadPipeState(IPipe* pipe);

// The plan position of a structure's state, and the plan points of a pipe
// state's start and end; nothing where x or y is absent.
std::optional<PlanPoint> StructurePlanPosition(const ItemState& state);
std::optional<PlanPoint> PipePlanStart(const ItemState& state);
std::optional<PlanPoint> PipePlanEnd(const ItemState& state);

// Only the name: all a created item reports of itself.
ItemState ReadStructureNameState(IStructure* structure);
ItemState ReadPipeNameState(IPipe* pipe);

// Whether two states hold the same values: texts exactly, numbers within a
// billionth of a drawing unit, absent values only where both are absent.
bool SameState(const ItemState& a, const ItemState& b);
