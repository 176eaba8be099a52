#pragma once
// Creation and update of drawing structures and pipes from exchange
// records: part size, position and levels, name, style and connections.
// Every problem is returned per object as a message with its values.
#include <cstdint>

#include "host/civil.h"
#include "parts/placement_outcome.h"

class CivilSession;
class PartCatalog;
struct QlPipe;
struct QlStruct;

// The network new items go to: its two collections, null when the network
// could not be opened (every creation then fails and is reported).
struct PlacementTarget {
    AutoRef<IPipeCollection> pipes;
    AutoRef<IStructureCollection> structures;
};

// The drawing structures a pipe's ends are connected to; null where there
// is none, and the end is reported open.
struct PipeEndStructures {
    IStructure* start = nullptr;
    IStructure* end = nullptr;
};

// What a placement did, and the drawing item placed (null when none was).
template <class Item>
struct Placed {
    PlacementOutcome outcome;
    AutoRef<Item> item;
};

// Places the record as the existing drawing structure (re-sized and moved)
// or, when existing is null, as a new structure of the target. Sizes come
// from the session's selected parts list. Returns what happened to it, with
// every message as data.
Placed<IStructure> PlaceStructure(const QlStruct& record, CivilSession& session,
                                  const PartCatalog& structCatalog, const PlacementTarget& target,
                                  IStructure* existing);

// Places the record, named name, as the existing drawing pipe or a new pipe
// of the target, and connects its ends to the structures at. A record
// without both end structures is skipped (not imported). Returns what
// happened to it.
Placed<IPipe> PlacePipe(const QlPipe& record, const std::u16string& name, CivilSession& session,
                        const PartCatalog& pipeCatalog, const PlacementTarget& target,
                        const PipeEndStructures& at, IPipe* existing);

// Connects one end of the pipe (0 start, 1 end) to the structure and fits
// the structure back to the levels it had. Returns the status of the first
// step that failed, or of the last step.
HostStatus ConnectPipeToStructure(IPipe* pipe, IStructure* structure, std::int32_t end);
