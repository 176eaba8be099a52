// A module without tvrxEntryPoint, which the linker must refuse.
extern "C" int tvtestNotAnEntryPoint() { return 0; }
