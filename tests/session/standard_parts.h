#pragma once
// A drawing's parts list "Standard" with one structure size (Cyl-A, 1200)
// and one pipe size (Circ-A, 300), added to the active civil document.
#include "standin/civil/civil_document.h"

namespace testhost {

struct StandardParts {
    standin::civil::CivilDocument& doc = standin::civil::ActiveDocument();
    standin::civil::PartSize* structureSize = nullptr;
    standin::civil::PartSize* pipeSize = nullptr;

    StandardParts() {
        namespace sc = standin::civil;
        sc::PartsList* list = doc.addPartsList(u"Standard");
        structureSize =
            list->addFamily(u"Cyl-A", sc::PartDomain::Structure, sc::kShapeCylinderStructure)
                ->addSize(u"1200", {{u"SID", 1200.0}});
        pipeSize = list->addFamily(u"Circ-A", sc::PartDomain::Pipe, sc::kShapeCircularPipe)
                       ->addSize(u"300", {{u"PID", 300.0}});
    }
};

}  // namespace testhost
