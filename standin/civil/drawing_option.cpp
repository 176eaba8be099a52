// telvane --drawing FILE opens a drawing at start-up and saves it at
// shut-down; --new-drawing FILE starts an empty drawing saved to FILE.
#include <sys/stat.h>

#include "standin/drawing_file.h"
#include "standin/host_extensions.h"

namespace standin {

namespace {

enum class DrawingMode { None, Open, New };

struct DrawingOption {
    DrawingMode mode = DrawingMode::None;
    std::string path;
    bool opened = false;
};

DrawingOption& State() {
    static auto* state = new DrawingOption;
    return *state;
}

bool Choose(DrawingMode mode, const std::string& value, std::string* error) {
    DrawingOption& s = State();
    if (s.mode != DrawingMode::None) {
        *error = "only one of --drawing and --new-drawing, once";
        return false;
    }
    if (value.empty()) {
        *error = "the drawing needs a file name";
        return false;
    }
    s.mode = mode;
    s.path = value;
    return true;
}

bool Startup(std::string* error) {
    DrawingOption& s = State();
    if (s.mode == DrawingMode::None) return true;
    if (s.mode == DrawingMode::Open) {
        if (!OpenDrawing(s.path, error)) return false;
    } else {
        struct stat st {};
        if (::stat(s.path.c_str(), &st) == 0) {
            *error = s.path + ": already exists; open it with --drawing";
            return false;
        }
        NewDrawing();
    }
    s.opened = true;
    return true;
}

// The drawing is saved whether or not the commands succeeded: it holds
// what they did.
bool Shutdown(bool, std::string* error) {
    DrawingOption& s = State();
    if (!s.opened) return true;
    s.opened = false;
    return SaveDrawing(s.path, error);
}

[[maybe_unused]] const bool kOpen = RegisterHostOption(HostOption{
    "--drawing", "FILE",
    "open the drawing FILE at start-up and save it after the commands (the file must exist)",
    [](const std::string& value, std::string* error) { return Choose(DrawingMode::Open, value, error); }});
[[maybe_unused]] const bool kNew = RegisterHostOption(HostOption{
    "--new-drawing", "FILE",
    "start an empty drawing and save it to FILE after the commands (FILE must not exist)",
    [](const std::string& value, std::string* error) { return Choose(DrawingMode::New, value, error); }});
[[maybe_unused]] const bool kPhase = RegisterHostPhase(HostPhase{"drawing", 30, &Startup, &Shutdown});

}  // namespace

}  // namespace standin
