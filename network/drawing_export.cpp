/*
 * Copies one drawing network into an exchange model: finds the network by name, reads its
 * structures, then its pipes, and last splits off a common pipe-name prefix. Structures come first
 * because each pipe end is joined by looking up its coordinates among the structures already in
 * the model. The item readers return null when a required value fails; such an item is counted and
 * skipped, and the read goes on.
 */
#include "network/drawing_export.h"

#include <memory>

#include "parts/collection_reads.h"
#include "parts/plan_match.h"

namespace {

// A section whose host shape code says it has one dimension only.
constexpr std::int32_t kSingleDimensionSection = 2;

// Stops at the first coordinate that fails, so earlier outputs may already be set; both callers
// drop their half-filled record then.
bool ReadPoint(IPoint* point, double& x, double& y, double& z) {
    return point && HostSucceeded(point->PointX(&x)) && HostSucceeded(point->PointY(&y)) &&
           HostSucceeded(point->PointZ(&z));
}

std::unique_ptr<QlStruct> ReadStructure(IStructure& structure) {
    auto s = std::make_unique<QlStruct>();
    AutoRef<IPoint> position;
    double bottom = 0;
    double diameter = 0;
    if (!HostSucceeded(structure.StructureName(&s->name)) ||
        !HostSucceeded(structure.StructurePosition(position.put())) ||
        !ReadPoint(position.get(), s->easting, s->northing, s->coverLevel) ||
        !HostSucceeded(structure.StructureBottomLevel(&bottom)) ||
        !HostSucceeded(structure.StructureInnerDiameter(&diameter)))
        return nullptr;
    double length = 0;
    // Sizes are scaled by 1000 while coordinates and levels stay as read: a diameter of 1.2
    // becomes 1200.
    s->diameter = diameter * 1000;
    // An unreadable inner length does not reject the structure; its width becomes 0.
    s->width = HostSucceeded(structure.StructureInnerLength(&length)) ? length * 1000 : 0;
    s->invertLevel = bottom;
    s->given = {true, true, true, true, true, true};
    return s;
}

struct PipeEnds {
    double x1, y1, x2, y2;
};

std::unique_ptr<QlPipe> ReadPipe(IPipe& pipe, PipeEnds& ends) {
    auto p = std::make_unique<QlPipe>();
    AutoRef<IPoint> start, end;
    double diameter = 0;
    double z1 = 0, z2 = 0;
    if (!HostSucceeded(pipe.PipeName(&p->name)) ||
        !HostSucceeded(pipe.PipeInnerDiameter(&diameter)) ||
        !HostSucceeded(pipe.PipeStartPoint(start.put())) ||
        !ReadPoint(start.get(), ends.x1, ends.y1, z1) ||
        !HostSucceeded(pipe.PipeEndPoint(end.put())) || !ReadPoint(end.get(), ends.x2, ends.y2, z2))
        return nullptr;
    double height = 0;
    std::int32_t section = 0;
    // Height 0 stands for a section described by its diameter alone. When only the shape code is
    // unreadable, the height that was read is kept.
    if (!HostSucceeded(pipe.PipeInnerHeight(&height)) ||
        (HostSucceeded(pipe.PipeSectionShape(&section)) && section == kSingleDimensionSection))
        height = 0;
    p->diameter = diameter * 1000;
    p->height = height * 1000;
    p->shapeCode = 0;
    if (p->height > 0) {
        // The first row's code stands when no row has this height.
        p->shapeCode = ShapeHeightTable[0].shapeCode;
        for (const ShapeHeightRow& row : ShapeHeightTable)
            if (row.height == p->height) p->shapeCode = row.shapeCode;
    }
    // Pipes lie on their centre line, half the section's height above the invert.
    const double centre = (p->height > 0 ? p->height : p->diameter) / 2000;
    // Dividing by 2000 halved the size and undid the scaling: a 300 pipe whose end lies at 10.15
    // gets the invert 10.15 - 0.15 = 10.0.
    p->usInvert = z1 - centre;
    p->dsInvert = z2 - centre;
    p->given = {true, true, true, true};
    return p;
}

QlStruct* StructureAt(const QlStructArray& structs, double x, double y) {
    for (const auto& s : structs)
        if (NearPlan(PlanPoint{s->easting, s->northing}, PlanPoint{x, y})) return s.get();
    return nullptr;
}

// The prefix that every pipe name carries before its last blank, when all
// share one.
std::u16string SharedPrefix(const QlPipeArray& pipes) {
    // The names "SW 1.001" and "SW 1.002" give "SW". A single name without a blank, or with its
    // last blank at the very start, makes the result empty, and so does an empty array.
    std::u16string prefix;
    bool first = true;
    for (const auto& pipe : pipes) {
        const std::size_t blank = pipe->name.rfind(u' ');
        if (blank == std::u16string::npos || blank == 0) return {};
        const std::u16string own = pipe->name.substr(0, blank);
        if (!first && own != prefix) return {};
        prefix = own;
        first = false;
    }
    return prefix;
}

}  // namespace

std::vector<std::u16string> DrawingNetworkNames(CivilSession& session) {
    std::vector<std::u16string> names;
    const std::int32_t count = CountOf(session.networks);
    for (std::int32_t i = 0; i < count; ++i) {
        AutoRef<INetwork> network;
        AutoString name;
        if (FetchItem(session.networks, i, network) && HostSucceeded(network->NetworkName(&name)))
            names.push_back(name);
    }
    return names;
}

DrawingNetworkRead ReadDrawingNetwork(CivilSession& session, const std::u16string& name,
                                      ExchangeModel& model) {
    DrawingNetworkRead read;
    // Pipes point to structures of the same model, so they go first. The emptying happens before
    // the search: an unknown name leaves no pipes or structures, but keeps the old network name
    // and prefix.
    model.pipes.RemoveAll();
    model.structs.RemoveAll();
    model.repeatedStructs.clear();
    AutoRef<INetwork> network;
    const std::int32_t count = CountOf(session.networks);
    // Ends on the first match, so that network still refers to it after the loop.
    for (std::int32_t i = 0; i < count && !read.found; ++i) {
        AutoString itemName;
        if (FetchItem(session.networks, i, network) &&
            HostSucceeded(network->NetworkName(&itemName)) && itemName == name)
            read.found = true;
    }
    if (!read.found) return read;
    model.networkName = name;
    model.pipePrefix.clear();
    AutoRef<IStructureCollection> structures;
    AutoRef<IPipeCollection> pipes;
    if (!HostSucceeded(network->NetworkStructures(structures.put()))) structures.reset();
    if (!HostSucceeded(network->NetworkPipes(pipes.put()))) pipes.reset();
    const std::int32_t structureCount = CountOf(structures);
    for (std::int32_t i = 0; i < structureCount; ++i) {
        AutoRef<IStructure> structure;
        std::unique_ptr<QlStruct> s =
            FetchItem(structures, i, structure) ? ReadStructure(*structure.get()) : nullptr;
        // A structure whose name is already in the model is left out too and counted as unread,
        // which keeps names unique.
        if (!s || model.structs.FindStruct(s->name)) {
            ++read.unreadItems;
            continue;
        }
        model.structs.Add(std::move(s));
    }
    const std::int32_t pipeCount = CountOf(pipes);
    for (std::int32_t i = 0; i < pipeCount; ++i) {
        AutoRef<IPipe> pipe;
        PipeEnds ends{};
        std::unique_ptr<QlPipe> p =
            FetchItem(pipes, i, pipe) ? ReadPipe(*pipe.get(), ends) : nullptr;
        if (!p) {
            ++read.unreadItems;
            continue;
        }
        p->usStruct = StructureAt(model.structs, ends.x1, ends.y1);
        p->dsStruct = StructureAt(model.structs, ends.x2, ends.y2);
        model.pipes.Add(std::move(p));
    }
    const std::u16string prefix = SharedPrefix(model.pipes);
    if (!prefix.empty()) {
        model.pipePrefix = prefix;
        // The extra character is the blank after the prefix: with "SW", three characters go and
        // "SW 1.001" becomes "1.001".
        for (const auto& pipe : model.pipes) pipe->name.erase(0, prefix.size() + 1);
    }
    return read;
}
