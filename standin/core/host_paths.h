#pragma once
// How the host maps Windows-style paths to this file system: backslashes
// become '/'; a drive prefix "X:" is replaced by the directory named in the
// environment variable TELVANE_DRIVE_X (X the upper-case drive letter), and
// dropped when that variable is not set ("C:\data\a.txt" is "/data/a.txt").
#include <string>
#include <string_view>

namespace standin {

// The file-system path (UTF-8) for a host path.
std::string MapHostPath(std::u16string_view path);

}  // namespace standin
