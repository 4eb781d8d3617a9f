#pragma once
// The windows the program opens by name. main() registers them at start, and the window tests
// register the same set, so every window the program can open is also checked.

namespace vyra {

class WindowRegistry;
struct StartUpSeams;

void registerProgramWindows(WindowRegistry& windows);

// The program's start: the system's seams, with the live update's reading of program versions
// for the launcher.
StartUpSeams programStartUpSeams();

}  // namespace vyra
