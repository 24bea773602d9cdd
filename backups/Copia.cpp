// talvano-copia: a verified backup of the database on demand, the list of backups, and the
// restore of one; with --janela, the window "Cópias de Segurança" for the same.
#include "AcessoBanco.h"
#include "Aplicacao.h"
#include "AvisadorCaixas.h"
#include "Copias.h"
#include "Datamodule1.h"
#include "ErroSistema.h"
#include "FimPorSinal.h"
#include "PreferenciasCopias.h"
#include "ProcessoAuxiliar.h"
#include "UNcopias.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTextStream>

#include <cstring>

namespace {

// Used for every path shown to the user, so separators match the platform's own.
QString nativo(const QString &caminho) {
    return QDir::toNativeSeparators(caminho);
}

// Sizes use Brazilian Portuguese with one decimal in 1024-based units. For example, 1536 bytes
// comes out as "1,5 KB", with a decimal comma.
QString tamanho(qint64 bytes) {
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return br.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// Returns 0 for a verified backup and 1 for one that failed verification. An ErroSistema from
// Copias::fazer is not caught here; it reaches the catch in main, which turns it into status 1.
int fazer(Copias &copias, const QString &arquivo, QTextStream &saida, QTextStream &erro) {
    const QString destino = arquivo.isEmpty() ? copias.arquivoDoDia(QDate::currentDate()) : arquivo;
    const Copias::Resultado r = copias.fazer(destino);
    // Rotation, keeping 30, runs only for the day's automatic name, never for a file the user
    // named. It runs before the verdict is read, so a failed backup is rotated too. r.arquivo is
    // passed so the file just written is the one girar protects.
    if (arquivo.isEmpty())
        copias.girar(30, r.arquivo);
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // A failed verification still leaves the file, under the name r.arquivo carries. It goes to
    // stderr so that scripts see both the text and the status 1.
    if (!r.verificada) {
        erro << "A cópia de segurança foi gravada, mas não passou na verificação e foi guardada "
                "como "
             << nativo(r.arquivo) << ".\nMotivo: " << r.motivo << "\n";
        return 1;
    }
    saida << "Cópia de segurança gravada e verificada em " << nativo(r.arquivo) << " ("
          << tamanho(r.tamanho) << ", " << br.toString(r.segundos, 'f', 1) << " s).\n"
          << "Conferido: " << r.contagem.descrever() << ".\n";
    return 0;
}

// Always returns 0: an empty folder is reported as a plain message, not an error. The items come
// in the order Copias::listar gives them, which the heading announces as newest first.
int listar(const Copias &copias, QTextStream &saida) {
    const QList<Copias::Item> itens = copias.listar();
    if (itens.isEmpty()) {
        saida << "Não há cópias de segurança em " << nativo(copias.pasta()) << ".\n";
        return 0;
    }
    saida << "Cópias de segurança em " << nativo(copias.pasta()) << ", da mais nova:\n";
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    for (const Copias::Item &item : itens) {
        saida << "  " << QFileInfo(item.arquivo).fileName() << "  " << tamanho(item.tamanho) << "  "
              << br.toString(item.quando, QStringLiteral("dd/MM/yyyy HH:mm")) << "  ";
        // Only the two states with a record have a detail to print: the counts for a verified
        // backup, the reason for a failed one.
        switch (item.estado) {
        case Copias::Item::Verificada:
            saida << "verificada: " << item.detalhe;
            break;
        case Copias::Item::Falhou:
            saida << "FALHOU NA VERIFICAÇÃO: " << item.detalhe;
            break;
        case Copias::Item::SemRegistro:
            saida << "sem registro de verificação";
            break;
        }
        saida << "\n";
    }
    return 0;
}

// The flush puts the explanation on screen before the restore, which can take long, starts.
int restaurar(Copias &copias, const QString &arquivo, QTextStream &saida) {
    saida << "Restaurando " << nativo(arquivo) << " em um arquivo à parte; o banco de dados "
          << nativo(copias.banco()) << " só é trocado depois que a cópia restaurada for "
          << "verificada, e é guardado, nunca apagado.\n";
    saida.flush();
    const Copias::Restauracao r = copias.restaurar(arquivo);
    // A non-empty pendente means the copy was restored and verified on the server but could not be
    // swapped in from this machine. That outcome still returns 0, with instructions for finishing
    // on the server.
    if (!r.pendente.isEmpty()) {
        saida << "Cópia " << nativo(arquivo) << " restaurada e verificada no servidor como "
              << r.pendente << ": " << r.contagem.descrever() << ".\n"
              << "Este computador não alcança o disco do servidor para trocar os arquivos. No "
                 "servidor, com o Talvano fechado em todas as estações, rode o mesmo comando "
                 "(ele troca e guarda o banco atual), ou troque os arquivos à mão.\n";
        return 0;
    }
    // guardado is empty when there was no database to set aside.
    if (!r.guardado.isEmpty())
        saida << "O banco de dados anterior foi guardado como " << nativo(r.guardado) << ".\n";
    saida << "Cópia " << nativo(arquivo) << " restaurada em " << nativo(copias.banco()) << ".\n"
          << (r.conferidaComRegistro ? "Verificada: confere com o banco de onde foi feita: "
                                     : "Verificada: abre e tem ")
          << r.contagem.descrever() << ".\n";
    return 0;
}

} // namespace

// The window, started from its menu entry.
int janela(int argc, char **argv, const QString &banco) {
    Aplicacao app(argc, argv);
    AvisadorCaixas caixas;
    // Installed before the window is built, so Avisador::atual() in TFRcopias shows message boxes.
    // It is uninstalled after the loop, while caixas still exists.
    Avisador::instalar(&caixas);
    TFRcopias janela(banco);
    // A logout or Ctrl+C closes the window as its close box does; work running in the helper
    // stops as Cancelar stops it, leaving nothing half written.
    FimPorSinal::instalar(&ProcessoAuxiliar::interromper);
    janela.show();
    const int status = app.exec();
    Avisador::instalar(nullptr);
    // Runs after the event loop ends, so it comes after any work the window started.
    TDatamodule1::encerrarBanco();
    return status;
}

int main(int argc, char **argv) {
    // When atender returns a status, the run ends with it before any argument is read as a
    // command.
    if (const auto status = ProcessoAuxiliar::atender(argc, argv))
        return *status;
    // --janela opens the window wherever it appears. The given database is used only in the exact
    // form "--banco BANCO --janela": argc 4, with --janela at index 3. Any other form, such as
    // "--janela --banco X", uses TDatamodule1::caminhoPadrao().
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--janela") != 0)
            continue;
        const bool comBanco = argc == 4 && std::strcmp(argv[1], "--banco") == 0 && i == 3;
        return janela(argc, argv,
                      comBanco ? QFile::decodeName(argv[2]) : TDatamodule1::caminhoPadrao());
    }
    QCoreApplication app(argc, argv);
    QTextStream saida(stdout), erro(stderr);
    const QString uso = QStringLiteral(
        "Uso: talvano-copia [--banco BANCO] [ARQUIVO]          faz uma cópia de segurança "
        "verificada agora\n"
        "     talvano-copia [--banco BANCO] --listar           mostra as cópias e sua "
        "verificação\n"
        "     talvano-copia [--banco BANCO] --restaurar ARQUIVO  restaura uma cópia como banco "
        "de dados\n"
        "     talvano-copia [--banco BANCO] --janela           abre a janela Cópias de "
        "Segurança\n"
        "Sem --banco, o banco é o desta estação: ~/Talvano/DADOS.GDB, ou o do servidor gravado\n"
        "por talvano-criar-base --estacao (ex.: --banco servidor:/srv/talvano/DADOS.GDB).\n");
    // Drops the program's own name. Help is recognised only as the first argument.
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--ajuda") || args.value(0) == QLatin1String("-h") ||
        args.value(0) == QLatin1String("--help")) {
        saida << uso;
        return 0;
    }
    // The register this desk uses (a server's, when the desk was set to one); a setting that
    // cannot be used is told, never passed over for the embedded file.
    QString banco;
    // --banco is honoured only as the first argument with a value after it, and both are consumed
    // before the command is parsed.
    if (args.size() >= 2 && args[0] == QLatin1String("--banco")) {
        banco = args[1];
        args = args.mid(2);
    } else {
        try {
            banco = AcessoBanco::daMesa().banco;
        } catch (const ErroSistema &e) {
            erro << "Erro: " << e.mensagem() << "\n";
            // The database is also closed on this early exit, as at the end of main.
            TDatamodule1::encerrarBanco();
            return 1;
        }
    }
    // The folder chosen in the preferences, so the command line and the window read and write the
    // same place.
    Copias copias(banco, PreferenciasCopias::pastaEscolhida());
    int status = 0;
    try {
        // Dispatch rules: exactly "--listar"; "--restaurar" with one file; no argument at all, or
        // one not starting with "-", makes a backup (no argument means the day's file). Anything
        // else, for example "-x" or "--listar extra", gives status 2 with the usage text.
        if (args.size() == 1 && args[0] == QLatin1String("--listar")) {
            status = listar(copias, saida);
        } else if (args.size() == 2 && args[0] == QLatin1String("--restaurar")) {
            status = restaurar(copias, args[1], saida);
        } else if (args.size() <= 1 && !args.value(0).startsWith(u'-')) {
            status = fazer(copias, args.value(0), saida, erro);
        } else {
            erro << "Argumentos inválidos: " << args.join(u' ') << "\n" << uso;
            status = 2;
        }
    } catch (const ErroSistema &e) {
        // Output already written reaches stdout before the error text reaches stderr.
        saida.flush();
        erro << "Erro: " << e.mensagem() << "\n";
        status = 1;
    }
    TDatamodule1::encerrarBanco();
    return status;
}
