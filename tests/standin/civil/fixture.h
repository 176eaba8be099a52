/*
 * Resets the active document and fills it with a known set of objects, then hands back plain
 * pointers to them, so that a test need not look anything up by name. The faults and the active
 * document outlive a single test, so the builder clears both before it adds anything. The returned
 * struct frees nothing, and its pointers are of use only until the next reset.
 */
#pragma once
// A small civil drawing for the tests: one parts list with a family of each
// shape, styles with defaults, an empty network "Storm".
#include "standin/civil/civil_document.h"
#include "standin/console.h"
#include "standin/fault.h"

namespace civiltest {

using namespace standin::civil;

// Sizes are in millimetres, while the tests place parts in metres: a 1200 mm manhole is drawn with
// a radius of 0.6.
struct SmallDrawing {
    CivilDocument* doc = nullptr;
    PartsList* list = nullptr;
    PartFamily* circular = nullptr;     // 300, 375 mm
    PartFamily* rectangular = nullptr;  // 1200 x 600 mm
    PartFamily* manhole = nullptr;      // 1200 mm, depth 0.6 .. 3 m
    PartFamily* chamber = nullptr;      // 1500 x 2000 mm
    Style* pipeStyle = nullptr;
    Style* otherPipeStyle = nullptr;
    Style* structureStyle = nullptr;
    Network* net = nullptr;
};

inline SmallDrawing BuildSmallDrawing() {
    standin::ClearFaults();
    ResetActiveDocument();
    SmallDrawing d;
    d.doc = &ActiveDocument();
    d.list = d.doc->addPartsList(u"Standard");
    d.circular = d.list->addFamily(u"Circ", PartDomain::Pipe, kShapeCircularPipe);
    d.circular->addSize(u"300 mm", {{u"PID", 300.0}, {u"WallThickness", 40.0}});
    d.circular->addSize(u"375 mm", {{u"PID", 375.0}});
    d.rectangular = d.list->addFamily(u"Rect", PartDomain::Pipe, kShapeRectangularPipe);
    d.rectangular->addSize(u"1200 x 600 mm", {{u"PIW", 1200.0}, {u"PIH", 600.0}});
    d.manhole = d.list->addFamily(u"MH", PartDomain::Structure, kShapeCylinderStructure);
    d.manhole->addSize(u"1200 mm", {{u"SID", 1200.0}, {u"MinDepth", 600.0}, {u"MaxDepth", 3000.0}});
    d.chamber = d.list->addFamily(u"Box", PartDomain::Structure, kShapeBoxStructure);
    d.chamber->addSize(u"1500 x 2000 mm", {{u"SIW", 1500.0}, {u"SIL", 2000.0}});
    d.pipeStyle = d.doc->addStyle(StyleKind::Pipe, u"Standard");
    d.otherPipeStyle = d.doc->addStyle(StyleKind::Pipe, u"Storm");
    d.structureStyle = d.doc->addStyle(StyleKind::Structure, u"Manhole");
    // The second pipe style stays out of the defaults, so a test can tell a chosen style from the
    // default one.
    d.doc->setDefaultStyle(StyleKind::Pipe, d.pipeStyle);
    d.doc->setDefaultStyle(StyleKind::Structure, d.structureStyle);
    d.net = d.doc->addNetwork(u"Storm");
    return d;
}

inline Variant P(double x, double y, double z) { return Variant::Point(x, y, z); }

}  // namespace civiltest
