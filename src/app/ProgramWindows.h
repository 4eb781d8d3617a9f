#pragma once
// The windows the program opens by name. main() registers them at start, and the window tests
// register the same set, so every window the program can open is also checked.

namespace vyra {

class WindowRegistry;

void registerProgramWindows(WindowRegistry& windows);

}  // namespace vyra
