// A small real program file that carries the version it was built with, as the program does: the
// live update's tests install builds older, equal to and newer than the running one.

#include "core/VersionNote.h"

VYRA_VERSION_NOTE(PROGRAM_MAJOR, PROGRAM_MINOR, PROGRAM_PATCH);

int main()
{
    return 0;
}
