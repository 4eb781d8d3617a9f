#pragma once
// The program is Norwegian whatever the machine's locale: every date, number and day name it shows
// or reads is bokmål (Norway).

namespace vyra {

// Makes bokmål the locale of every formatting and reading; called at start-up, before any window
// exists.
void useNorwegianLocale();

}  // namespace vyra
