#include "Avisador.h"
#include "AvisadorGravador.h"
#include "DiscoPequeno.h"
#include "Exportadores.h"
#include "Impressao.h"
#include "Relatorio.h"
#include "RelatoriosDeTeste.h"
#include "Renderizador.h"
#include "ServicoRelatorio.h"
#include "UNpreview.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cups/cups.h>

#include <algorithm>
#include <functional>

namespace {

// The first page of the nth PDF the printer wrote, rasterised at 96 dpi, once it is whole.
QImage paginaImpressa(const QString &pasta, int n) {
    const QStringList arquivos =
        QDir(pasta).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed);
    if (arquivos.size() < n)
        return {};
    const QString prefixo = QDir(pasta).filePath(QStringLiteral("pagina%1").arg(n));
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), QDir(pasta).filePath(arquivos[n - 1]), prefixo});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QImage(prefixo + QStringLiteral(".png"));
}

// The printed sheet shows every line of text of the page where the renderer puts it.
void conferir(const QImage &impressa, const RelatorioPreparado &relatorio, int pagina = 0) {
    QCOMPARE(impressa.size(), QSize(794, 1123));
    const QImage nossa = Renderizador::imagem(relatorio, pagina, 96);
    int linhas = 0;
    const PaginaPreparada preparada = relatorio.paginas.at(pagina);
    for (const ElementoPreparado &e : preparada.elementos) {
        const auto *t = std::get_if<TextoPreparado>(&e);
        if (!t)
            continue;
        for (const LinhaDeTexto &l : t->linhas) {
            const QRect faixa(qFloor(t->caixa.left()), qRound(l.base.y() - 8),
                              qCeil(t->caixa.width()), 9);
            const auto [e1, d1] = tinta(nossa, faixa);
            const auto [e2, d2] = tinta(impressa, faixa);
            // The queue's PostScript turns each face into pictures of its glyphs at 300 dpi,
            // placed by the whole face's outlines: a one-pixel stem at a text's end may then
            // read a pixel lighter, on either side of the line between ink and paper.
            QVERIFY2(qAbs(e1 - e2) <= 3 && qAbs(d1 - d2) <= 3,
                     qPrintable(QStringLiteral("%1: tinta %2..%3 na tela, %4..%5 no papel")
                                    .arg(t->nome)
                                    .arg(e1)
                                    .arg(d1)
                                    .arg(e2)
                                    .arg(d2)));
            ++linhas;
        }
    }
    QVERIFY(linhas > 5);
}

// A job of the private CUPS server: its number, queue and state.
struct Trabalho {
    int id;
    QString fila;
    ipp_jstate_t estado;
};

// Every job the server has taken, on any queue, oldest first.
QList<Trabalho> trabalhos() {
    cups_job_t *lista = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &lista, nullptr, 0, CUPS_WHICHJOBS_ALL);
    QList<Trabalho> todos;
    for (int i = 0; i < n; ++i)
        todos.push_back({lista[i].id, QString::fromUtf8(lista[i].dest), lista[i].state});
    cupsFreeJobs(n, lista);
    std::sort(todos.begin(), todos.end(),
              [](const Trabalho &a, const Trabalho &b) { return a.id < b.id; });
    return todos;
}

// The jobs taken after the one numbered `ultimo`.
QList<Trabalho> trabalhosDepois(int ultimo) {
    QList<Trabalho> novos = trabalhos();
    novos.removeIf([&](const Trabalho &t) { return t.id <= ultimo; });
    return novos;
}

int ultimoTrabalho() {
    const QList<Trabalho> todos = trabalhos();
    return todos.isEmpty() ? 0 : todos.last().id;
}

QString executar(const QString &programa, const QStringList &argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

int paginasDoPdf(const QString &arquivo) {
    const QRegularExpression paginas(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                     QRegularExpression::MultilineOption);
    const auto achado = paginas.match(executar(QStringLiteral("pdfinfo"), {arquivo}));
    return achado.hasMatch() ? achado.captured(1).toInt() : -1;
}

// The rows of one page of a PDF, "Cliente N", in the order they print.
QStringList linhasDaPaginaPdf(const QString &arquivo, int pagina) {
    const QString texto = executar(QStringLiteral("pdftotext"),
                                   {QStringLiteral("-f"), QString::number(pagina),
                                    QStringLiteral("-l"), QString::number(pagina),
                                    QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    QStringList linhas;
    for (const auto &m : QRegularExpression(QStringLiteral("Cliente \\d+")).globalMatch(texto))
        linhas << m.captured();
    return linhas;
}

// The same rows of a prepared page.
QStringList linhasDaPagina(const RelatorioPreparado &relatorio, int pagina) {
    QStringList linhas;
    for (const ElementoPreparado &e : relatorio.paginas.at(pagina).elementos)
        if (const auto *t = std::get_if<TextoPreparado>(&e))
            for (const LinhaDeTexto &l : t->linhas)
                if (QRegularExpression(QStringLiteral("^Cliente \\d+$")).match(l.texto).hasMatch())
                    linhas << l.texto;
    return linhas;
}

ipp_jstate_t estadoDe(int id) {
    for (const Trabalho &t : trabalhos())
        if (t.id == id)
            return t.estado;
    return IPP_JSTATE_PENDING;
}

// The document a job brought to the queue, as the server keeps it.
QString documentoDoTrabalho(int id) {
    const QString servidor = QFileInfo(qEnvironmentVariable("CUPS_SERVER")).absolutePath();
    return QDir(servidor).filePath(
        QStringLiteral("spool/d%1-001").arg(id, 5, 10, QLatin1Char('0')));
}

// The PDF the printer of that queue wrote for a job.
QString impressoDoTrabalho(const QString &saida, int id) {
    const QRegularExpression doTrabalho(QStringLiteral("\\bjob_%1\\b").arg(id));
    for (const QString &nome : QDir(saida).entryList({QStringLiteral("*.pdf")}, QDir::Files))
        if (doTrabalho.match(nome).hasMatch())
            return QDir(saida).filePath(nome);
    return {};
}

// One page of a PDF rasterised at 96 dpi.
QImage rasterizar(const QString &arquivo, int pagina) {
    QTemporaryDir pasta;
    const QString prefixo = pasta.filePath(QStringLiteral("pagina"));
    executar(QStringLiteral("pdftoppm"),
             {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
              QStringLiteral("-f"), QString::number(pagina), QStringLiteral("-l"),
              QString::number(pagina), QStringLiteral("-singlefile"), arquivo, prefixo});
    return QImage(prefixo + QStringLiteral(".png"));
}

// Polls until the modal window in front is a T, then hands it over: the window opens inside
// an event loop of its own, which a wait here would hold up. It looks at every pass of the
// event loop, so a window that shows while work goes on is seen before the next page. The
// watch ends with the caller's pointer.
template <class T> std::unique_ptr<QTimer> quandoAbrir(std::function<void(T &)> fazer) {
    auto relogio = std::make_unique<QTimer>();
    QTimer *r = relogio.get();
    QObject::connect(r, &QTimer::timeout, [r, fazer] {
        if (auto *janela = qobject_cast<T *>(QApplication::activeModalWidget())) {
            r->stop();
            fazer(*janela);
        }
    });
    r->start(0);
    return relogio;
}

// Types over what a spin box of the dialog holds, as a user does: a click into it, Ctrl+A, the
// digits.
void digitarEm(QPrintDialog &dialogo, const char *campo, int valor) {
    auto *caixa = dialogo.findChild<QAbstractSpinBox *>(QLatin1String(campo));
    QVERIFY2(caixa && caixa->isEnabled(), campo);
    QTest::mouseClick(caixa, Qt::LeftButton, {}, QPoint(8, caixa->height() / 2));
    QTest::keyClick(caixa, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(caixa, QString::number(valor));
    QCOMPARE(caixa->text(), QString::number(valor));
}

// The print dialog as a user fills it: the queue, the pages (0: all of them), the copies;
// then Enter.
void preencherDialogo(QPrintDialog &dialogo, const QString &fila, int de, int ate, int copias) {
    auto *filas = dialogo.findChild<QComboBox *>(QStringLiteral("printers"));
    QVERIFY(filas);
    QCOMPARE(filas->currentText(), QStringLiteral("TalvanoPDF")); // the default, preselected
    for (int i = 0; i < filas->count() && filas->currentText() != fila; ++i)
        QTest::keyClick(filas, Qt::Key_Down);
    QCOMPARE(filas->currentText(), fila);
    if (de > 0) {
        auto *paginas = dialogo.findChild<QRadioButton *>(QStringLiteral("printRange"));
        QVERIFY(paginas);
        QTest::mouseClick(paginas, Qt::LeftButton, {}, QPoint(6, paginas->height() / 2));
        QVERIFY(paginas->isChecked());
        digitarEm(dialogo, "to", ate);
        digitarEm(dialogo, "from", de);
    }
    if (copias > 1)
        digitarEm(dialogo, "copies", copias);
    QTest::keyClick(&dialogo, Qt::Key_Return);
}

// The list shown as a list report shows it (ShowReport: the preview, modal and maximised),
// Ctrl+P pressed there, the print dialog worked by `noDialogo`, and the preview closed once the
// print is over. False when no print dialog came.
bool imprimirPeloPreview(Relatorio &relatorio,
                         const std::function<void(QPrintDialog &)> &noDialogo) {
    ExportacoesRelatorio exportacoes;
    bool veio = false;
    std::unique_ptr<QTimer> dialogo;
    const auto preview = quandoAbrir<TFRpreview>([&](TFRpreview &janela) {
        dialogo = quandoAbrir<QPrintDialog>([&](QPrintDialog &d) {
            veio = true;
            noDialogo(d);
            if (d.isVisible()) // a check that failed in there left it open
                d.reject();
        });
        // The shortcut works in the window the user works in: the preview, once it is active.
        if (QTest::qWaitForWindowActive(&janela)) {
            QWidget *foco = QApplication::focusWidget();
            QTest::keyClick(foco ? foco : &janela, Qt::Key_P, Qt::ControlModifier);
        }
        janela.close();
    });
    ShowReport(relatorio, exportacoes);
    return veio;
}

} // namespace

// Printing on a real CUPS queue: a private server with two PDF printers, started
// by the test set-up (cups-pdf.sh), stands in for the office printers. The
// printer's PDF comes through PostScript and keeps no searchable text, so its
// sheets are checked by where their ink falls; the rows are read from the
// document the queue took, which the server keeps.
class TstImpressao : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { m_avisos.limpar(); }
    void imprimeReciboNaFila();
    void printVaiDiretoParaAPadrao();
    void previewImprimePeloDialogo();
    void impressaoCanceladaNaoEnviaNada_data();
    void impressaoCanceladaNaoEnviaNada();
    void previewImprimeAsPaginasPedidas_data();
    void previewImprimeAsPaginasPedidas();
    void previewCanceladoNaoEnviaNada_data();
    void previewCanceladoNaoEnviaNada();
    void previewComPastaTemporariaCheiaDizPorque();

private:
    QString m_saida;
    AvisadorGravador m_avisos;
};

void TstImpressao::initTestCase() {
    m_saida = qEnvironmentVariable("TALVANO_SAIDA_CUPS");
    if (m_saida.isEmpty() || !QFile::exists(qEnvironmentVariable("CUPS_SERVER")))
        QSKIP("sem o servidor CUPS de teste (rode pelo ctest como root, com cups e cups-pdf)");
    QVERIFY(Impressao::haImpressora());
    QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), QStringLiteral("TalvanoPDF"));
    Avisador::instalar(&m_avisos);
}

void TstImpressao::imprimeReciboNaFila() {
    Relatorio recibo(QStringLiteral("recibo_1via"));
    SetText(FindObject(recibo, "recebi"), QStringLiteral("Maria das Graças Conceição"));
    SetText(FindObject(recibo, "valor"), QStringLiteral("1.234,56"));
    recibo.prepararTudo();
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPrinterName(QStringLiteral("TalvanoPDF"));
    QCOMPARE(impressora.outputFormat(), QPrinter::NativeFormat);
    Impressao::imprimir(recibo.preparado(), impressora, 1, 1);
    QTRY_VERIFY_WITH_TIMEOUT(!paginaImpressa(m_saida, 1).isNull(), 120000);
    conferir(paginaImpressa(m_saida, 1), recibo.preparado());
}

void TstImpressao::printVaiDiretoParaAPadrao() {
    Relatorio rapido(QStringLiteral("recibo_rapido"));
    SetText(FindObject(rapido, "Lnome"), QStringLiteral("João Batista"));
    SetText(FindObject(rapido, "LBemitente"), QStringLiteral("Assinatura"));
    Print(rapido);
    QTRY_VERIFY_WITH_TIMEOUT(!paginaImpressa(m_saida, 2).isNull(), 120000);
    conferir(paginaImpressa(m_saida, 2), rapido.preparado());
    QVERIFY(m_avisos.eventos().isEmpty());
}

void TstImpressao::previewImprimePeloDialogo() {
    Relatorio recibo(QStringLiteral("recibo_2vias"));
    SetText(FindObject(recibo, "recebi2"), QStringLiteral("Segunda Via"));
    recibo.prepararTudo();
    TFRpreview preview;
    preview.mostrar(&recibo.preparado(), nullptr, nullptr);
    QString impressoraDoDialogo;
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        impressoraDoDialogo = dlg->printer()->printerName();
        dlg->accept();
    });
    preview.imprimir();
    QCOMPARE(impressoraDoDialogo, QStringLiteral("TalvanoPDF")); // the default, preselected
    QTRY_VERIFY_WITH_TIMEOUT(!paginaImpressa(m_saida, 3).isNull(), 120000);
    conferir(paginaImpressa(m_saida, 3), recibo.preparado());
    QVERIFY(m_avisos.eventos().isEmpty());
}

void TstImpressao::impressaoCanceladaNaoEnviaNada_data() {
    QTest::addColumn<bool>("aoEnviar"); // cancelled while the job goes to the printer
    QTest::newRow("enquanto desenha as páginas") << false;
    QTest::newRow("enquanto envia à impressora") << true;
}

// A print stopped half way sends nothing: the next receipt printed is the only new sheet the
// printer writes, though the queue takes jobs in their order.
void TstImpressao::impressaoCanceladaNaoEnviaNada() {
    QFETCH(bool, aoEnviar);
    const auto impressos = [&] {
        return QDir(m_saida).entryList({QStringLiteral("*.pdf")}, QDir::Files).size();
    };
    const qsizetype antes = impressos();
    ListaDeClientes lista(3000);
    const int paginas = int(lista.preparado().paginas.size());
    QVERIFY(paginas > 40);
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPrinterName(QStringLiteral("TalvanoPDF"));
    int chamadasNoFim = 0;
    QVERIFY_THROWS_EXCEPTION(
        Exportadores::Cancelada,
        Impressao::imprimir(lista.preparado(), impressora, 1, paginas, [&](int feitas, int total) {
            if (!aoEnviar)
                return feitas < total / 3;
            return feitas < total || ++chamadasNoFim < 2;
        }));
    Relatorio recibo(QStringLiteral("recibo_1via"));
    SetText(FindObject(recibo, "recebi"), QStringLiteral("Depois do cancelamento"));
    recibo.prepararTudo();
    Impressao::imprimir(recibo.preparado(), impressora, 1, 1);
    QTRY_VERIFY_WITH_TIMEOUT(impressos() > antes, 120000);
    QTest::qWait(2000); // time for a job left behind to come out too
    QCOMPARE(impressos(), antes + 1);
    conferir(paginaImpressa(m_saida, int(antes) + 1), recibo.preparado());
}

void TstImpressao::previewImprimeAsPaginasPedidas_data() {
    QTest::addColumn<QString>("fila");
    QTest::addColumn<int>("de"); // 0: every page
    QTest::addColumn<int>("ate");
    QTest::addColumn<int>("copias");
    QTest::newRow("todas, na fila padrão") << "TalvanoPDF" << 0 << 0 << 1;
    QTest::newRow("páginas 2 a 3") << "TalvanoPDF" << 2 << 3 << 1;
    QTest::newRow("duas cópias, na outra fila") << "TalvanoPDF2" << 0 << 0 << 2;
}

// A list of several pages printed from the preview through the print dialog arrives whole at
// the queue chosen there: the pages asked for, from the first row of the first to the last row
// of the last, as many times as asked.
void TstImpressao::previewImprimeAsPaginasPedidas() {
    QFETCH(QString, fila);
    QFETCH(int, de);
    QFETCH(int, ate);
    QFETCH(int, copias);
    ListaDeClientes lista(400);
    const int ultimo = ultimoTrabalho();
    QVERIFY(imprimirPeloPreview(
        lista.relatorio, [&](QPrintDialog &d) { preencherDialogo(d, fila, de, ate, copias); }));
    QVERIFY(m_avisos.eventos().isEmpty());
    const RelatorioPreparado &r = lista.preparado();
    QVERIFY(r.paginas.size() > 5);
    if (de == 0) {
        de = 1;
        ate = int(r.paginas.size());
    }
    const QList<Trabalho> novos = trabalhosDepois(ultimo);
    QCOMPARE(novos.size(), 1);
    QCOMPARE(novos.first().fila, fila);
    const int id = novos.first().id;
    QTRY_COMPARE_WITH_TIMEOUT(estadoDe(id), IPP_JSTATE_COMPLETED, 120000);

    // What the queue took: the pages asked for, each with its rows.
    const QString documento = documentoDoTrabalho(id);
    QCOMPARE(paginasDoPdf(documento), ate - de + 1);
    QCOMPARE(linhasDaPaginaPdf(documento, 1), linhasDaPagina(r, de - 1));
    QCOMPARE(linhasDaPaginaPdf(documento, ate - de + 1), linhasDaPagina(r, ate - 1));

    // What the printer wrote: each of them, as many times as asked, laid out as on screen.
    const QString saida = fila == u"TalvanoPDF" ? m_saida : m_saida + QLatin1Char('2');
    const QString impresso = impressoDoTrabalho(saida, id);
    QVERIFY2(!impresso.isEmpty(), qPrintable(saida));
    QCOMPARE(paginasDoPdf(impresso), (ate - de + 1) * copias);
    conferir(rasterizar(impresso, 1), r, de - 1);
    conferir(rasterizar(impresso, (ate - de + 1) * copias), r, ate - 1);
}

void TstImpressao::previewCanceladoNaoEnviaNada_data() {
    QTest::addColumn<bool>("noProgresso"); // Cancelar in the progress window, or Esc in the dialog
    QTest::newRow("Esc no diálogo de impressão") << false;
    QTest::newRow("Cancelar na janela de progresso") << true;
}

// Given up in the print dialog, or while the pages are being drawn: no job reaches any queue,
// and nothing is said.
void TstImpressao::previewCanceladoNaoEnviaNada() {
    QFETCH(bool, noProgresso);
    ListaDeClientes lista(3000);
    const int ultimo = ultimoTrabalho();
    std::unique_ptr<QTimer> progresso;
    bool cancelado = false;
    QVERIFY(imprimirPeloPreview(lista.relatorio, [&](QPrintDialog &d) {
        if (!noProgresso) {
            QTest::keyClick(&d, Qt::Key_Escape);
            return;
        }
        progresso = quandoAbrir<QProgressDialog>([&](QProgressDialog &janela) {
            auto *cancelar = janela.findChild<QPushButton *>();
            QVERIFY(cancelar);
            QCOMPARE(cancelar->text(), QStringLiteral("Cancelar"));
            QTest::mouseClick(cancelar, Qt::LeftButton);
            cancelado = true;
        });
        QTest::keyClick(&d, Qt::Key_Return);
    }));
    QCOMPARE(cancelado, noProgresso);
    QCOMPARE(trabalhosDepois(ultimo).size(), 0);
    QVERIFY(m_avisos.eventos().isEmpty());
}

// With the temporary folder full, the print says that nothing was printed, and why and where;
// no job reaches the queue.
void TstImpressao::previewComPastaTemporariaCheiaDizPorque() {
    DISCO_PEQUENO(disco, 8);
    ListaDeClientes lista(400);
    disco.encher();
    const int ultimo = ultimoTrabalho();
    const QByteArray antes = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(disco.path()));
    const bool veio = imprimirPeloPreview(
        lista.relatorio, [](QPrintDialog &d) { QTest::keyClick(&d, Qt::Key_Return); });
    if (antes.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", antes);
    QVERIFY(veio);
    QCOMPARE(m_avisos.eventos(),
             QList<AvisadorGravador::Evento>(
                 {{AvisadorGravador::Evento::Erro,
                   QStringLiteral("Nada foi impresso. A pasta temporária %1 está cheia: libere "
                                  "espaço no disco dela e tente de novo.")
                       .arg(disco.path())}}));
    QCOMPARE(trabalhosDepois(ultimo).size(), 0);
}

QTEST_MAIN(TstImpressao)
#include "tst_impressao.moc"
