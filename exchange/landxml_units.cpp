/*
 * Resolves the unit names of a LandXML Units element to factors in metres. ReadLandXmlUnits takes
 * the first Metric or Imperial child and passes its unit attributes to Factor, which decodes the
 * text and looks it up through MetresPerUnit in a fixed table. A name that the table lacks does
 * not stop the reading: a default stands in and the name is noted in the result.
 */
#include "exchange/landxml_units.h"

#include <array>
#include <optional>

#include "exchange/xml_references.h"

namespace {

struct NamedUnit {
    std::u16string_view name;
    double metres;
};

constexpr std::array<NamedUnit, 10> kUnits{{
    {u"millimeter", 0.001},
    {u"centimeter", 0.01},
    {u"meter", 1},
    {u"kilometer", 1000},
    {u"foot", 0.3048},
    {u"feet", 0.3048},
    {u"USSurveyFoot", 1200.0 / 3937.0},
    {u"inch", 0.0254},
    {u"mile", 1609.344},
    {u"miles", 1609.344},
}};

std::u16string_view LocalName(std::u16string_view name) {
    const std::size_t colon = name.find(u':');
    return colon == std::u16string_view::npos ? name : name.substr(colon + 1);
}

// The factor of the attribute's unit, or fallback when the attribute is
// absent or names no length unit (which is noted in unknown).
double Factor(const XmlNode& node, std::u16string_view attribute, double fallback,
              std::vector<std::u16string>& unknown) {
    std::optional<std::u16string_view> value = node.GetAttributeValue(attribute);
    if (!value) return fallback;
    const std::u16string name = DecodeXmlReferences(*value);
    const double metres = MetresPerUnit(name);
    if (metres > 0) return metres;
    // An attribute that is present but empty also ends here, noted as "linearUnit=".
    unknown.push_back(std::u16string(attribute) + u"=" + name);
    return fallback;
}

}  // namespace

// The comparison is exact and case-sensitive. 0 can mark a miss because the factors in the table
// are positive.
double MetresPerUnit(std::u16string_view unit) {
    for (const NamedUnit& named : kUnits)
        if (named.name == unit) return named.metres;
    return 0;
}

LandXmlUnits ReadLandXmlUnits(const XmlNode& units, const LandXmlUnits& outer) {
    for (const XmlNode* child : units.GetChildren()) {
        if (child->Kind() != XmlNodeKind::Element) continue;
        const std::u16string_view name = LocalName(child->Name());
        const bool metric = name == u"Metric";
        if (!metric && name != u"Imperial") continue;
        // Starts from the struct's defaults, so no factor of outer carries over into a
        // declaration.
        LandXmlUnits declared;
        declared.declared = true;
        std::vector<std::u16string>& unknown = declared.unknown;
        declared.linear = Factor(*child, u"linearUnit", metric ? 1 : 0.3048, unknown);
        declared.elevation = Factor(*child, u"elevationUnit", 1, unknown);
        // The sizes fall back to the linear factor just resolved, so linear has to be read first:
        // linearUnit "inch" without a diameterUnit gives a diameter factor of 0.0254.
        declared.diameter = Factor(*child, u"diameterUnit", declared.linear, unknown);
        declared.width = Factor(*child, u"widthUnit", declared.linear, unknown);
        declared.height = Factor(*child, u"heightUnit", declared.linear, unknown);
        return declared;
    }
    return outer;
}
