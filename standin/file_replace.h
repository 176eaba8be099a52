#pragma once
// Files replaced whole: the new content goes to a temporary file created new
// and exclusively beside the target, under a name that always fits the
// directory, and is renamed over the target when complete. A reader sees the
// old file or the new one, never a part of either, and a failed write leaves
// the old one as it was.
#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace standin {

// The longest file name the directory takes (255 when it does not say).
std::size_t NameMaxOf(const std::string& dir);

// The prefix of the temporary files of the file named base, before the six
// letters or digits that make each one unique: "." base ".telvane-temp-".
// When that would not fit in nameMax bytes, base is cut (at a character
// boundary) and followed by "~" and a hash of the whole name, so that the
// prefix still belongs to base alone.
std::string TemporaryPrefix(const std::string& base, std::size_t nameMax);

// Whether name is one of base's temporary files.
bool IsTemporaryOf(const std::string& name, const std::string& base, std::size_t nameMax);

// The directory of a path and the name in it.
std::string DirectoryOf(const std::string& path);
std::string NameOf(const std::string& path);

// A temporary file beside target, open for writing on fd.
struct Replacement {
    int fd = -1;
    std::string target;     // the path that the file will replace
    std::string temporary;  // the temporary file's path
    mode_t mode = 0;        // the target's permissions, or a new file's
};

// Creates the temporary file of target. A target that exists and is not a
// regular file (a directory, FIFO, socket or device; a symbolic link is
// followed for this check) is refused. False with the reason.
bool BeginReplacement(const std::string& target, Replacement* r, std::string* why);
// Gives the written file its mode, hands it to the disk and renames it over
// the target (a symbolic link there is replaced, not followed). The
// descriptor stays open. False with the reason; the caller discards then.
bool CommitReplacement(const Replacement& r, std::string* why);
// Removes the temporary file (after a failure, or instead of committing).
void DiscardReplacement(const Replacement& r);

// The whole of bytes written to target by the steps above; false with the
// reason, the target left as it was.
bool ReplaceFile(const std::string& target, std::string_view bytes, std::string* why);

}  // namespace standin
