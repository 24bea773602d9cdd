#include "FimDoPrograma.h"

#include "Copias.h"
#include "Datamodule1.h"
#include "FimPorSinal.h"
#include "PreferenciasCopias.h"
#include "ProcessoAuxiliar.h"

#include <QDir>
#include <QLocale>
#include <cstdio>
#include <cstdlib>

namespace {

// At exit() before the data module is gone: what was posted becomes permanent.
void confirmarAoTerminar() {
    if (!Datamodule1)
        return;
    try {
        Datamodule1->confirmar();
    } catch (...) {
        // The process is ending; there is nobody left to tell.
    }
}

} // namespace

namespace FimDoPrograma {

void instalar() {
    static bool instalado = false;
    if (instalado)
        return;
    instalado = true;
    // A signal also ends the day's backup still running at once, leaving nothing half written.
    FimPorSinal::instalar(&ProcessoAuxiliar::interromper);
    std::atexit(confirmarAoTerminar);
    std::at_quick_exit(confirmarAoTerminar);
}

bool porSinal() {
    return FimPorSinal::recebido();
}

void copiaDoDia(const QString &caminhoBanco) {
    if (porSinal())
        return;
    const auto r = Copias(caminhoBanco, PreferenciasCopias::pastaEscolhida())
                       .copiaDiaria(QDate::currentDate());
    if (!r)
        return;
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const QString nota =
        QStringLiteral("Cópia de segurança do dia %1 em %2: %3, %4 s.\n")
            .arg(r->verificada ? QStringLiteral("gravada e verificada")
                               : QStringLiteral("gravada, mas falhou na verificação,"),
                 QDir::toNativeSeparators(r->arquivo),
                 br.formattedDataSize(r->tamanho, 1, QLocale::DataSizeTraditionalFormat),
                 br.toString(r->segundos, 'f', 1));
    std::fputs(nota.toLocal8Bit().constData(), stderr);
}

} // namespace FimDoPrograma
