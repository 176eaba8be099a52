#include "parts/comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "exchange/exchange_model.h"
#include "shell/format.h"

namespace {

// Thresholds: plan positions, levels (drawing units), sizes (mm), slope.
constexpr double kPlanTolerance = 0.01;
constexpr double kLevelTolerance = 0.001;
// Applied to sizes already multiplied by 1000, unlike the two tolerances above.
constexpr double kSizeTolerance = 1;
// Over a plan distance of 50 this allows a difference in fall of 0.00005.
constexpr double kSlopeTolerance = 0.000001;

// Section code of a pipe whose section has a single dimension.
constexpr std::int32_t kSingleDimensionSection = 2;

// The callers pass the record's name as item, so a finding is listed under the file's name even
// when the drawing's differs. In values the drawing's side comes first.
void Add(std::vector<Finding>& findings, FindingKind kind, const std::u16string& item,
         std::vector<FindingValue> values) {
    findings.push_back(Finding{kind, item, std::move(values)});
}

// The elevation of a point object; false when it cannot be read.
bool ReadZ(const AutoRef<IPoint>& point, double* z) {
    return point && HostSucceeded(point->PointZ(z));
}

// Index of the first entry equal to name, or -1.
std::ptrdiff_t IndexOf(const std::vector<std::u16string>& names, const std::u16string& name) {
    // Exact equality, not the locale comparison of SameHostName.
    auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : it - names.begin();
}

void Count(std::vector<std::int32_t>& hits, std::ptrdiff_t index) {
    // Takes in the -1 that IndexOf gives for an unlisted name, and an index beyond a shorter hits
    // list; neither is counted.
    if (index >= 0 && static_cast<std::size_t>(index) < hits.size()) ++hits[index];
}

void TallyNetwork(const std::vector<std::u16string>& names, std::vector<std::int32_t>& hits,
                  INetwork* network) {
    AutoString name;
    if (network && HostSucceeded(network->NetworkName(&name))) Count(hits, IndexOf(names, name));
}

void TallyStyle(const std::vector<std::u16string>& names, std::vector<std::int32_t>& hits,
                const AutoRef<IStyle>& style) {
    AutoString name;
    if (style && HostSucceeded(style->ItemName(&name))) Count(hits, IndexOf(names, name));
}

}  // namespace

std::u16string SizeText(double first, double second) {
    // A second dimension of 0 marks a size with one dimension: 1200 and 0 give 1200, while 1200
    // and 900 give 1200x900.
    if (second == 0) return FormatText(u"%.0f", {first});
    return FormatText(u"%.0fx%.0f", {first, second});
}

void CompareStructure(const QlStruct& record, IStructure* structure,
                      std::vector<Finding>& findings) {
    if (!structure) return;

    AutoString name;
    if (HostSucceeded(structure->StructureName(&name)) && name != record.name)
        Add(findings, FindingKind::StructureRenamed, record.name, {name, record.name});

    AutoRef<IPoint> position;
    double x = 0, y = 0, z = 0;
    if (HostSucceeded(structure->StructurePosition(position.put())) && position &&
        HostSucceeded(position->PointX(&x)) && HostSucceeded(position->PointY(&y)) &&
        HostSucceeded(position->PointZ(&z))) {
        if (std::fabs(x - record.easting) >= kPlanTolerance ||
            std::fabs(y - record.northing) >= kPlanTolerance ||
            std::fabs(z - record.coverLevel) >= kLevelTolerance)
            Add(findings, FindingKind::StructurePosition, record.name,
                {x, y, z, record.easting, record.northing, record.coverLevel});
    }

    double bottom = 0;
    if (HostSucceeded(structure->StructureBottomLevel(&bottom)) &&
        std::fabs(bottom - record.invertLevel) >= kLevelTolerance)
        Add(findings, FindingKind::StructureBottom, record.name, {bottom, record.invertLevel});

    double innerDiameter = 0;
    if (HostSucceeded(structure->StructureInnerDiameter(&innerDiameter))) {
        const double a = innerDiameter * 1000;
        double innerLength = 0;
        const double b =
            HostSucceeded(structure->StructureInnerLength(&innerLength)) ? innerLength * 1000 : 0;
        if (std::fabs(record.diameter - a) >= kSizeTolerance ||
            std::fabs(record.width - b) > kSizeTolerance)
            Add(findings, FindingKind::StructureSize, record.name,
                {SizeText(a, b), SizeText(record.diameter, record.width)});
    }
}

void ComparePipe(const QlPipe& record, IPipe* pipe, std::vector<Finding>& findings) {
    if (!pipe) return;

    // The drawing name may carry a prefix in front of the record's name.
    AutoString name;
    if (HostSucceeded(pipe->PipeName(&name))) {
        if (!NameEndsWithNumber(name, record.name))
            Add(findings, FindingKind::PipeRenamed, record.name, {name, record.name});
    }

    // Without the section's size there is no centre-line offset, so the
    // inverts and the slope cannot be compared either.
    double innerDiameter = 0;
    if (!HostSucceeded(pipe->PipeInnerDiameter(&innerDiameter))) return;
    const double a = innerDiameter * 1000;
    double innerHeight = 0;
    double b = HostSucceeded(pipe->PipeInnerHeight(&innerHeight)) ? innerHeight * 1000 : 0;
    std::int32_t section = 0;
    if (HostSucceeded(pipe->PipeSectionShape(&section)) && section == kSingleDimensionSection)
        b = 0;
    if (std::fabs(a - record.diameter) >= kSizeTolerance ||
        std::fabs(b - record.height) > kSizeTolerance)
        Add(findings, FindingKind::PipeSize, record.name,
            {SizeText(a, b), SizeText(record.diameter, record.height)});

    const double h = (b != 0 ? b : a) * 0.0005;

    AutoRef<IPoint> start;
    double startZ = 0;
    const bool haveStart =
        HostSucceeded(pipe->PipeStartPoint(start.put())) && ReadZ(start, &startZ);
    const double startInvert = startZ - h;
    if (haveStart && std::fabs(startInvert - record.usInvert) >= kLevelTolerance)
        Add(findings, FindingKind::PipeStartInvert, record.name, {startInvert, record.usInvert});

    AutoRef<IPoint> end;
    double endZ = 0;
    const bool haveEnd = HostSucceeded(pipe->PipeEndPoint(end.put())) && ReadZ(end, &endZ);
    const double endInvert = endZ - h;
    if (haveEnd && std::fabs(endInvert - record.dsInvert) >= kLevelTolerance)
        Add(findings, FindingKind::PipeEndInvert, record.name, {endInvert, record.dsInvert});

    // The slope over the file's plan distance; none when the two end
    // structures share a position or an invert is unknown.
    if (!haveStart || !haveEnd || !record.usStruct || !record.dsStruct) return;
    const double distance = std::hypot(record.usStruct->easting - record.dsStruct->easting,
                                       record.usStruct->northing - record.dsStruct->northing);
    if (!(distance > 0)) return;
    double slope = 0;
    if (!HostSucceeded(pipe->PipeSlope(&slope))) return;
    const double computed = (startInvert - endInvert) / distance;
    if (std::fabs(computed - slope) > kSlopeTolerance)
        Add(findings, FindingKind::PipeSlope, record.name, {slope, computed});
}

void CompareStructure(const QlStruct& record, IStructure* structure,
                      std::vector<std::u16string>& lines) {
    // A list of its own for each call, so that findings of earlier records are not turned into
    // lines again.
    std::vector<Finding> findings;
    CompareStructure(record, structure, findings);
    AppendOverviewLines(findings, lines);
}

void ComparePipe(const QlPipe& record, IPipe* pipe, std::vector<std::u16string>& lines) {
    std::vector<Finding> findings;
    ComparePipe(record, pipe, findings);
    AppendOverviewLines(findings, lines);
}

// Style and network are counted separately: an absent pipe, or one without a readable style, still
// counts for its network.
void TallyPipeUsage(UsageTally& tally, IPipe* pipe, INetwork* network) {
    if (pipe) {
        AutoRef<IStyle> style;
        if (HostSucceeded(pipe->PipeStyle(style.put())))
            TallyStyle(tally.pipeStyleNames, tally.pipeStyleHits, style);
    }
    TallyNetwork(tally.networkNames, tally.networkPipeHits, network);
}

// Shares the list of network names with the pipes but counts in hits of its own, so the two kinds
// of use stay apart.
void TallyStructureUsage(UsageTally& tally, IStructure* structure, INetwork* network) {
    if (structure) {
        AutoRef<IStyle> style;
        if (HostSucceeded(structure->StructureStyle(style.put())))
            TallyStyle(tally.structStyleNames, tally.structStyleHits, style);
    }
    TallyNetwork(tally.networkNames, tally.networkStructHits, network);
}

bool NameEndsWithNumber(const std::u16string& drawingName, const std::u16string& number) {
    const std::size_t n = std::min(drawingName.size(), number.size());
    return drawingName.compare(drawingName.size() - n, n, number) == 0;
}
