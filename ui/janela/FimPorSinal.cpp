#include "FimPorSinal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The handler only writes a byte here; the event loop reads it and ends the run.
int g_canal[2] = {-1, -1};
volatile std::sig_atomic_t g_recebido = 0;
void (*g_aoSinal)() = nullptr;

void aoSinal(int) {
    const int erro = errno;
    g_recebido = 1;
    if (g_aoSinal)
        g_aoSinal();
    const char byte = 1;
    [[maybe_unused]] const auto escritos = ::write(g_canal[1], &byte, 1);
    errno = erro;
}

// Called once every event loop is told to end: a box one of them shows waits for nobody.
void fecharJanelasModais() {
    QWidget *anterior = nullptr;
    while (QWidget *janela = QApplication::activeModalWidget()) {
        // One that refuses (its record could not be written) has said why; it stays.
        if (janela == anterior || !janela->close())
            return;
        anterior = janela;
    }
}

} // namespace

namespace FimPorSinal {

void instalar(void (*aoSinalDoPrograma)()) {
    if (g_canal[0] >= 0)
        return;
    if (::pipe2(g_canal, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_aoSinal = aoSinalDoPrograma;
    auto *aviso =
        new QSocketNotifier(g_canal[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(aviso, &QSocketNotifier::activated, aviso, [] {
        char bytes[16];
        while (::read(g_canal[0], bytes, sizeof bytes) > 0) {
        }
        QCoreApplication::exit(0);
        fecharJanelasModais();
    });

    struct sigaction acao = {};
    acao.sa_handler = aoSinal;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    for (const int sinal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sinal, &acao, nullptr);
}

bool recebido() {
    return g_recebido != 0;
}

} // namespace FimPorSinal
