#pragma once
// Creation and update of drawing structures and pipes from exchange
// records: part size, position and levels, name, style and connections.
// Every problem is reported per object on the command line and, for most,
// in the import log.
#include <cstdint>

#include "host/civil.h"
#include "parts/placement_outcome.h"

class CivilSession;
class PartCatalog;
struct QlPipe;
struct QlStruct;

// Places the record as the existing drawing structure (re-sized and moved)
// or, when existing is null, as a new structure of the current network.
// Returns what happened to it.
PlacementOutcome PlaceStructure(const QlStruct& record, CivilSession& session,
                                const PartCatalog& structCatalog, IStructure* existing);

// Places the record as the existing drawing pipe or a new pipe of the
// current network, and connects it to the structures at its ends. A record
// without both end structures is skipped (not imported, nothing reported).
// Returns what happened to it.
PlacementOutcome PlacePipe(const QlPipe& record, CivilSession& session,
                           const PartCatalog& pipeCatalog, IPipe* existing);

// Connects one end of the pipe (0 start, 1 end) to the structure and fits
// the structure back to the levels it had. Returns the status of the first
// step that failed, or of the last step.
HostStatus ConnectPipeToStructure(IPipe* pipe, IStructure* structure, std::int32_t end);
