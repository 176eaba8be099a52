#pragma once
// The writer behind PlanSvg (private to the plan's files): plan_svg.cpp
// writes the frame with pipes and structures, plan_labels.cpp the names,
// plan_overlay.cpp the scale bar, north arrow and legend (in a band below
// the frame, whose height is the view's).
#include <array>
#include <string>
#include <vector>

#include "standin/civil/plan.h"

namespace standin::civil {

constexpr double kLabelFontPx = 11.0;
// Width of a label's character, generously (sans-serif at kLabelFontPx).
constexpr double kLabelCharPx = 6.4;
// Least radius (half side) of a structure's symbol on the picture, so that
// its colour shows at any scale.
constexpr double kMinSymbolPx = 5.0;

class PlanWriter {
public:
    PlanWriter(const PlanScene& scene, const PlanFrame& frame);
    std::string Write(PlanStats* stats);

private:
    std::string Num(double v) const;
    TvGePoint2d ToPixels(const TvGePoint2d& dcs) const;
    double Units(double pixels) const;
    bool Visible(double x0, double y0, double x1, double y1, double marginUnits) const;
    int WidthClass(double innerMm) const;
    static double ClassPixels(int widthClass);
    std::string Title() const;

    void WriteStyle(std::string& out) const;
    void WriteMarkers(std::string& out) const;
    void WritePipes(std::string& out);
    void WriteStructures(std::string& out);
    std::string BoxPath(const PlanStructure& s) const;
    std::string CircleElement(const PlanStructure& s, const std::string& cls) const;

    void ReserveOverlays();
    void WriteLabels(std::string& out);
    void WriteStructureLabel(const PlanStructure& s, std::string& out);
    void WritePipeLabel(const PlanPipe& p, std::string& out);

    std::vector<std::string> LegendLines() const;
    double ScaleBarPixels() const;
    void WriteScaleBar(std::string& out) const;
    void WriteNorthArrow(std::string& out) const;
    void WriteLegend(std::string& out) const;
    void WriteLegendKeys(std::string& out, double x, double y) const;

    const PlanScene& scene_;
    const PlanFrame& frame_;
    LabelSpace labels_;
    double offsetX_ = 0, offsetY_ = 0;
    int decimals_ = 3;
    PlanStats stats_;
    std::vector<int> usedWidths_;
    std::array<std::size_t, kPlanOutcomeCount> outcomeCounts_{};
    std::vector<const PlanPipe*> pipeLabels_;
    std::vector<const PlanStructure*> structureLabels_;
    std::string problemMarks_;  // drawn over the items
    double legendWidth_ = 0, legendHeight_ = 0;
    double bandHeight_ = 0;  // below the frame: legend and scale bar
    bool scaleBarBelow_ = false;
};

// Text width in pixels of a label (code points times kLabelCharPx).
double LabelWidthPx(const std::u16string& text);

}  // namespace standin::civil
