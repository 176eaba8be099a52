// telvane --drawing FILE opens a drawing at start-up and saves it at
// shut-down; --new-drawing FILE starts an empty drawing saved to FILE.
// A drawing that will be saved is locked while telvane runs (see
// drawing_lock.h); --read-only, or a file the user may not write, opens it
// without the lock and without saving it.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>

#include "standin/civil/drawing_identity.h"
#include "standin/civil/drawing_lock.h"
#include "standin/console.h"
#include "standin/drawing_file.h"
#include "standin/host_extensions.h"

namespace standin {

namespace {

enum class DrawingMode { None, Open, New };

struct DrawingOption {
    DrawingMode mode = DrawingMode::None;
    std::string path;
    bool readOnlyAsked = false;  // --read-only
    bool readOnly = false;       // opened without the lock; not saved
    bool opened = false;
    // Of a drawing opened read-only: a digest of it as opened, to tell at
    // the end whether the commands changed what cannot be saved.
    std::size_t openedDigest = 0;
};

// A digest of the drawing as it would be saved; 0 when it cannot be captured.
std::size_t DrawingDigest() {
    std::string text;
    std::string why;
    if (!CaptureDrawing(&text, &why)) return 0;
    return std::hash<std::string>{}(text);
}

DrawingOption& State() {
    static auto* state = new DrawingOption;
    return *state;
}

void Note(const std::string& text) { ConsoleError("telvane: " + text + "\n"); }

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

// A file the user may not write, or one without any write permission (as a
// file is marked read-only; also for a user who could write it anyway).
bool ReadOnlyFile(const std::string& path, const struct stat& st) {
    return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

bool Lock(const std::string& path, std::string* error) {
    DrawingLockHolder holder;
    std::string note;
    if (!LockDrawing(path, &holder, &note, error)) {
        *error = path + ": " + *error;
        return false;
    }
    if (!note.empty()) Note(path + ": " + note);
    return true;
}

bool StartOpen(DrawingOption& s, std::string* error) {
    // The type is looked at before anything opens the file: opening a FIFO
    // would wait for a writer.
    struct stat st {};
    if (::stat(s.path.c_str(), &st) != 0) {
        *error = s.path + ": cannot read the drawing: " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = s.path + ": cannot read the drawing: not a regular file";
        return false;
    }
    const bool readOnlyFile = ReadOnlyFile(s.path, st);
    s.readOnly = s.readOnlyAsked || readOnlyFile;
    if (!s.readOnly && !Lock(s.path, error)) return false;
    if (!OpenDrawing(s.path, error)) {
        UnlockDrawing();
        return false;
    }
    if (s.readOnly) s.openedDigest = DrawingDigest();
    if (readOnlyFile)
        Note(s.path +
             ": the file is read-only: the drawing is opened read-only and will not be saved");
    else if (s.readOnly)
        Note(s.path + ": opened read-only (--read-only): the drawing will not be saved");
    return true;
}

bool StartNew(DrawingOption& s, std::string* error) {
    if (s.readOnlyAsked) {
        *error = "--read-only opens an existing drawing (--drawing), not a new one";
        return false;
    }
    // Locked first, so that two runs cannot both find the name free.
    if (!Lock(s.path, error)) return false;
    struct stat st {};
    if (::stat(s.path.c_str(), &st) == 0) {
        UnlockDrawing();
        *error = s.path + ": already exists; open it with --drawing";
        return false;
    }
    NewDrawing();
    return true;
}

bool Startup(std::string* error) {
    DrawingOption& s = State();
    if (s.mode == DrawingMode::None) {
        if (!s.readOnlyAsked) return true;
        *error = "--read-only needs a drawing (--drawing FILE)";
        return false;
    }
    if (!(s.mode == DrawingMode::Open ? StartOpen(s, error) : StartNew(s, error))) return false;
    s.opened = true;
    return true;
}

// The drawing is saved whether or not the commands succeeded: it holds
// what they did. A drawing opened read-only is left as it is; when the
// commands changed it, that is said, and it is an error unless --read-only
// asked for it: the work is lost.
bool Shutdown(bool, std::string* error) {
    DrawingOption& s = State();
    if (!s.opened) return true;
    s.opened = false;
    if (s.readOnly) {
        if (DrawingDigest() == s.openedDigest) return true;
        if (s.readOnlyAsked) {
            Note(s.path + ": the commands changed the drawing; it is not saved (--read-only)");
            return true;
        }
        *error = s.path +
                 ": the commands changed the drawing, but the file is read-only: "
                 "nothing was saved";
        return false;
    }
    const bool saved = SaveDrawing(s.path, error);
    UnlockDrawing();
    return saved;
}

[[maybe_unused]] const bool kOpen = RegisterHostOption(HostOption{
    "--drawing", "FILE",
    "open the drawing FILE at start-up and save it after the commands (the file must exist)",
    [](const std::string& value, std::string* error) {
        return Choose(DrawingMode::Open, value, error);
    }});
[[maybe_unused]] const bool kNew = RegisterHostOption(HostOption{
    "--new-drawing", "FILE",
    "start an empty drawing and save it to FILE after the commands (FILE must not exist)",
    [](const std::string& value, std::string* error) {
        return Choose(DrawingMode::New, value, error);
    }});
[[maybe_unused]] const bool kReadOnly =
    RegisterHostOption(HostOption{"--read-only", "",
                                  "open the --drawing without locking it and do not save it (also "
                                  "when another telvane has it open)",
                                  [](const std::string&, std::string*) {
                                      State().readOnlyAsked = true;
                                      return true;
                                  }});
[[maybe_unused]] const bool kPhase =
    RegisterHostPhase(HostPhase{"drawing", 30, &Startup, &Shutdown});

}  // namespace

namespace civil {

std::string DrawingFilePath() {
    const DrawingOption& s = State();
    if (s.mode == DrawingMode::None) return {};
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(s.path, ec);
    return ec ? s.path : full.lexically_normal().string();
}

}  // namespace civil

}  // namespace standin
