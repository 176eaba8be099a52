#pragma once
// The drawing file: one JSON document. Each subsystem of the stand-in owns a
// section (a top-level key) and registers how it is loaded and saved.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

struct DrawingSection {
    const char* key;  // top-level key in the file
    // Resets the subsystem to an empty drawing.
    void (*reset)();
    // Loads from the section's value (absent key: reset only). False with an
    // error text (naming the element) when the value is malformed.
    bool (*load)(const nlohmann::json& value, std::string* error);
    // Saves the current state into value.
    void (*save)(nlohmann::json& value);
};

// Called by each subsystem at static initialisation of libtelvane.
bool RegisterDrawingSection(const DrawingSection& section);
// A registered section may also write its value as text itself, faster
// than through JSON values: write appends what the text of SaveDrawing
// holds after the section's key (nested two spaces deep, as the JSON
// writer lays it out), exactly what save gives, or returns false with
// nothing appended to have save's value written instead.
bool RegisterSectionWriter(const char* key, bool (*write)(std::string& out));

// Objects of which a section's value holds very many (the items of its
// long lists) are read compactly: an object whose place in the file is
// path (keys from the top, "*" for any element of an array) is kept as a
// compact object, a JSON array [marker, key, value, key, value, ...] whose
// marker is a binary value (which no JSON text makes) and whose keys are
// numbers (the index of one of keys) or texts (any other key). Called at
// static initialisation.
bool RegisterCompactObjects(std::vector<std::string> path, std::vector<std::string> keys);
// Whether v is a compact object.
bool IsCompactObject(const nlohmann::json& v);
// A compact object's value under key (the last, as an object keeps it),
// or null.
const nlohmann::json* CompactFind(const nlohmann::json& v, std::string_view key);
// A compact object's keys that are not among those registered for its
// place, in the order of the file.
std::vector<std::string> CompactOtherKeys(const nlohmann::json& v);

// Opens a drawing file: every section is reset and loaded. On failure nothing
// of the current drawing changes and error names the file and the reason.
bool OpenDrawing(const std::string& path, std::string* error);
// Saves atomically (temporary file, then rename); on failure the old file is
// left as it was.
bool SaveDrawing(const std::string& path, std::string* error);
// Resets every section to an empty drawing.
void NewDrawing();
// The drawing as JSON text, as SaveDrawing would write it.
std::string DrawingText();
// The drawing's state as compact text, for undo: every section as a save
// would write it, except those captured apart. False with the reason when a section refused to
// save.
bool CaptureDrawing(std::string* text, std::string* why);
// Leaves a section out of CaptureDrawing's text: its subsystem keeps its
// state for the command history itself (RestoreDrawing resets it).
void CaptureSectionApart(const char* key);
// Puts back a state that CaptureDrawing gave: every section is reset and
// loaded. On failure the drawing stays as it was and why gives the reason.
bool RestoreDrawing(const std::string& text, std::string* why);
// The first element of a section's value holding a number the file cannot
// keep (infinite or not a number: JSON has none), as "model.width" or
// "ucs.xAxis[1]"; empty when there is none. A section's load refuses values
// that it would save so (so that what opens can be saved and opened again).
std::string NonFiniteElement(const nlohmann::json& value);
// Called by a section's save when it cannot file out everything it holds:
// the SaveDrawing under way then fails with the reason and leaves the old
// file as it was, instead of writing a drawing that lost data.
void RefuseDrawingSave(const std::string& reason);

}  // namespace standin
