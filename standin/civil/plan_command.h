#pragma once
// The host command civil.plan, registered with the other civil commands.
#include <string>
#include <vector>

namespace standin::civil {

inline constexpr const char* kPlanUsage = "civil.plan FILE.svg [NETWORK] [--report REPORT.json]";
inline constexpr const char* kPlanHelp =
    "draw the networks (or one) as an SVG plan seen through the current view; --report colours each item by "
    "what the last import did to it";
bool PlanCommand(const std::vector<std::string>& args, std::string* error);

}  // namespace standin::civil
