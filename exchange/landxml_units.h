#pragma once
// The length units of a LandXML file: the factors that turn its linear,
// elevation and size values into metres.
#include <string>
#include <string_view>
#include <vector>

#include "xml/xml_document.h"

struct LandXmlUnits {
    double linear = 1;     // plan coordinates
    double elevation = 1;  // levels; metres unless elevationUnit says otherwise
    double diameter = 1;   // sizes, by the attribute that names their unit
    double width = 1;
    double height = 1;
    bool declared = false;  // a Metric or Imperial element gave them
    // Unit names that are no length unit, as "attribute=name"; their default is used.
    std::vector<std::u16string> unknown;
};

// Metres in one unit of the name ("meter", "millimeter", "foot",
// "USSurveyFoot", "inch", "mile", "feet", "miles" ...); 0 for a name that is
// no length unit.
double MetresPerUnit(std::u16string_view unit);

// The units that a Units element declares, starting from outer (the units
// in force around it). A Units element without Metric or Imperial declares
// nothing. Sizes without a unit of their own take the linear unit.
LandXmlUnits ReadLandXmlUnits(const XmlNode& units, const LandXmlUnits& outer);
