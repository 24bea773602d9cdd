// Printing to a file, as the print dialog's "print to file" does: the PDF is this program's.
#include "Exportadores.h"
#include "Impressao.h"
#include "RelatoriosDeTeste.h"

#include <QApplication>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs a tool for up to 60 s and returns its standard output. On timeout or failure it returns a
// marker holding the tool's error output, so the QVERIFY2 messages that print this text show why
// the tool failed.
QString executar(const QString &programa, const QStringList &argumentos) {
    QProcess processo;
    processo.start(programa, argumentos);
    if (!processo.waitForFinished(60000) || processo.exitCode() != 0)
        return QStringLiteral("<falhou: %1>")
            .arg(QString::fromUtf8(processo.readAllStandardError()));
    return QString::fromUtf8(processo.readAllStandardOutput());
}

} // namespace

class TstImpressaoEmArquivo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pdfImpressoNomeiaOPrograma_data();
    void pdfImpressoNomeiaOPrograma();
};

// One row is a one-page receipt; the other is pages 2 and 3 of a 140-row client list.
void TstImpressaoEmArquivo::pdfImpressoNomeiaOPrograma_data() {
    QTest::addColumn<bool>("lista");
    QTest::addColumn<int>("de");
    QTest::addColumn<int>("ate");
    QTest::addColumn<QString>("esperado"); // a text of the first page printed
    QTest::newRow("recibo") << false << 1 << 1 << QStringLiteral("Maria das Graças Conceição");
    QTest::newRow("páginas 2 e 3 de uma lista") << true << 2 << 3 << QStringLiteral("Cliente 67");
}

// The pages asked for, their text searchable in faces embedded as subsets, and the document
// information naming this program, never the toolkit's writer.
void TstImpressaoEmArquivo::pdfImpressoNomeiaOPrograma() {
    QFETCH(bool, lista);
    QFETCH(int, de);
    QFETCH(int, ate);
    QFETCH(QString, esperado);
    // The list is built only for the list row; the receipt is always constructed but filled and
    // prepared only for the receipt row.
    std::unique_ptr<ListaDeClientes> clientes;
    Relatorio recibo(QStringLiteral("recibo_1via"));
    if (lista) {
        clientes = std::make_unique<ListaDeClientes>(140);
    } else {
        preencherRecibo(recibo);
        recibo.prepararTudo();
    }
    // Both candidates live until the test ends, so the reference stays valid.
    const RelatorioPreparado &r = lista ? clientes->preparado() : recibo.preparado();

    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("impresso.pdf"));
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(arquivo);
    // Prints pages `de` to `ate`, counted from 1.
    Impressao::imprimir(r, impressora, de, ate);

    const QString info = executar(QStringLiteral("pdfinfo"), {arquivo});
    const QString programa = QRegularExpression::escape(Exportadores::programa());
    // Each pattern ends at the newline, so the program's name must be the whole field, not just
    // its start; for pages 2 to 3 the expected count is 3 - 2 + 1 = 2.
    for (const QString &campo : QStringList{QStringLiteral("Producer:\\s+") + programa + u'\n',
                                            QStringLiteral("Creator:\\s+") + programa + u'\n',
                                            QStringLiteral("Pages:\\s+%1\\n").arg(ate - de + 1)})
        QVERIFY2(info.contains(QRegularExpression(campo)), qPrintable(info));
    QVERIFY2(!info.contains(u"Qt"), qPrintable(info));

    // Page 1 of the file is page `de` of the report, where `esperado` lies.
    const QString texto = executar(QStringLiteral("pdftotext"),
                                   {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                    QStringLiteral("1"), arquivo, QStringLiteral("-")});
    QVERIFY2(texto.contains(esperado), qPrintable(texto));
    // pdffonts opens with a heading line and a dashed line; skipping them leaves one line per
    // font.
    const QStringList fontes =
        executar(QStringLiteral("pdffonts"), {arquivo}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    QVERIFY(!fontes.isEmpty());
    // The three yes columns must come in a row, followed by the font's object number.
    for (const QString &f : fontes) // embedded, subset, with a map back to the text
        QVERIFY2(f.contains(QRegularExpression(QStringLiteral("\\s+yes\\s+yes\\s+yes\\s+\\d+"))),
                 qPrintable(f));
}

// With QApplication included, QTEST_MAIN builds a QApplication before the slots run.
QTEST_MAIN(TstImpressaoEmArquivo)
#include "tst_impressaoemarquivo.moc"
