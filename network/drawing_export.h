#pragma once
// One pipe network of the drawing as an exchange model, for writing it to a
// file: read through the civil session's collections only.
#include <string>
#include <vector>

#include "exchange/exchange_model.h"
#include "parts/civil_session.h"

// The names of the drawing's networks in collection order; a network whose
// name cannot be read is left out.
std::vector<std::u16string> DrawingNetworkNames(CivilSession& session);

struct DrawingNetworkRead {
    bool found = false;   // a network of that name was there
    int unreadItems = 0;  // structures and pipes whose values could not be read: left out
};

// Reads the network of that name into model (emptied first). A structure
// gives its name, position (easting, northing, cover level), bottom level
// as invert level and inner size in millimetres; a pipe its name, inner
// section, and inverts from its centre-line ends less half the section's
// height. A pipe end is joined to the structure standing at its plan
// position (within the drawing's match tolerance); none there leaves the
// end open. When every pipe name is "<prefix> <rest>" with one prefix, the
// prefix becomes the model's pipePrefix and the rests the pipe names.
DrawingNetworkRead ReadDrawingNetwork(CivilSession& session, const std::u16string& name,
                                      ExchangeModel& model);
