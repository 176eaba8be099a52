#pragma once
// The qlexport command: writes one network of the drawing to a LandXML
// (.xml, .landxml) or exchange XML (.qlx) file.

void exportCommand();
