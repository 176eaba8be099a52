#pragma once
// The host command civil.plan, registered with the other civil commands.
#include <string>
#include <vector>

namespace standin::civil {

inline constexpr const char* kPlanUsage =
    "civil.plan FILE.svg|FILE.png [NETWORK] [--report REPORT.json] [--extents]";
inline constexpr const char* kPlanHelp =
    "draw the networks (or one) as an SVG or PNG plan seen through the current view (--extents: "
    "framed on all "
    "they hold); --report colours each item by what the last import did to it";
bool PlanCommand(const std::vector<std::string>& args, std::string* error);

}  // namespace standin::civil
