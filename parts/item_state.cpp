/*
 * Reads a host structure or pipe into plain values, so that two readings of the same item can be
 * compared later. The values carry no labels: their position in the lists is their only meaning,
 * and the plan point functions and the comparison both rely on the order in which the full readers
 * append them. A getter that fails leaves an absent entry in its place instead of shortening the
 * list. The name readers leave both lists empty, so no plan point can be taken from their states.
 */
#include "parts/item_state.h"

#include <cmath>
#include <cstddef>

namespace {

// Numbers closer than this are the same value written back.
constexpr double kSameNumber = 1e-9;

// The getter comes in as a member pointer, so one template serves points, structures and pipes.
// Whatever a failed getter left in the local value is dropped.
template <class Item, class Read>
std::optional<double> ReadNumber(Item* item, Read read) {
    double value = 0;
    if (!HostSucceeded((item->*read)(&value))) return std::nullopt;
    return value;
}

template <class Item, class Read>
std::optional<std::u16string> ReadText(Item* item, Read read) {
    AutoString text;
    if (!HostSucceeded((item->*read)(&text))) return std::nullopt;
    return text;
}

std::optional<std::u16string> StyleName(IStyle* style) {
    if (!style) return std::nullopt;
    return ReadText(style, &IStyle::ItemName);
}

// The three coordinates of a point object, each absent when unreadable.
void AppendPoint(IPoint* point, std::vector<std::optional<double>>& numbers) {
    if (!point) {
        // Three absent entries hold the places of x, y and z. Without them a structure's top level
        // would slide from index 3 to index 0 and be taken for a coordinate.
        numbers.insert(numbers.end(), 3, std::nullopt);
        return;
    }
    numbers.push_back(ReadNumber(point, &IPoint::PointX));
    numbers.push_back(ReadNumber(point, &IPoint::PointY));
    numbers.push_back(ReadNumber(point, &IPoint::PointZ));
}

std::optional<std::u16string> StructurePartId(IStructure* structure) {
    AutoRef<IPartDataRecord> data;
    // A success status is not enough here: a null record, a null field or a value that is not a
    // string also makes the part id absent.
    if (!HostSucceeded(structure->StructurePartData(data.put())) || !data) return std::nullopt;
    AutoRef<IPartDataField> field;
    if (!HostSucceeded(data->DataField(u"PrtID", field.put())) || !field) return std::nullopt;
    Variant value;
    if (!HostSucceeded(field->FieldValue(&value)) || value.type != VariantType::String)
        return std::nullopt;
    return value.text;
}

// The x and y read at the state's numbers from `at` on.
std::optional<PlanPoint> PlanPointAt(const ItemState& state, std::size_t at) {
    // The size is tested first because it guards the indexing. A full pipe state has 8 numbers, so
    // its end point at 3 passes (8 >= 5); a name-only state has none and gives nothing. An absent
    // z does not matter.
    if (state.numbers.size() < at + 2 || !state.numbers[at] || !state.numbers[at + 1])
        return std::nullopt;
    return PlanPoint{*state.numbers[at], *state.numbers[at + 1]};
}

// Where the points lie among the numbers: x, y, z each.
constexpr std::size_t kFirstPoint = 0;
// Valid for pipe states only; in a structure's state index 3 holds the top level.
constexpr std::size_t kSecondPoint = 3;

bool SameNumber(const std::optional<double>& a, const std::optional<double>& b) {
    if (!a || !b) return !a && !b;
    // A NaN on either side makes this false, so such a number counts as changed even against
    // itself.
    return std::fabs(*a - *b) <= kSameNumber;
}

}  // namespace

ItemState ReadStructureState(IStructure* structure) {
    ItemState state;
    if (!structure) return state;
    state.name = ReadText(structure, &IStructure::StructureName);
    state.texts.push_back(StructurePartId(structure));
    // Clearing the reference after a failure makes the style name below absent too, and leaves the
    // caller no style to give back.
    if (!HostSucceeded(structure->StructureStyle(state.style.put()))) state.style.reset();
    state.texts.push_back(StyleName(state.style.get()));

    AutoRef<IPoint> position;
    if (!HostSucceeded(structure->StructurePosition(position.put()))) position.reset();
    AppendPoint(position.get(), state.numbers);
    // After the position at 0 to 2 come top level 3, bottom level 4, inner diameter 5 and inner
    // length 6. New values belong at the end, or the point offsets no longer hold.
    state.numbers.push_back(ReadNumber(structure, &IStructure::StructureTopLevel));
    state.numbers.push_back(ReadNumber(structure, &IStructure::StructureBottomLevel));
    state.numbers.push_back(ReadNumber(structure, &IStructure::StructureInnerDiameter));
    state.numbers.push_back(ReadNumber(structure, &IStructure::StructureInnerLength));
    return state;
}

ItemState ReadPipeState(IPipe* pipe) {
    ItemState state;
    if (!pipe) return state;
    state.name = ReadText(pipe, &IPipe::PipeName);
    if (!HostSucceeded(pipe->PipeStyle(state.style.put()))) state.style.reset();
    state.texts.push_back(StyleName(state.style.get()));

    AutoRef<IPoint> start;
    if (!HostSucceeded(pipe->PipeStartPoint(start.put()))) start.reset();
    AppendPoint(start.get(), state.numbers);
    AutoRef<IPoint> end;
    if (!HostSucceeded(pipe->PipeEndPoint(end.put()))) end.reset();
    AppendPoint(end.get(), state.numbers);
    // Start and end fill 0 to 5, so the diameter lands at 6 and the height at 7.
    state.numbers.push_back(ReadNumber(pipe, &IPipe::PipeInnerDiameter));
    state.numbers.push_back(ReadNumber(pipe, &IPipe::PipeInnerHeight));
    return state;
}

std::optional<PlanPoint> StructurePlanPosition(const ItemState& state) {
    return PlanPointAt(state, kFirstPoint);
}

std::optional<PlanPoint> PipePlanStart(const ItemState& state) {
    return PlanPointAt(state, kFirstPoint);
}

std::optional<PlanPoint> PipePlanEnd(const ItemState& state) {
    return PlanPointAt(state, kSecondPoint);
}

ItemState ReadStructureNameState(IStructure* structure) {
    ItemState state;
    if (structure) state.name = ReadText(structure, &IStructure::StructureName);
    return state;
}

ItemState ReadPipeNameState(IPipe* pipe) {
    ItemState state;
    if (pipe) state.name = ReadText(pipe, &IPipe::PipeName);
    return state;
}

bool SameState(const ItemState& a, const ItemState& b) {
    // Equal sizes are required before the loop, which indexes both lists with the same i.
    if (a.name != b.name || a.texts != b.texts || a.numbers.size() != b.numbers.size())
        return false;
    for (std::size_t i = 0; i < a.numbers.size(); ++i)
        if (!SameNumber(a.numbers[i], b.numbers[i])) return false;
    return true;
}
