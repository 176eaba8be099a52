#pragma once
// The identity of the open drawing that an import report records and the
// plan compares: the drawing's file and a revision of the content of its
// civil document (the networks, parts lists and styles).
#include <string>

namespace standin::civil {

// A hash of the civil section as a save writes it, in 16 hexadecimal digits:
// the same content gives the same revision, so undo and redo bring it back.
std::string CivilContentRevision();
// The absolute path of the drawing given with --drawing or --new-drawing;
// empty when telvane works on a drawing without a file.
std::string DrawingFilePath();

}  // namespace standin::civil
