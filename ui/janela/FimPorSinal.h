#pragma once

// SIGTERM, SIGINT and SIGHUP (a logout, `kill`, Ctrl+C in the terminal) end a program with
// windows as closing its last window does: every running event loop returns, modal windows'
// included, none starts again, and the windows open over others close from the top down as
// their close boxes close them.
namespace FimPorSinal {

// Installs the handlers; later calls change nothing. The engine's client library installs its
// own for SIGINT and SIGTERM, which shut the engine down and leave the windows on screen: call
// this after the program's first use of the engine, so these replace them. `aoSinal` runs
// inside the handler, so it may only do what is safe there (set a flag).
void instalar(void (*aoSinal)() = nullptr);

// Whether one of those signals came.
bool recebido();

} // namespace FimPorSinal
