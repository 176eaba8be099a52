// The drawing file's "objects" section: every object of the database as a
// record of its class's DXF-style filing; proxies as they were read.
#include "standin/db/database.h"
#include "standin/drawing_file.h"

namespace {
void ResetObjects() { standin::db::Clear(); }
bool LoadObjects(const nlohmann::json& value, std::string* error) {
    return standin::db::LoadSection(value, error);
}
void SaveObjects(nlohmann::json& value) { value = standin::db::SaveSection(); }

const bool kObjectsSectionRegistered =
    standin::RegisterDrawingSection({"objects", &ResetObjects, &LoadObjects, &SaveObjects});
}  // namespace
