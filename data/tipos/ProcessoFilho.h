#pragma once
#include <QString>
#include <QStringList>

#include <functional>

// How the program starts other programs. The database engine opens the database and its lock
// files without close-on-exec, so a program started here would hold them for as long as it
// runs: a browser left open would keep the database busy after the program ends, and the
// backup of the end would find it in use. No child keeps a descriptor past the three standard
// ones.
namespace ProcessoFilho {

// For QProcess::setChildProcessModifier, in the child between fork and exec: every descriptor
// above 2 is closed at exec. The channels QProcess put on 0, 1 and 2 stay, and its own pipe that
// reports a failed exec works until the exec. Async-signal-safe.
void fecharHerdadosAoExecutar();

// What the program learns of a detached program's end: true when it ended with status 0.
using AoTerminar = std::function<void(bool deuCerto)>;

// Starts `programa` (a name looked up on PATH, or a path) with `argumentos`, detached: in a
// session of its own, its standard channels on /dev/null and no other descriptor; it is not
// waited for, and it goes on running when the program ends. `aoTerminar`, when given, is called
// from the event loop once it ends; nothing is called when the program ends first. Answers
// false, calling nothing, when it could not be started (no such program).
bool iniciarDestacado(const QString &programa, const QStringList &argumentos,
                      AoTerminar aoTerminar = {});

} // namespace ProcessoFilho
