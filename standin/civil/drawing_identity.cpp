// tvdbGetDrawingIdentity: the open drawing's file and revision.
#include "standin/civil/drawing_identity.h"

#include "host/db.h"
#include "standin/console.h"
#include "standin/fault.h"

// Converts the drawing's path and content revision from UTF-8 into the caller's struct, which
// stays untouched when 1 is returned.
int tvdbGetDrawingIdentity(TvDbDrawingIdentity* identity) {
    if (!identity || standin::FaultHit("tvdbGetDrawingIdentity")) return 1;
    // A drawing without a file still gives 0, so success does not promise a path.
    identity->file = standin::FromUtf8(standin::civil::DrawingFilePath());
    identity->revision = standin::FromUtf8(standin::civil::CivilContentRevision());
    return 0;
}
