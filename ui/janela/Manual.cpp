#include "Manual.h"

#include "Avisador.h"
#include "ProcessoFilho.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

QString caminhoManual() {
    // Beside the program in the build tree; under the documentation folder of the prefix
    // where it is installed (TALVANO_MANUAL_INSTALADO is that folder seen from the programs').
    const QDir programa(QCoreApplication::applicationDirPath());
    const QString aoLado = programa.filePath(QStringLiteral("manual/manual-rapido.html"));
    const QString instalado = programa.filePath(QStringLiteral(TALVANO_MANUAL_INSTALADO) +
                                                QStringLiteral("/manual-rapido.html"));
    return QFileInfo::exists(aoLado) || !QFileInfo::exists(instalado) ? aoLado : instalado;
}

void abrirManual(const QString &secao) {
    const QString caminho = QFileInfo(caminhoManual()).absoluteFilePath();
    QUrl endereco = QUrl::fromLocalFile(caminho);
    if (!secao.isEmpty())
        endereco.setFragment(secao);
    // The desktop's opener, not waited for and left running when the program ends (an opener
    // may stay as long as the browser it started); on a machine with no browser it fails, and
    // the user is then told where the manual is, instead of nothing.
    const auto semNavegador = [caminho] {
        Avisador::atual().mensagem(
            QStringLiteral("Não foi encontrado um navegador de internet para abrir o manual "
                           "rápido. Ele está em:\n\n%1\n\nAbra esse arquivo no navegador que "
                           "tiver.")
                .arg(QDir::toNativeSeparators(caminho)));
    };
    const bool iniciado = ProcessoFilho::iniciarDestacado(QStringLiteral("xdg-open"),
                                                          {endereco.toString(QUrl::FullyEncoded)},
                                                          [semNavegador](bool deuCerto) {
                                                              if (!deuCerto)
                                                                  semNavegador();
                                                          });
    if (!iniciado)
        semNavegador();
}
