// telvane's own commands on the drawing database (db.*).
#include <charconv>
#include <cmath>

#include "standin/console.h"
#include "standin/db/database.h"
#include "standin/db/dxf_filer.h"
#include "standin/host_extensions.h"

namespace standin::db {
namespace {

using Args = std::vector<std::string>;

// Returns false so that a handler can end with "return Usage(...)" in one statement.
bool Usage(const std::string& usage, std::string* error) {
    *error = "usage: " + usage;
    return false;
}

// The whole text has to be a number: from_chars stops at the first character it cannot use, so
// "1.5x" leaves ptr short of end and is refused, while "1e3" gives 1000. The isfinite test is
// needed because from_chars also accepts "inf" and "nan". On failure the target keeps its old
// value.
bool Number(const std::string& text, double* value, std::string* error) {
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end || !std::isfinite(v)) {
        *error = "not a number: \"" + text + "\"";
        return false;
    }
    *value = v;
    return true;
}

// Handle 0 is refused even when it parses, because the store numbers its objects from 1 and the
// handlers below use 0 as the value before a result arrives.
bool Handle(const std::string& text, TvDbHandle* handle, std::string* error) {
    if (ParseHandle(text, handle) && *handle != 0) return true;
    *error = "not a handle (hexadecimal, not 0): \"" + text + "\"";
    return false;
}

// The caller must have checked that X and Y exist, since only Z is tested here. With first = 1,
// three arguments end after Y and leave p->z as it was; a fourth, args[3], is read as Z. A bad Y
// or Z can leave earlier coordinates already written, so p is usable only after true.
bool Position(const Args& args, std::size_t first, TvGePoint3d* p, std::string* error) {
    if (!Number(args[first], &p->x, error) || !Number(args[first + 1], &p->y, error)) return false;
    return args.size() <= first + 2 || Number(args[first + 2], &p->z, error);
}

// Turns a database status into the handler's result. Callers build the success message before the
// outcome is known; it is dropped on failure, so a handle still 0 in it is never printed. The
// status number stands in when no error text was set.
bool Done(Telv::ErrorStatus status, const std::string& message, std::string* error) {
    if (status != Telv::eOk) {
        *error = LastError().empty() ? "failed with status " + std::to_string(status) : LastError();
        return false;
    }
    if (!message.empty()) ConsoleWrite(message + "\n");
    return true;
}

// The argument count is checked first because Position and args[0] index without checking.
bool AddPointCommand(const Args& args, std::string* error) {
    static const std::string usage = "db.add-point NAME X Y [Z]";
    if (args.size() < 3 || args.size() > 4) return Usage(usage, error);
    TvGePoint3d p;
    if (!Position(args, 1, &p, error)) return false;
    TvDbHandle handle = 0;
    const Telv::ErrorStatus s = AddPoint(FromUtf8(args[0]), p, &handle);
    return Done(s, "point " + FormatHandle(handle) + " added", error);
}

bool AddReactorCommand(const Args& args, std::string* error) {
    if (args.size() != 2) return Usage("db.add-reactor CLASS WATCHED_HANDLE", error);
    TvDbHandle watched = 0, reactor = 0;
    if (!Handle(args[1], &watched, error)) return false;
    const Telv::ErrorStatus s = CreateReactor(FromUtf8(args[0]), watched, &reactor);
    return Done(s,
                "reactor " + FormatHandle(reactor) + " (" + args[0] + ") attached to " +
                    FormatHandle(watched),
                error);
}

bool ModifyCommand(const Args& args, std::string* error) {
    if (args.size() != 1 && args.size() != 3 && args.size() != 4)
        return Usage("db.modify HANDLE [X Y [Z]]", error);
    TvDbHandle handle = 0;
    if (!Handle(args[0], &handle, error)) return false;
    const std::string name = "object " + FormatHandle(handle);
    if (args.size() == 1) return Done(TouchObject(handle), name + " modified", error);
    TvGePoint3d p;
    if (!Position(args, 1, &p, error)) return false;
    return Done(MovePoint(handle, p), name + " moved", error);
}

bool EraseCommand(const Args& args, std::string* error, bool erasing) {
    if (args.size() != 1) return Usage(erasing ? "db.erase HANDLE" : "db.unerase HANDLE", error);
    TvDbHandle handle = 0;
    if (!Handle(args[0], &handle, error)) return false;
    return Done(EraseObject(handle, erasing),
                "object " + FormatHandle(handle) + (erasing ? " erased" : " un-erased"), error);
}

bool CopyCommand(const Args& args, std::string* error) {
    if (args.size() != 1) return Usage("db.copy HANDLE", error);
    TvDbHandle handle = 0, copy = 0;
    if (!Handle(args[0], &handle, error)) return false;
    const Telv::ErrorStatus s = CopyObject(handle, &copy);
    return Done(s, "object " + FormatHandle(handle) + " copied to " + FormatHandle(copy), error);
}

// Takes no count: "db.undo 3" is a usage error, not three steps back.
bool UndoCommand(const Args& args, std::string* error) {
    if (!args.empty()) return Usage("db.undo", error);
    return Done(Undo(), "undone", error);
}

// An empty drawing gets a line of its own, so that the command is never silent, and still counts
// as success.
bool ListCommand(const Args& args, std::string* error) {
    if (!args.empty()) return Usage("db.list", error);
    const std::vector<std::string> lines = ListObjects();
    if (lines.empty()) ConsoleWrite("the drawing has no objects\n");
    for (const std::string& line : lines) ConsoleWrite(line + "\n");
    return true;
}

const bool kCommandsRegistered = [] {
    RegisterHostCommand(
        {"db.add-point", "db.add-point NAME X Y [Z]",
         "Adds a named point (an object that reactors can watch) and prints its handle.",
         &AddPointCommand});
    RegisterHostCommand(
        {"db.add-reactor", "db.add-reactor CLASS WATCHED_HANDLE",
         "Makes an object of a registered class through its pseudo-constructor and attaches it "
         "as a persistent reactor of the watched object.",
         &AddReactorCommand});
    RegisterHostCommand(
        {"db.modify", "db.modify HANDLE [X Y [Z]]",
         "Modifies an object (moves a point to X Y Z when given); its reactors are notified.",
         &ModifyCommand});
    RegisterHostCommand({"db.erase", "db.erase HANDLE",
                         "Erases an object; its reactors are notified.",
                         [](const Args& a, std::string* e) { return EraseCommand(a, e, true); }});
    RegisterHostCommand({"db.unerase", "db.unerase HANDLE",
                         "Un-erases an object; its reactors are notified.",
                         [](const Args& a, std::string* e) { return EraseCommand(a, e, false); }});
    RegisterHostCommand({"db.copy", "db.copy HANDLE",
                         "Copies an object (without its reactors); its reactors are notified.",
                         &CopyCommand});
    RegisterHostCommand({"db.undo", "db.undo", "Undoes the last database step.", &UndoCommand});
    RegisterHostCommand(
        {"db.list", "db.list",
         "Lists the objects: handle, class, proxy and erased state, owner, reactors, DXF data.",
         &ListCommand});
    return true;
}();

}  // namespace
}  // namespace standin::db
