/*
 * Qt Test cases that write prepared reports through every exporter and read the results back with
 * outside tools: pdftotext, pdffonts, pdfimages, pdfinfo, pdftoppm, qpdf, unzip and LibreOffice.
 * What the tools see is compared with the prepared pages, with the program's renderer and with
 * Qt's own PDF writer. initTestCase prepares one receipt and writes it as a PDF, which several of
 * the first tests read. Every file goes into a temporary folder owned by the test object, and the
 * helpers in the anonymous namespaces prepare the layouts and parse the tools' output.
 */
#include "ArquivoRelatorio.h"
#include "Dinheiro.h"
#include "ErroSistema.h"
#include "Exportadores.h"
#include "GeometriaPagina.h"
#include "OrigemEmMemoria.h"
#include "Relatorio.h"
#include "RelatoriosDeTeste.h"
#include "Renderizador.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Runs a tool and answers its standard output. On a timeout of 60 seconds or a non-zero exit it
// answers "<falhou: ...>" with the error stream, so a check on the output fails and shows why,
// instead of throwing.
QString executar(const QString &programa, const QStringList &argumentos, const QString &casa = {}) {
    QProcess processo;
    // HOME is replaced only when casa is given, so that a tool such as LibreOffice keeps its
    // profile in the test's folder.
    if (!casa.isEmpty()) {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("HOME"), casa);
        processo.setProcessEnvironment(ambiente);
    }
    processo.start(programa, argumentos);
    if (!processo.waitForFinished(60000) || processo.exitCode() != 0)
        return QStringLiteral("<falhou: %1>")
            .arg(QString::fromUtf8(processo.readAllStandardError()));
    return QString::fromUtf8(processo.readAllStandardOutput());
}

// A word as pdftotext -bbox places it. The checks below compare the top and bottom with baselines,
// so y grows down the page.
struct Palavra {
    QString texto;
    QRectF caixa; // points
};

// Parses the XHTML that pdftotext -bbox writes. A failed run answers the "<falhou" text, which has
// no word element, so the list comes back empty.
QList<Palavra> palavrasDoPdf(const QString &arquivo) {
    const QString html = executar(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-bbox"), arquivo, QStringLiteral("-")});
    static const QRegularExpression re(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Palavra> palavras;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
        const double x1 = m.captured(3).toDouble(), y1 = m.captured(4).toDouble();
        QString texto = m.captured(5);
        // Only these three entities are undone, which is enough for the texts the reports hold,
        // such as "Ana & Cia <Ltda>".
        texto.replace(u"&amp;"_s, u"&"_s).replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s);
        palavras.push_back({texto, QRectF(QPointF(x0, y0), QPointF(x1, y1))});
    }
    return palavras;
}

// The page's text elements, in the page's order. The pointers point into the page given, so that
// page must outlive the list; the callers keep a local copy for this.
QList<const TextoPreparado *> textosDaPagina(const PaginaPreparada &pagina) {
    QList<const TextoPreparado *> textos;
    for (const ElementoPreparado &e : pagina.elementos)
        if (const auto *t = std::get_if<TextoPreparado>(&e))
            textos << t;
    return textos;
}

} // namespace

class TstExportacao : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pdfTemTextoNasPosicoes();
    void pdfEmbuteFontesEComprime();
    void pdfRasterizadoConfereComRender();
    void jpegConfereComRender();
    void bmpUmArquivoPorPagina();
    void listaEmPdfComTahoma();
    void exportacaoSubstituiArquivo();
    void xlsxTemCelulasENumeros();
    void rtfAbreNoLibreOffice();
    void opcoesDeImagem_data();
    void opcoesDeImagem();
    void opcoesDoExcel_data();
    void opcoesDoExcel();
    void seisLayoutsEmCadaFormato_data();
    void seisLayoutsEmCadaFormato();
    void xlsxTiposEAlinhamentoDaPagina_data();
    void xlsxTiposEAlinhamentoDaPagina();
    void rtfDesenhaFiosEMolduras_data();
    void rtfDesenhaFiosEMolduras();
    void rtfAlinhaComoAPagina_data();
    void rtfAlinhaComoAPagina();
    void rtfCabecalhoPretoEPontilhadoNoLibreOffice();
    void xlsxImprimeComoAPagina_data();
    void xlsxImprimeComoAPagina();
    void rtfMolduraNaoCobreAVizinha_data();
    void rtfMolduraNaoCobreAVizinha();
    void pdfProtecao_data();
    void pdfProtecao();
    void pdfPreferenciasECompressao_data();
    void pdfPreferenciasECompressao();
    void arquivosSeguemAUmask_data();
    void arquivosSeguemAUmask();
    void pastaInexistente_data();
    void pastaInexistente();
    void canceladaNaoDeixaNada_data();
    void canceladaNaoDeixaNada();
    void pdfLongoComTodasAsPaginasNaOrdem();
    void pdfDesenhaComoOPintorDoQt_data();
    void pdfDesenhaComoOPintorDoQt();

private:
    // Holds every file the tests write and is removed with the test object.
    QTemporaryDir m_dir;
    // Prepared once in initTestCase and shared by the tests that export a single receipt.
    Relatorio m_recibo{QStringLiteral("recibo_1via")};
    // The default PDF of the receipt, read by the font, position and raster checks.
    QString m_pdf;
};

void TstExportacao::initTestCase() {
    QVERIFY(m_dir.isValid());
    preencherRecibo(m_recibo);
    m_recibo.prepararTudo();
    m_pdf = m_dir.filePath(QStringLiteral("recibo.pdf"));
    // Default settings: the document information is left to be filled by the exporter.
    Exportadores::pdf(m_recibo.preparado(), m_pdf, ConfigExportacaoPdf{});
}

void TstExportacao::pdfTemTextoNasPosicoes() {
    const QList<Palavra> palavras = palavrasDoPdf(m_pdf);
    QVERIFY(!palavras.isEmpty());
    // Page coordinates are pixels at 96 per inch, while pdftotext reports points: 96 px is 72 pt.
    const double pt = 72.0 / 96.0;
    int conferidas = 0;
    // Each search starts after the last line matched and wraps with the modulo, so a word that
    // appears on several lines matches the occurrence next in reading order.
    qsizetype inicioBusca = 0;
    const PaginaPreparada primeira = m_recibo.preparado().paginas.first();
    for (const TextoPreparado *t : textosDaPagina(primeira)) {
        for (const LinhaDeTexto &linha : t->linhas) {
            const QStringList esperadas = linha.texto.split(u' ', Qt::SkipEmptyParts);
            // Find the line's first word near its place, then check its words in turn.
            qsizetype i = -1;
            for (qsizetype k = 0; k < palavras.size(); ++k) {
                const qsizetype j = (inicioBusca + k) % palavras.size();
                // A line's first word counts as found when its text matches, its left edge is
                // within 1 pt of the baseline's start, and its box spans the baseline.
                if (palavras[j].texto == esperadas.first() &&
                    qAbs(palavras[j].caixa.left() - linha.base.x() * pt) < 1.0 &&
                    palavras[j].caixa.top() <= linha.base.y() * pt &&
                    palavras[j].caixa.bottom() >= linha.base.y() * pt) {
                    i = j;
                    break;
                }
            }
            QVERIFY2(i >= 0, qPrintable(QStringLiteral(
                                            "linha \"%1\" de %2 não está no PDF no lugar esperado")
                                            .arg(linha.texto, t->nome)));
            // value() answers an empty string past the end, so a line cut short in the PDF fails
            // the comparison instead of reading out of range.
            for (qsizetype w = 0; w < esperadas.size(); ++w)
                QCOMPARE(palavras.value(i + w).texto, esperadas[w]);
            const double fim = palavras[i + esperadas.size() - 1].caixa.right();
            // The last word must end within 1.5 pt of the line's measured width, which checks that
            // glyph advances match the layout.
            QVERIFY2(qAbs(fim - (linha.base.x() + linha.largura) * pt) < 1.5,
                     qPrintable(QStringLiteral("%1: termina em %2 pt, esperado %3 pt")
                                    .arg(linha.texto)
                                    .arg(fim)
                                    .arg((linha.base.x() + linha.largura) * pt)));
            inicioBusca = i + esperadas.size();
            ++conferidas;
        }
    }
    // Twenty lines in all: a line for each text plus a second for the amount in words.
    QCOMPARE(conferidas, 20); // one line each, two for the amount in words
    // The amount in words reaches the file whole, down to its last word.
    bool ultima = false;
    for (const Palavra &p : palavras)
        ultima = ultima || p.texto == u"Centavos.";
    QVERIFY2(ultima, "o fim do extenso não está no PDF");
}

void TstExportacao::pdfEmbuteFontesEComprime() {
    const QString fontes = executar(QStringLiteral("pdffonts"), {m_pdf});
    // mid(2) skips the two heading lines pdffonts prints before the fonts.
    const QStringList linhas = fontes.split(u'\n', Qt::SkipEmptyParts).mid(2);
    QVERIFY2(linhas.size() >= 2, qPrintable(fontes));
    // Columns emb, sub, uni: embedded, cut down to the glyphs used (the subset's name
    // tagged as such) and with a Unicode map (searchable); the file size below shows the
    // subsetting too.
    static const QRegularExpression embutida(
        QStringLiteral("\\s+yes\\s+yes\\s+yes\\s+\\d+\\s+\\d+\\s*$"));
    for (const QString &l : linhas)
        QVERIFY2(embutida.match(l).hasMatch(), qPrintable(l));
    QVERIFY(fontes.contains(u"LiberationSans"));

    QFile arquivo(m_pdf);
    QVERIFY(arquivo.open(QIODevice::ReadOnly));
    QVERIFY(arquivo.readAll().contains("/FlateDecode"));
    // Each Liberation Sans face is about 400 KB whole.
    QVERIFY2(arquivo.size() < 60000, qPrintable(QString::number(arquivo.size())));
    // The logo kept without loss: no picture of the file is a JPEG.
    const QString figuras = executar(QStringLiteral("pdfimages"), {QStringLiteral("-list"), m_pdf});
    // pdfimages -list prints two heading lines, so at least three line breaks mean at least one
    // picture. An encoding column reading jpeg would mean lossy storage.
    QVERIFY2(figuras.count(u'\n') >= 3 && !figuras.contains(u" jpeg "), qPrintable(figuras));
    // No word of another product anywhere: the settings left empty name this program as the
    // creator and producer and the report's title as the subject; a user's own settings win.
    QVERIFY(arquivo.seek(0) && !arquivo.readAll().contains("FastReport"));
    // The program's name and version, as the exporter names the creator and producer.
    const QString programa = Exportadores::programa();
    QCOMPARE(programa, QStringLiteral("Talvano 2.2.2"));
    // QCOMPARE returns from the function it sits in, which would not compile in a lambda that
    // returns a QString. The immediately called void lambda holds it: a failure is recorded and
    // the output is still returned.
    const auto informacoes = [&](const QString &pdf) {
        QProcess pdfinfo;
        pdfinfo.start(QStringLiteral("pdfinfo"), {pdf});
        pdfinfo.waitForFinished(30000);
        [&] { QCOMPARE(pdfinfo.readAllStandardError(), QByteArray()); }();
        return QString::fromUtf8(pdfinfo.readAllStandardOutput());
    };
    const QString documento = informacoes(m_pdf);
    for (const QString &campo :
         {QStringLiteral("Title:\\s+Recibo\\n"), QStringLiteral("Subject:\\s+Recibo\\n"),
          QStringLiteral("Creator:\\s+Talvano 2\\.2\\.2\\n"),
          QStringLiteral("Producer:\\s+Talvano 2\\.2\\.2\\n"), QStringLiteral("Pages:\\s+1\\n")})
        QVERIFY2(documento.contains(QRegularExpression(campo)), qPrintable(documento));
    // With no author given, the information has no Author entry at all rather than an empty one.
    QVERIFY2(!documento.contains(QStringLiteral("Author:")), qPrintable(documento));

    // Settings filled by the user: the author, subject and creator given must reach the file in
    // place of the defaults.
    ConfigExportacaoPdf proprias;
    proprias.autor = QStringLiteral("Padaria Pão Quente");
    proprias.assunto = QStringLiteral("Aluguel");
    proprias.criador = QStringLiteral("Escritório");
    const QString outro = m_dir.filePath(QStringLiteral("proprias.pdf"));
    Exportadores::pdf(m_recibo.preparado(), outro, proprias);
    const QString dele = informacoes(outro);
    for (const QString &campo :
         {QStringLiteral("Author:\\s+Padaria Pão Quente\\n"),
          QStringLiteral("Subject:\\s+Aluguel\\n"), QStringLiteral("Creator:\\s+Escritório\\n")})
        QVERIFY2(dele.contains(QRegularExpression(campo)), qPrintable(dele));
}

void TstExportacao::pdfRasterizadoConfereComRender() {
    const QString prefixo = m_dir.filePath(QStringLiteral("raster"));
    executar(QStringLiteral("pdftoppm"),
             {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
              QStringLiteral("-singlefile"), m_pdf, prefixo});
    const QImage doPdf(prefixo + QStringLiteral(".png"));
    // A4 at 96 dpi: 210 mm / 25.4 × 96 ≈ 793.7 rounds to 794, and 297 mm gives ≈ 1122.5, which
    // rounds to 1123.
    QCOMPARE(doPdf.size(), QSize(794, 1123));
    const QImage nosso = Renderizador::imagem(m_recibo.preparado(), 0, 96);
    QCOMPARE(nosso.size(), doPdf.size());
    const PaginaPreparada primeira = m_recibo.preparado().paginas.first();
    for (const TextoPreparado *t : textosDaPagina(primeira)) {
        for (const LinhaDeTexto &l : t->linhas) {
            // A strip 9 px tall across the text's box, ending at the baseline row, where the
            // letters of that line lie.
            const QRect faixa(qFloor(t->caixa.left()), qRound(l.base.y() - 8),
                              qCeil(t->caixa.width()), 9);
            const auto [e1, d1] = tinta(nosso, faixa);
            const auto [e2, d2] = tinta(doPdf, faixa);
            // The two ends that tinta reports for the strip must agree within 2 px between the
            // renderer's page and the PDF drawn by a reader.
            QVERIFY2(qAbs(e1 - e2) <= 2 && qAbs(d1 - d2) <= 2,
                     qPrintable(QStringLiteral("%1: tinta %2..%3 no render, %4..%5 no PDF")
                                    .arg(t->nome)
                                    .arg(e1)
                                    .arg(d1)
                                    .arg(e2)
                                    .arg(d2)));
        }
    }
}

void TstExportacao::jpegConfereComRender() {
    const QString arquivo = m_dir.filePath(QStringLiteral("recibo.jpg"));
    const QStringList gravados =
        Exportadores::jpeg(m_recibo.preparado(), arquivo, ConfigExportacaoJpeg{});
    // A one-page report writes only the name chosen, with no page suffix.
    QCOMPARE(gravados, QStringList{arquivo});
    const QImage jpeg = QImage(arquivo).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(jpeg.size(), QSize(794, 1123));
    // Dots per metre times 0.0254 gives dots per inch: about 3780 per metre for 96 dpi.
    QCOMPARE(qRound(jpeg.dotsPerMeterX() * 0.0254), 96);
    const QImage nosso = Renderizador::imagem(m_recibo.preparado(), 0, 96);
    double diferenca = 0;
    for (int y = 0; y < nosso.height(); ++y)
        for (int x = 0; x < nosso.width(); ++x)
            diferenca += qAbs(qGray(nosso.pixel(x, y)) - qGray(jpeg.pixel(x, y)));
    diferenca /= double(nosso.width()) * nosso.height();
    QVERIFY2(diferenca < 1.5, qPrintable(QString::number(diferenca)));
    // The logo lands in its box: blue at the middle of the drawn rectangle.
    const QColor logo = jpeg.pixelColor(qRound(30.24 + 102), qRound(25.46 + 51));
    QVERIFY2(logo.blue() > 150 && logo.red() < 90, qPrintable(logo.name()));
}

void TstExportacao::bmpUmArquivoPorPagina() {
    // 140 clients fill exactly three pages, so there are three files to check.
    ListaDeClientes lista(140);
    QCOMPARE(lista.preparado().paginas.size(), 3);
    const QString arquivo = m_dir.filePath(QStringLiteral("lista.bmp"));
    const QStringList gravados =
        Exportadores::bmp(lista.preparado(), arquivo, ConfigExportacaoBmp{});
    QCOMPARE(gravados, (QStringList{arquivo, m_dir.filePath(QStringLiteral("lista_2.bmp")),
                                    m_dir.filePath(QStringLiteral("lista_3.bmp"))}));
    for (int i = 0; i < 3; ++i) {
        const QImage bmp = QImage(gravados[i]).convertToFormat(QImage::Format_RGB32);
        // BMP is lossless, so each file must equal the renderer's picture of its page pixel for
        // pixel.
        QCOMPARE(bmp, Renderizador::imagem(lista.preparado(), i, 96));
    }
}

void TstExportacao::listaEmPdfComTahoma() {
    // A list drawn in Tahoma: the face must be embedded and the two pages must carry the first and
    // last rows, the dates and the total.
    OrigemEmMemoria fonte({"ID_RECIBO", "CLIENTE", "VALOR", "DATA"});
    for (int i = 1; i <= 70; ++i)
        fonte.adicionar({i, QStringLiteral("Cliente %1").arg(i),
                         QVariant::fromValue(Dinheiro::deCentavos(123450)), QDate(2011, 3, 5)});
    Relatorio lista(QStringLiteral("recibos_por_cliente"));
    lista.ligarOrigem(QStringLiteral("ibqEvento"), &fonte);
    lista.prepararTudo();
    const QString arquivo = m_dir.filePath(QStringLiteral("lista.pdf"));
    Exportadores::pdf(lista.preparado(), arquivo, ConfigExportacaoPdf{});
    QVERIFY(executar(QStringLiteral("pdffonts"), {arquivo})
                .contains(QRegularExpression(u"Tahoma.*yes"_s)));
    QCOMPARE(executar(QStringLiteral("pdfinfo"), {arquivo})
                 .contains(QRegularExpression(u"Pages:\\s+2\\n"_s)),
             true);
    const QString texto = executar(QStringLiteral("pdftotext"),
                                   {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    QVERIFY(texto.contains(u"05/03/2011"));
    QVERIFY(texto.contains(u"Cliente 70"));
    QVERIFY(texto.contains(u"86.415,00")); // 70 × 1.234,50
}

void TstExportacao::exportacaoSubstituiArquivo() {
    Relatorio outro(QStringLiteral("recibo_1via"));
    preencherRecibo(outro, QStringLiteral("7,77"));
    outro.prepararTudo();
    const QString arquivo = m_dir.filePath(QStringLiteral("duas_vezes.pdf"));
    // The same name written twice: the second export must replace the first completely.
    Exportadores::pdf(m_recibo.preparado(), arquivo, ConfigExportacaoPdf{});
    Exportadores::pdf(outro.preparado(), arquivo, ConfigExportacaoPdf{});
    const QString texto = executar(QStringLiteral("pdftotext"), {arquivo, QStringLiteral("-")});
    QVERIFY(texto.contains(u"7,77"));
    // The amount the default receipt carries must be gone from the file.
    QVERIFY(!texto.contains(u"454.454,54"));
}

namespace {

// Three receipts whose amounts are known, for checking numbers and the total.
Relatorio *listaCurta(OrigemEmMemoria &fonte) {
    // Fills the caller's source so that it outlives the report. The caller owns the report
    // returned. The amounts 1234.50, 0 and 7.77 total 1242.27, and the first name tests escaping.
    fonte = OrigemEmMemoria({"ID_RECIBO", "CLIENTE", "VALOR", "DATA"});
    fonte.adicionar({1, QStringLiteral("Ana & Cia <Ltda>"),
                     QVariant::fromValue(Dinheiro::deCentavos(123450)), QDate(2011, 3, 5)});
    fonte.adicionar({2, QStringLiteral("Bento"), QVariant::fromValue(Dinheiro::deCentavos(0)),
                     QDate(2011, 3, 6)});
    fonte.adicionar({3, QStringLiteral("Conceição"), QVariant::fromValue(Dinheiro::deCentavos(777)),
                     QDate(2011, 3, 7)});
    auto *lista = new Relatorio(QStringLiteral("recibos_por_periodo"));
    lista->ligarOrigem(QStringLiteral("ibqEvento"), &fonte);
    lista->prepararTudo();
    return lista;
}

} // namespace

void TstExportacao::xlsxTemCelulasENumeros() {
    OrigemEmMemoria fonte;
    std::unique_ptr<Relatorio> lista(listaCurta(fonte));
    const QString arquivo = m_dir.filePath(QStringLiteral("lista.xlsx"));
    Exportadores::xlsx(lista->preparado(), arquivo, ConfigExportacaoExcel{});
    const QString folha =
        executar(QStringLiteral("unzip"),
                 {QStringLiteral("-p"), arquivo, QStringLiteral("xl/worksheets/sheet1.xml")});
    const QString textos =
        executar(QStringLiteral("unzip"),
                 {QStringLiteral("-p"), arquivo, QStringLiteral("xl/worksheets/sheet1.xml")});
    const QString estilos = executar(
        QStringLiteral("unzip"), {QStringLiteral("-p"), arquivo, QStringLiteral("xl/styles.xml")});
    // Amounts are stored as numbers with a decimal point, whatever the page's formatting.
    QVERIFY2(folha.contains(u"<v>1234.5</v>"), qPrintable(folha.left(2000)));
    QVERIFY(folha.contains(u"<v>7.77</v>"));
    QVERIFY(folha.contains(u"<v>0</v>"));
    QVERIFY(folha.contains(u"<v>1242.27</v>")); // the total
    // A two-decimal number format with thousands grouping keeps the amounts shown as on the page.
    QVERIFY(estilos.contains(u"formatCode=\"#,##0.00\""));
    // The texts are inline strings in the same sheet, so the XML escapes of & < > are what the
    // file holds.
    for (const char *t : {"Relatório de Emissão de Recibos por Período", "Recibo Nr.", "Valor R$",
                          "Conceição", "Ana &amp; Cia &lt;Ltda&gt;"})
        QVERIFY2(textos.contains(QString::fromUtf8(t)), t);
    // 40607 is the spreadsheet serial of 5 March 2011: 40544 for 1 January, plus 31 and 28 days,
    // plus 4.
    QVERIFY(folha.contains(u"<v>40607</v>")); // 05/03/2011, a date
    // The title spans several columns of the grid: merged.
    QVERIFY(folha.contains(u"<mergeCell "));

    const QString recibo = m_dir.filePath(QStringLiteral("recibo.xlsx"));
    Exportadores::xlsx(m_recibo.preparado(), recibo, ConfigExportacaoExcel{});
    const QString conteudo = executar(QStringLiteral("unzip"), {QStringLiteral("-l"), recibo});
    // The receipt's logo is stored in the workbook's media as a PNG.
    QVERIFY2(conteudo.contains(u"xl/media/image1.png"), qPrintable(conteudo));
    const QString textosRecibo =
        executar(QStringLiteral("unzip"),
                 {QStringLiteral("-p"), recibo, QStringLiteral("xl/worksheets/sheet1.xml")});
    QVERIFY(textosRecibo.contains(u"Maria das Graças Conceição"));
    QVERIFY(textosRecibo.contains(u"454.454,54"));
}

void TstExportacao::rtfAbreNoLibreOffice() {
    OrigemEmMemoria fonte;
    std::unique_ptr<Relatorio> lista(listaCurta(fonte));
    OrigemEmMemoria muitas({"ID_RECIBO", "CLIENTE", "VALOR", "DATA"});
    for (int i = 1; i <= 140; ++i)
        muitas.adicionar({i, QStringLiteral("Cliente %1").arg(i),
                          QVariant::fromValue(Dinheiro::deCentavos(i)), QDate(2011, 3, 5)});
    Relatorio longa(QStringLiteral("recibos_por_periodo"));
    longa.ligarOrigem(QStringLiteral("ibqEvento"), &muitas);
    longa.prepararTudo();
    // 140 rows take three pages, so page breaks are exercised.
    QCOMPARE(longa.preparado().paginas.size(), 3);
    for (const auto &[nome, relatorio] :
         {std::pair<QString, const RelatorioPreparado *>{"recibo", &m_recibo.preparado()},
          {"lista", &lista->preparado()},
          {"longa", &longa.preparado()}}) {
        const QString arquivo = m_dir.filePath(nome + QStringLiteral(".rtf"));
        Exportadores::rtf(*relatorio, arquivo, ConfigExportacaoRtf{});
        const QString saida = m_dir.filePath(QStringLiteral("lo"));
        // LibreOffice converts the RTF to PDF with its profile in a private folder, and pdftotext
        // reads the result back.
        executar(QStringLiteral("soffice"),
                 {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                  QStringLiteral("pdf"), QStringLiteral("--outdir"), saida, arquivo},
                 m_dir.filePath(QStringLiteral("casa")));
        const QString pdf = saida + u'/' + nome + QStringLiteral(".pdf");
        QVERIFY2(QFile::exists(pdf), qPrintable(pdf));
        const QString texto = executar(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QStringList esperados;
        if (nome == u"recibo")
            esperados = {"Recebi de", "Maria das Graças Conceição", "454.454,54", "São Paulo",
                         "05 de março de 2011"};
        else if (nome == u"lista")
            esperados = {"Relatório de Emissão de Recibos por Período", "Ana & Cia <Ltda>",
                         "Conceição", "1.234,50", "1.242,27"};
        else
            esperados = {"Cliente 1\n", "Cliente 63", "Cliente 64", "Cliente 140", "98,70"};
        for (const QString &e : esperados)
            QVERIFY2(texto.contains(e), qPrintable(e + QStringLiteral(" não está em:\n") + texto));
        // A page break between pages: as many pages as prepared.
        const QString paginas = QString::number(relatorio->paginas.size());
        QVERIFY(executar(QStringLiteral("pdfinfo"), {pdf})
                    .contains(QRegularExpression(u"Pages:\\s+"_s + paginas + u"\\n"_s)));
    }
}

void TstExportacao::opcoesDeImagem_data() {
    QTest::addColumn<bool>("cortar");
    QTest::addColumn<bool>("monocromatico");
    QTest::addColumn<int>("resolucao");
    QTest::newRow("como vem") << false << false << 96;
    QTest::newRow("cortada") << true << false << 96;
    QTest::newRow("monocromática") << false << true << 96;
    QTest::newRow("150 dpi") << false << false << 150;
}

void TstExportacao::opcoesDeImagem() {
    QFETCH(bool, cortar);
    QFETCH(bool, monocromatico);
    QFETCH(int, resolucao);
    ConfigExportacaoBmp config;
    config.cortarPaginas = cortar;
    config.monocromatico = monocromatico;
    config.resolucao = resolucao;
    const QString arquivo = m_dir.filePath(QStringLiteral("opcao.bmp"));
    Exportadores::bmp(m_recibo.preparado(), arquivo, config);
    const QImage img(arquivo);
    const QSize pagina =
        Renderizador::tamanhoEmPixels(m_recibo.preparado().paginas.first(), resolucao);
    if (cortar) {
        // From the logo's corner to the end of the rules and the signer's data.
        QVERIFY(img.width() < pagina.width() && img.height() < pagina.height());
        // Cropping keeps the span of ink: round(763.47 - 30.24) = 733, plus 1 for the last column,
        // gives 734 pixels.
        QCOMPARE(img.width(), qRound(763.47 - 30.24) + 1);
    } else {
        QCOMPARE(img.size(), pagina);
    }
    QSet<QRgb> cores;
    // Every third pixel is enough to tell two colours from many. The alpha byte is masked off.
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3)
            cores.insert(img.pixel(x, y) & 0xffffff);
    // A monochrome picture has at most two colours; a coloured one must have more than black and
    // white.
    if (monocromatico)
        QVERIFY(cores.size() <= 2);
    else
        QVERIFY(cores.size() > 2);
}

void TstExportacao::opcoesDoExcel_data() {
    QTest::addColumn<bool>("comoTexto");
    QTest::addColumn<bool>("mesclar");
    QTest::newRow("como vem") << false << true;
    QTest::newRow("células como texto") << true << true;
    QTest::newRow("sem mesclar") << false << false;
}

void TstExportacao::opcoesDoExcel() {
    QFETCH(bool, comoTexto);
    QFETCH(bool, mesclar);
    OrigemEmMemoria fonte;
    std::unique_ptr<Relatorio> lista(listaCurta(fonte));
    ConfigExportacaoExcel config;
    config.celulasComoTexto = comoTexto;
    config.mesclarCelulas = mesclar;
    const QString arquivo = m_dir.filePath(QStringLiteral("opcao.xlsx"));
    Exportadores::xlsx(lista->preparado(), arquivo, config);
    const QString folha =
        executar(QStringLiteral("unzip"),
                 {QStringLiteral("-p"), arquivo, QStringLiteral("xl/worksheets/sheet1.xml")});
    const QString textos =
        executar(QStringLiteral("unzip"),
                 {QStringLiteral("-p"), arquivo, QStringLiteral("xl/worksheets/sheet1.xml")});
    // As text, the amount keeps the page's formatting ("1.234,50") and no numeric value is
    // written.
    QCOMPARE(folha.contains(u"<v>1234.5</v>"), !comoTexto);
    QCOMPARE(textos.contains(u"1.234,50"), comoTexto);
    // Merge entries appear only when merging is asked for.
    QCOMPARE(folha.contains(u"<mergeCell "), mesclar);
    QVERIFY(textos.contains(u"Conceição"));
}

namespace {

struct Saida {
    int codigo = -1;
    QString texto; // standard output and error together
};

// Both streams go to one text, because the password errors checked below come on the error stream.
// A timeout answers code -1 and no text.
Saida rodar(const QString &programa, const QStringList &argumentos) {
    QProcess processo;
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(programa, argumentos);
    if (!processo.waitForFinished(60000))
        return {};
    return {processo.exitCode(), QString::fromUtf8(processo.readAll())};
}

// A report as the program fills it, with the row source it reads (kept alive with it).
struct Preparado {
    // Declared before the report, so it is destroyed after it: the report never outlives the rows
    // it reads.
    std::unique_ptr<OrigemEmMemoria> fonte;
    std::unique_ptr<Relatorio> relatorio;
    const RelatorioPreparado &paginas() const { return relatorio->preparado(); }
};

// Wider than the name column of the lists, so the cut text is exercised.
const QString nomeLongo =
    QStringLiteral("Maria das Graças Conceição de Albuquerque Cavalcanti e Silva Pereira da Costa");

// Each of the six layouts: the receipts filled as their windows fill them, the lists
// over four receipts (or none: linhas 0) or two clients.
Preparado preparar(const QString &layout, int linhas = -1) {
    Preparado p;
    p.relatorio = std::make_unique<Relatorio>(layout);
    Relatorio &r = *p.relatorio;
    if (layout == u"recibo_1via") {
        preencherRecibo(r);
    } else if (layout == u"recibo_2vias") {
        // Both copies of the two-copy receipt get the same fields filled.
        for (const char *nome : {"Valor", "Valor2"})
            SetText(FindObject(r, nome), QStringLiteral("999.999,99"));
        for (const char *nome : {"Emitente", "Emitente2"})
            SetText(FindObject(r, nome), QStringLiteral("José Antônio Ltda"));
        for (const char *nome : {"Recebi", "Recebi2"})
            SetText(FindObject(r, nome), QStringLiteral("Maria das Graças"));
    } else if (layout == u"recibo_rapido") {
        SetText(FindObject(r, "Lvalor"), QStringLiteral("999.999,99"));
        SetText(FindObject(r, "Lnome"), QStringLiteral("Maria das Graças Conceição"));
        SetText(FindObject(r, "Lreferente"), QStringLiteral("Aluguel de março"));
        SetText(FindObject(r, "Ldata"), QStringLiteral("São Paulo, 05 de março de 2011"));
    } else if (layout == u"clientes") {
        p.fonte = std::make_unique<OrigemEmMemoria>(QStringList{
            "ID_CLIENTE", "CLIENTE", "EMAIL", "EMAIL2", "TELEFONE", "TELEFONE2", "CPFCNPJ"});
        if (linhas != 0) {
            p.fonte->adicionar({1, QStringLiteral("Conceição"), QStringLiteral("c@exemplo.com.br"),
                                QString(), QStringLiteral("(11) 5555-0101"), QString(),
                                QStringLiteral("123.456.789-09")});
            p.fonte->adicionar({2, QStringLiteral("Bento"), QString(), QString(), QString(),
                                QString(), QStringLiteral("12.345.678/0001-95")});
        }
    } else {
        p.fonte =
            std::make_unique<OrigemEmMemoria>(QStringList{"ID_RECIBO", "CLIENTE", "VALOR", "DATA"});
        if (linhas != 0) {
            // Four receipts numbered 101 to 104 and dated 5 to 8 March. Their amounts 1234.50 + 0
            // + 7.77 + 0.01 total 1242.28.
            const QList<std::pair<QString, qint64>> recibos = {
                {QStringLiteral("Ana & Cia <Ltda>"), 123450},
                {QStringLiteral("Bento"), 0},
                {QStringLiteral("Conceição"), 777},
                {nomeLongo, 1}};
            for (int i = 0; i < recibos.size(); ++i)
                p.fonte->adicionar({101 + i, recibos[i].first,
                                    QVariant::fromValue(Dinheiro::deCentavos(recibos[i].second)),
                                    QDate(2011, 3, 5 + i)});
        }
    }
    // The layouts filled through their fields have no source to link.
    if (p.fonte)
        r.ligarOrigem(QStringLiteral("ibqEvento"), p.fonte.get());
    r.prepararTudo();
    return p;
}

// The file converted by LibreOffice, as a word processor or a spreadsheet opens it.
QString converter(const QTemporaryDir &dir, const QString &arquivo, const QString &formato) {
    const QString saida = dir.filePath(QStringLiteral("convertidos"));
    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("casa")));
    // Figures shown the Brazilian way, as the user's spreadsheet shows them.
    ambiente.insert(QStringLiteral("LC_ALL"), QStringLiteral("pt_BR.UTF-8"));
    ambiente.insert(QStringLiteral("LANG"), QStringLiteral("pt_BR.UTF-8"));
    processo.setProcessEnvironment(ambiente);
    processo.start(QStringLiteral("soffice"),
                   {QStringLiteral("--headless"), QStringLiteral("--convert-to"), formato,
                    QStringLiteral("--outdir"), saida, arquivo});
    processo.waitForFinished(120000);
    // The extension is the part of the format before the first colon: "csv:Text - txt - csv
    // (StarCalc):44,34,76" gives "csv".
    const QString extensao = formato.section(u':', 0, 0);
    return saida + u'/' + QFileInfo(arquivo).completeBaseName() + u'.' + extensao;
}

QString textoDoPdf(const QString &pdf) {
    // -layout keeps the columns of a row on one line.
    return executar(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

QImage paginaDoPdf(const QTemporaryDir &dir, const QString &pdf) {
    const QString prefixo = dir.filePath(QStringLiteral("pagina"));
    // An earlier picture is removed first, so a failed conversion yields a null image instead of
    // the previous page.
    QFile::remove(prefixo + QStringLiteral(".png"));
    // Only the first page, at 96 dpi, so pixel positions match the layout's pixels.
    executar(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"),
                                          QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                          QStringLiteral("-f"), QStringLiteral("1"), pdf, prefixo});
    return QImage(prefixo + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

struct CelulaXlsx {
    QString tipo; // "n" for numbers, "inlineStr" for text
    QString formato;
    QString alinhamento;
};

// The cells of the workbook's sheet by what they hold (the number or the text).
QHash<QString, CelulaXlsx> celulasDaPlanilha(const QString &arquivo) {
    // Built-in number formats are never listed in styles.xml, so the ids the exporter uses are
    // known beforehand.
    QHash<int, QString> formatos = {{0, QStringLiteral("General")},
                                    {3, QStringLiteral("#,##0")},
                                    {4, QStringLiteral("#,##0.00")}};
    QList<std::pair<int, QString>> estilos; // number format and alignment of each style
    QXmlStreamReader estilo(executar(
        QStringLiteral("unzip"), {QStringLiteral("-p"), arquivo, QStringLiteral("xl/styles.xml")}));
    // xf elements also appear outside cellXfs, so only those between its start and end are taken
    // as cell styles, in order.
    bool emCelulas = false;
    while (!estilo.atEnd()) {
        estilo.readNext();
        if (estilo.isStartElement() && estilo.name() == u"numFmt")
            formatos.insert(estilo.attributes().value(QStringLiteral("numFmtId")).toInt(),
                            estilo.attributes().value(QStringLiteral("formatCode")).toString());
        else if (estilo.name() == u"cellXfs")
            emCelulas = estilo.isStartElement();
        else if (emCelulas && estilo.isStartElement() && estilo.name() == u"xf")
            estilos.push_back(
                {estilo.attributes().value(QStringLiteral("numFmtId")).toInt(), QString()});
        else if (emCelulas && estilo.isStartElement() && estilo.name() == u"alignment")
            estilos.last().second =
                estilo.attributes().value(QStringLiteral("horizontal")).toString();
    }
    QHash<QString, CelulaXlsx> celulas;
    QXmlStreamReader folha(
        executar(QStringLiteral("unzip"),
                 {QStringLiteral("-p"), arquivo, QStringLiteral("xl/worksheets/sheet1.xml")}));
    CelulaXlsx atual;
    while (!folha.atEnd()) {
        folha.readNext();
        if (!folha.isStartElement())
            continue;
        if (folha.name() == u"c") {
            // A cell without an s attribute uses style 0. value() answers an empty pair for an
            // index past the list.
            const auto &[formato, alinhamento] =
                estilos.value(folha.attributes().value(QStringLiteral("s")).toInt());
            atual = {folha.attributes().value(QStringLiteral("t")).toString(),
                     formatos.value(formato), alinhamento};
            // A cell without a t attribute holds a number.
            if (atual.tipo.isEmpty())
                atual.tipo = QStringLiteral("n");
        } else if (folha.name() == u"v" || folha.name() == u"t") {
            // Cells are keyed by their content, so a later cell with the same content replaces an
            // earlier one.
            celulas.insert(folha.readElementText(), atual);
        }
    }
    return celulas;
}

} // namespace

void TstExportacao::seisLayoutsEmCadaFormato_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("formato");
    QTest::addColumn<QStringList>("esperados");
    const QList<std::pair<const char *, QStringList>> layouts = {
        {"recibo_1via",
         {"Recebi de", "Maria das Graças Conceição", "454.454,54", "05 de março de 2011"}},
        {"recibo_2vias", {"999.999,99", "José Antônio Ltda", "Maria das Graças"}},
        {"recibo_rapido",
         {"Recibo", "R$", "999.999,99", "Maria das Graças Conceição", "05 de março de 2011"}},
        {"recibos_por_periodo",
         {"Relatório de Emissão de Recibos por Período", "Ana & Cia <Ltda>", "1.234,50", "1.242,28",
          "05/03/2011"}},
        {"recibos_por_cliente", {"Conceição", "1.234,50", "1.242,28", "06/03/2011"}},
        {"clientes", {"Relatório de Clientes Cadastrados", "Conceição", "123.456.789-09"}}};
    // Eighteen rows: each of the six layouts in PDF, RTF and spreadsheet.
    for (const auto &[layout, esperados] : layouts)
        for (const char *formato : {"pdf", "rtf", "xlsx"})
            QTest::addRow("%s em %s", layout, formato)
                << QString::fromLatin1(layout) << QString::fromLatin1(formato) << esperados;
}

// Every layout reaches every format whole: what the page says is what the file says,
// read back by a PDF reader, a word processor and a spreadsheet.
void TstExportacao::seisLayoutsEmCadaFormato() {
    QFETCH(QString, layout);
    QFETCH(QString, formato);
    QFETCH(QStringList, esperados);
    const Preparado p = preparar(layout);
    const QString arquivo = m_dir.filePath(layout + u'.' + formato);
    QString texto;
    if (formato == u"pdf") {
        Exportadores::pdf(p.paginas(), arquivo, ConfigExportacaoPdf{});
        texto = textoDoPdf(arquivo);
    } else if (formato == u"rtf") {
        Exportadores::rtf(p.paginas(), arquivo, ConfigExportacaoRtf{});
        const QString pdf = converter(m_dir, arquivo, QStringLiteral("pdf"));
        texto = textoDoPdf(pdf);
        // As many pages as prepared.
        QVERIFY(executar(QStringLiteral("pdfinfo"), {pdf})
                    .contains(QRegularExpression(
                        u"Pages:\\s+"_s + QString::number(p.paginas().paginas.size()) + u"\\n"_s)));
    } else {
        Exportadores::xlsx(p.paginas(), arquivo, ConfigExportacaoExcel{});
        // The sheet read back as CSV in UTF-8, as a spreadsheet shows the values after applying
        // their formats.
        const QString csv =
            converter(m_dir, arquivo, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"));
        QFile f(csv);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(csv));
        texto = QString::fromUtf8(f.readAll());
    }
    // CSV doubles quotes inside a field; they are undone before the texts are looked for.
    texto.replace(u"\"\""_s, u"\""_s);
    for (const QString &e : esperados)
        QVERIFY2(texto.contains(e), qPrintable(e + QStringLiteral(" não está em:\n") + texto));
}

void TstExportacao::xlsxTiposEAlinhamentoDaPagina_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("linhas");
    QTest::addColumn<QString>("conteudo");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("formato");
    QTest::addColumn<QString>("alinhamento");
    const QString periodo = QStringLiteral("recibos_por_periodo");
    // 1234.5 is the first receipt's amount of preparar(), shown with two decimals and
    // right-aligned.
    QTest::newRow("valor") << periodo << -1 << "1234.5"
                           << "n"
                           << "#,##0.00"
                           << "right";
    QTest::newRow("valor zero") << periodo << -1 << "0"
                                << "n"
                                << "#,##0.00"
                                << "right";
    // 1242.28 is the total of preparar()'s four receipts.
    QTest::newRow("total") << periodo << -1 << "1242.28"
                           << "n"
                           << "#,##0.00"
                           << "right";
    QTest::newRow("data") << periodo << -1 << "40607"
                          << "n"
                          << "dd/mm/yyyy"
                          << "center";
    QTest::newRow("número do recibo") << periodo << -1 << "101"
                                      << "n"
                                      << "General"
                                      << "center";
    QTest::newRow("nome longo recortado") << periodo << -1 << nomeLongo << "inlineStr"
                                          << "General"
                                          << "left";
    // With no rows, the total is still a number, 0, rather than an empty cell.
    QTest::newRow("total de período vazio") << periodo << 0 << "0"
                                            << "n"
                                            << "#,##0.00"
                                            << "right";
    QTest::newRow("por cliente: valor") << "recibos_por_cliente" << -1 << "7.77"
                                        << "n"
                                        << "#,##0.00"
                                        << "right";
    QTest::newRow("nenhum cliente") << "clientes" << 0 << "0"
                                    << "n"
                                    << "General"
                                    << "right";
    // A text the program writes into a receipt field stays text, even though it reads as an
    // amount.
    QTest::newRow("valor do recibo, texto do programa") << "recibo_1via" << -1 << "454.454,54"
                                                        << "inlineStr"
                                                        << "General"
                                                        << "right";
}

// A cell holds what the page shows in the way it shows it: amounts and dates are
// numbers with the page's format, aligned as the layout aligns them, never judged
// from where the glyphs fall.
void TstExportacao::xlsxTiposEAlinhamentoDaPagina() {
    QFETCH(QString, layout);
    QFETCH(int, linhas);
    QFETCH(QString, conteudo);
    QFETCH(QString, tipo);
    QFETCH(QString, formato);
    QFETCH(QString, alinhamento);
    const Preparado p = preparar(layout, linhas);
    const QString arquivo = m_dir.filePath(QStringLiteral("tipos.xlsx"));
    Exportadores::xlsx(p.paginas(), arquivo, ConfigExportacaoExcel{});
    // The keys are listed on failure, so the message shows what the sheet did hold.
    const QHash<QString, CelulaXlsx> celulas = celulasDaPlanilha(arquivo);
    QVERIFY2(celulas.contains(conteudo), qPrintable(QStringList(celulas.keys()).join(u" | ")));
    const CelulaXlsx c = celulas.value(conteudo);
    QCOMPARE(c.tipo, tipo);
    QCOMPARE(c.formato, formato);
    QCOMPARE(c.alinhamento, alinhamento);
}

void TstExportacao::rtfDesenhaFiosEMolduras_data() {
    QTest::addColumn<QString>("layout");
    QTest::newRow("recibo rápido") << "recibo_rapido";
    QTest::newRow("recibo") << "recibo_1via";
    QTest::newRow("lista com total") << "recibos_por_periodo";
}

// Rectangles, rules, lines and the sides of frames reach the word processor in their
// places: the page LibreOffice draws from the file has ink along each of them.
void TstExportacao::rtfDesenhaFiosEMolduras() {
    QFETCH(QString, layout);
    const Preparado p = preparar(layout);
    const QString arquivo = m_dir.filePath(layout + QStringLiteral("_fios.rtf"));
    Exportadores::rtf(p.paginas(), arquivo, ConfigExportacaoRtf{});
    const QImage pagina = paginaDoPdf(m_dir, converter(m_dir, arquivo, QStringLiteral("pdf")));
    QVERIFY(!pagina.isNull());
    // A short stretch across the middle of a stroke: ink within two pixels of it.
    auto temTinta = [&](QPointF a, QPointF b) {
        const QPointF meio = (a + b) / 2;
        const bool horizontal = qAbs(a.y() - b.y()) < 0.5;
        const QRect regiao = horizontal ? QRect(qRound(meio.x()) - 10, qRound(meio.y()) - 2, 21, 5)
                                        : QRect(qRound(meio.x()) - 2, qRound(meio.y()) - 10, 5, 21);
        return tinta(pagina, regiao).first >= 0;
    };
    int tracos = 0;
    const PaginaPreparada primeira = p.paginas().paginas.first();
    for (const ElementoPreparado &e : primeira.elementos) {
        QList<std::pair<QPointF, QPointF>> lados;
        QString nome;
        // Only rectangles with a visible line. Their vertical sides are checked only when the box
        // is taller than 6 px, since the sides of a flatter box fall inside the check of its top
        // and bottom.
        if (const auto *r = std::get_if<RetanguloPreparado>(&e); r && r->largura > 0) {
            const QRectF c = r->caixa;
            lados = {{c.topLeft(), c.topRight()}, {c.bottomLeft(), c.bottomRight()}};
            if (c.height() > 6)
                lados += {{c.topLeft(), c.bottomLeft()}, {c.topRight(), c.bottomRight()}};
            nome = QStringLiteral("retângulo");
        } else if (const auto *l = std::get_if<TracoPreparado>(&e)) {
            lados = {{l->inicio, l->fim}};
            nome = QStringLiteral("linha");
        } else if (const auto *t = std::get_if<TextoPreparado>(&e); t && t->moldura.topo) {
            lados = {{t->caixa.topLeft(), t->caixa.topRight()}};
            nome = t->nome;
        }
        for (const auto &[a, b] : lados) {
            QVERIFY2(temTinta(a, b), qPrintable(QStringLiteral("%1 de (%2, %3) a (%4, %5) não está "
                                                               "no documento")
                                                    .arg(nome)
                                                    .arg(a.x())
                                                    .arg(a.y())
                                                    .arg(b.x())
                                                    .arg(b.y())));
            ++tracos;
        }
    }
    // At least one stroke must have been checked, so a layout that loses all its lines cannot pass
    // by having none.
    QVERIFY(tracos > 0);
}

void TstExportacao::rtfAlinhaComoAPagina_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("nome");
    // Each row names a text of that layout by its object name, with the alignment the name of the
    // row gives.
    QTest::newRow("valor à direita") << "recibos_por_periodo"
                                     << "Memo4";
    QTest::newRow("total à direita") << "recibos_por_periodo"
                                     << "SysMemo4";
    QTest::newRow("data centralizada") << "recibos_por_periodo"
                                       << "Memo3";
    QTest::newRow("nome longo à esquerda") << "recibos_por_periodo"
                                           << "Memo17";
    QTest::newRow("valor do recibo à direita") << "recibo_2vias"
                                               << "Valor";
    QTest::newRow("assinatura centralizada") << "recibo_rapido"
                                             << "LBemitente";
    QTest::newRow("valor do recibo rápido") << "recibo_rapido"
                                            << "Lvalor";
}

// Each line of a text starts and ends in the word processor where it does on the page.
void TstExportacao::rtfAlinhaComoAPagina() {
    QFETCH(QString, layout);
    QFETCH(QString, nome);
    const Preparado p = preparar(layout);
    const QString arquivo = m_dir.filePath(layout + QStringLiteral("_alinhado.rtf"));
    Exportadores::rtf(p.paginas(), arquivo, ConfigExportacaoRtf{});
    const QList<Palavra> palavras = palavrasDoPdf(converter(m_dir, arquivo, QStringLiteral("pdf")));
    const double pt = 72.0 / 96.0;
    const TextoPreparado *texto = nullptr;
    const PaginaPreparada primeira = p.paginas().paginas.first();
    for (const TextoPreparado *t : textosDaPagina(primeira))
        if (!texto && t->nome == nome && !t->linhas.isEmpty())
            texto = t;
    QVERIFY(texto);
    const LinhaDeTexto &linha = texto->linhas.first();
    const QStringList esperadas = linha.texto.split(u' ', Qt::SkipEmptyParts);
    // The line's words in a row across its baseline.
    for (qsizetype i = 0; i + esperadas.size() <= palavras.size(); ++i) {
        if (palavras[i].caixa.top() > linha.base.y() * pt ||
            palavras[i].caixa.bottom() < linha.base.y() * pt)
            continue;
        bool todas = true;
        for (qsizetype w = 0; w < esperadas.size() && todas; ++w)
            todas = palavras[i + w].texto == esperadas[w];
        if (!todas)
            continue;
        const double inicio = palavras[i].caixa.left();
        const double fim = palavras[i + esperadas.size() - 1].caixa.right();
        // The page's measure and the word processor's differ by a little; the anchored
        // side is where they must meet.
        const double folga = 3;
        switch (texto->alinhamentoH) {
        case AlinhamentoH::Esquerda:
            QVERIFY2(qAbs(inicio - linha.base.x() * pt) < folga,
                     qPrintable(QString::number(inicio)));
            break;
        case AlinhamentoH::Direita:
            QVERIFY2(qAbs(fim - (linha.base.x() + linha.largura) * pt) < folga,
                     qPrintable(QString::number(fim)));
            break;
        case AlinhamentoH::Centro:
            QVERIFY2(qAbs((inicio + fim) / 2 - (linha.base.x() + linha.largura / 2) * pt) < folga,
                     qPrintable(QString::number((inicio + fim) / 2)));
            break;
        }
        // The first row of words that matches decides the test.
        return;
    }
    // On failure, the message lists where the line's first word was found instead.
    QStringList achadas;
    for (const Palavra &w : palavras)
        if (w.texto == esperadas.first())
            achadas << QStringLiteral("(%1, %2)").arg(w.caixa.left()).arg(w.caixa.bottom());
    QFAIL(qPrintable(QStringLiteral("\"%1\" não está na altura %2 pt; está em %3")
                         .arg(linha.texto)
                         .arg(linha.base.y() * pt)
                         .arg(achadas.join(u' '))));
}

// As LibreOffice draws the file: the list's column headings stand white on their black fill,
// the two-copy receipt's cut line is dotted, and every face is named with the face of the same
// metrics the program draws with, so a word processor without Tahoma keeps the lines' widths.
void TstExportacao::rtfCabecalhoPretoEPontilhadoNoLibreOffice() {
    const Preparado lista = preparar(QStringLiteral("recibos_por_periodo"));
    const QString arquivo = m_dir.filePath(QStringLiteral("cabecalho.rtf"));
    Exportadores::rtf(lista.paginas(), arquivo, ConfigExportacaoRtf{});
    QFile rtf(arquivo);
    QVERIFY(rtf.open(QIODevice::ReadOnly));
    const QByteArray fonte = rtf.readAll();
    // The font table names Liberation Sans as the alternative to Tahoma, so a reader without
    // Tahoma uses a face with the same widths.
    QVERIFY2(fonte.contains("Tahoma{\\*\\falt Liberation Sans};"), fonte.left(400).constData());
    const QImage pagina = paginaDoPdf(m_dir, converter(m_dir, arquivo, QStringLiteral("pdf")));
    QVERIFY(!pagina.isNull());
    int cabecalhos = 0;
    const PaginaPreparada primeira = lista.paginas().paginas.first();
    for (const TextoPreparado *t : textosDaPagina(primeira)) {
        // Only texts with a dark fill: not transparent, and grey no lighter than 64.
        if (qAlpha(t->fundo) == 0 || qGray(t->fundo) > 64)
            continue;
        // Mostly black inside the box, with the white letters in it.
        const QRect caixa = t->caixa.toAlignedRect().adjusted(2, 2, -2, -2);
        int escuros = 0, claros = 0;
        for (int y = caixa.top(); y <= caixa.bottom(); ++y)
            for (int x = caixa.left(); x <= caixa.right(); ++x)
                (qGray(pagina.pixel(x, y)) < 96 ? escuros : claros)++;
        // Dark points must outnumber light ones more than twice, and some light ones (the letters)
        // must be there.
        QVERIFY2(
            escuros > 2 * claros && claros > 0,
            qPrintable(
                QStringLiteral("%1: %2 escuros, %3 claros").arg(t->nome).arg(escuros).arg(claros)));
        ++cabecalhos;
    }
    // The list has four column headings on a black fill.
    QCOMPARE(cabecalhos, 4);

    const Preparado vias = preparar(QStringLiteral("recibo_2vias"));
    const QString recibo = m_dir.filePath(QStringLiteral("corte.rtf"));
    Exportadores::rtf(vias.paginas(), recibo, ConfigExportacaoRtf{});
    const QImage folha = paginaDoPdf(m_dir, converter(m_dir, recibo, QStringLiteral("pdf")));
    QVERIFY(!folha.isNull());
    const TracoPreparado *corte = nullptr;
    const PaginaPreparada daVia = vias.paginas().paginas.first();
    // The page's last dotted line is the one checked.
    for (const ElementoPreparado &e : daVia.elementos)
        if (const auto *l = std::get_if<TracoPreparado>(&e);
            l && l->estilo == MolduraLayout::Pontilhado)
            corte = l;
    QVERIFY(corte);
    // Along the line, ink and gaps take turns many times.
    int trocas = 0;
    bool antes = false;
    const int y = qRound(corte->inicio.y());
    // Walks along the line from 4 px inside each end, testing five rows around it, and counts each
    // change between ink and gap.
    for (int x = qRound(corte->inicio.x()) + 4; x < qRound(corte->fim.x()) - 4; ++x) {
        bool tinta = false;
        for (int dy = -2; dy <= 2; ++dy)
            tinta = tinta || qGray(folha.pixel(x, y + dy)) < 160;
        trocas += tinta != antes;
        antes = tinta;
    }
    // More than 40 changes means at least 20 dots.
    QVERIFY2(trocas > 40, qPrintable(QString::number(trocas)));
}

void TstExportacao::xlsxImprimeComoAPagina_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("orientacao");
    QTest::newRow("recibos por período, retrato") << "recibos_por_periodo"
                                                  << "portrait";
    QTest::newRow("clientes, paisagem") << "clientes"
                                        << "landscape";
}

// The sheet prints as the report does: A4 in the layout's orientation, its margins, fitted to
// the paper's width, a break after every page; a five-page list prints on five pages, read
// back from the sheet and counted in the PDF LibreOffice prints from it.
void TstExportacao::xlsxImprimeComoAPagina() {
    QFETCH(QString, layout);
    QFETCH(QString, orientacao);
    std::unique_ptr<OrigemEmMemoria> fonte;
    Relatorio relatorio(layout);
    if (layout == u"clientes") {
        fonte = std::make_unique<OrigemEmMemoria>(
            QStringList{"CLIENTE", "EMAIL", "EMAIL2", "TELEFONE", "TELEFONE2", "CPFCNPJ"});
        // 140 clients or 260 receipts: enough for at least four pages, so several row breaks are
        // written.
        for (int i = 1; i <= 140; ++i)
            fonte->adicionar({QStringLiteral("Cliente %1").arg(i), QStringLiteral("c@x.com"),
                              QString(), QStringLiteral("3333-0000"), QString(),
                              QStringLiteral("123.456.789-09")});
    } else {
        fonte =
            std::make_unique<OrigemEmMemoria>(QStringList{"ID_RECIBO", "CLIENTE", "VALOR", "DATA"});
        for (int i = 1; i <= 260; ++i)
            fonte->adicionar({i, QStringLiteral("Cliente %1").arg(i),
                              QVariant::fromValue(Dinheiro::deCentavos(i)), QDate(2011, 3, 5)});
    }
    relatorio.ligarOrigem(QStringLiteral("ibqEvento"), fonte.get());
    relatorio.prepararTudo();
    const int paginas = int(relatorio.preparado().paginas.size());
    QVERIFY(paginas >= 4);
    const QString arquivo = m_dir.filePath(layout + QStringLiteral("_impressao.xlsx"));
    Exportadores::xlsx(relatorio.preparado(), arquivo, ConfigExportacaoExcel{});
    const QString folha =
        executar(QStringLiteral("unzip"),
                 {QStringLiteral("-p"), arquivo, QStringLiteral("xl/worksheets/sheet1.xml")});
    // Paper size 9 is A4 in the spreadsheet standard.
    QVERIFY2(folha.contains(QStringLiteral("paperSize=\"9\"")), qPrintable(folha.right(600)));
    QVERIFY2(folha.contains(QStringLiteral("orientation=\"%1\"").arg(orientacao)),
             qPrintable(folha.right(600)));
    // fitToHeight 0 with fitToPage 1 fits the width to the paper and lets the height take as many
    // pages as needed.
    QVERIFY2(folha.contains(QStringLiteral("fitToHeight=\"0\"")) &&
                 folha.contains(QStringLiteral("fitToPage=\"1\"")),
             qPrintable(folha.right(600)));
    const PaginaPreparada primeira = relatorio.preparado().paginas.first();
    // Margins are stored in inches. Only the first 8 characters of the 15-digit form are compared,
    // so the last digits may differ: 10 mm gives 0.393700787401575, and "0.393700" is what is
    // looked for.
    QVERIFY2(folha.contains(QStringLiteral("left=\"%1\"")
                                .arg(primeira.margensMm.left() / 25.4, 0, 'g', 15)
                                .left(8)),
             qPrintable(folha.right(600)));
    // One break between each pair of pages: pages - 1 in all.
    QVERIFY2(folha.contains(QStringLiteral("<rowBreaks count=\"%1\"").arg(paginas - 1)),
             qPrintable(folha.right(600)));
    const QString pdf = converter(m_dir, arquivo, QStringLiteral("pdf"));
    const QString informacoes = executar(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(
        informacoes.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(paginas))),
        qPrintable(informacoes));
}

void TstExportacao::rtfMolduraNaoCobreAVizinha_data() {
    QTest::addColumn<QString>("layout");
    for (const char *layout : {"recibo_1via", "recibo_2vias", "recibo_rapido",
                               "recibos_por_periodo", "recibos_por_cliente", "clientes"})
        QTest::newRow(layout) << QString::fromLatin1(layout);
}

// A text's frame grows beside its box only into free room: a frame laid over a
// neighbouring text hides that text's first or last letters in the word processor
// ("R" for "R$", "SEFINA" for "JOSEFINA"). Frames overlap only where the page's
// texts themselves do.
void TstExportacao::rtfMolduraNaoCobreAVizinha() {
    QFETCH(QString, layout);
    const Preparado p = preparar(layout);
    const QString arquivo = m_dir.filePath(layout + QStringLiteral("_vizinhas.rtf"));
    Exportadores::rtf(p.paginas(), arquivo, ConfigExportacaoRtf{});
    QFile rtf(arquivo);
    QVERIFY(rtf.open(QIODevice::ReadOnly));
    const QString conteudo = QString::fromLatin1(rtf.readAll());
    // 1440 twips per inch at 96 pixels per inch gives 15 twips per pixel.
    const double twipsPorPixel = 15;
    // Counts the pairs whose intersection is wider and taller than 0.1, so boxes that only touch
    // along an edge do not count.
    const auto sobrepostos = [](const QList<QRectF> &caixas) {
        int pares = 0;
        for (qsizetype i = 0; i < caixas.size(); ++i)
            for (qsizetype j = i + 1; j < caixas.size(); ++j) {
                const QRectF comum = caixas[i].intersected(caixas[j]);
                pares += comum.width() > 0.1 && comum.height() > 0.1;
            }
        return pares;
    };
    // The first page's text frames, in layout pixels.
    const QString primeiraPagina = conteudo.section(QStringLiteral("\\sect\\sectd"), 0, 0);
    QList<QRectF> molduras;
    // Each text frame is written with its position, size and zero text distances, then its
    // alignment and indent; the regex reads the first four as a rectangle.
    const QRegularExpression moldura(u"\\\\posx(-?\\d+)\\\\posy(-?\\d+)\\\\absw(\\d+)\\\\absh(\\d+)"
                                     u"\\\\dxfrtext0\\\\dfrmtxtx0\\\\dfrmtxty0\\\\q[lrc]\\\\li"_s);
    for (const QRegularExpressionMatch &m : moldura.globalMatch(primeiraPagina))
        molduras << QRectF(
            m.captured(1).toDouble() / twipsPorPixel, m.captured(2).toDouble() / twipsPorPixel,
            m.captured(3).toDouble() / twipsPorPixel, m.captured(4).toDouble() / twipsPorPixel);
    QList<QRectF> caixas;
    const PaginaPreparada primeira = p.paginas().paginas.first();
    for (const TextoPreparado *t : textosDaPagina(primeira))
        if (!t->linhas.isEmpty())
            caixas << t->caixa;
    // Every non-empty text has exactly one frame.
    QCOMPARE(molduras.size(), caixas.size());
    QVERIFY2(sobrepostos(molduras) <= sobrepostos(caixas),
             qPrintable(QStringLiteral("%1 pares de molduras sobrepostas; na página, %2")
                            .arg(sobrepostos(molduras))
                            .arg(sobrepostos(caixas))));
}

void TstExportacao::pdfProtecao_data() {
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("dono");
    QTest::addColumn<bool>("imprimir");
    QTest::addColumn<bool>("modificar");
    QTest::addColumn<bool>("copiar");
    QTest::addColumn<bool>("anotar");
    QTest::newRow("sem senha, tudo permitido") << ""
                                               << "" << true << true << true << true;
    QTest::newRow("senha de quem lê") << "leitor"
                                      << "" << true << true << true << true;
    QTest::newRow("as duas senhas") << "leitor"
                                    << "dono" << true << false << true << true;
    // An owner password alone still leaves the file readable without a password, while the
    // permissions withheld are withheld.
    QTest::newRow("senha do dono, sem imprimir nem copiar")
        << ""
        << "dono" << false << true << false << true;
    QTest::newRow("sem senha, sem modificar nem anotar") << ""
                                                         << "" << true << false << true << false;
    // Non-ASCII passwords with every permission withheld.
    QTest::newRow("senha com acentos") << "ação"
                                       << "coração" << false << false << false << false;
}

// A password typed in the settings protects the file (AES-256), permissions withheld
// are withheld, and a file asked for without either stays open.
void TstExportacao::pdfProtecao() {
    QFETCH(QString, usuario);
    QFETCH(QString, dono);
    QFETCH(bool, imprimir);
    QFETCH(bool, modificar);
    QFETCH(bool, copiar);
    QFETCH(bool, anotar);
    ConfigExportacaoPdf config;
    config.senhaUsuario = usuario;
    config.senhaDono = dono;
    config.permitirImprimir = imprimir;
    config.permitirModificar = modificar;
    config.permitirCopiar = copiar;
    config.permitirAnotar = anotar;
    const QString arquivo = m_dir.filePath(QStringLiteral("protegido.pdf"));
    Exportadores::pdf(m_recibo.preparado(), arquivo, config);

    const Saida semSenha = rodar(QStringLiteral("pdfinfo"), {arquivo});
    // Only a user password keeps the file from opening. Owner-only protection opens without one.
    QCOMPARE(semSenha.codigo == 0, usuario.isEmpty());
    if (!usuario.isEmpty()) {
        QVERIFY2(semSenha.texto.contains(u"Incorrect password"), qPrintable(semSenha.texto));
        // The user password given must open the text.
        const Saida comSenha = rodar(QStringLiteral("pdftotext"), {QStringLiteral("-upw"), usuario,
                                                                   arquivo, QStringLiteral("-")});
        QCOMPARE(comSenha.codigo, 0);
        QVERIFY2(comSenha.texto.contains(u"Recebi de"), qPrintable(comSenha.texto));
    }

    // Any password or any permission withheld makes the file encrypted. Otherwise it must not be
    // encrypted at all.
    const bool protegido =
        !usuario.isEmpty() || !dono.isEmpty() || !imprimir || !modificar || !copiar || !anotar;
    // With no user password this passes "--password=" with nothing after it, which opens a file
    // that has an empty user password.
    const QString cifra = rodar(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"),
                                                         u"--password="_s + usuario, arquivo})
                              .texto;
    if (!protegido) {
        QVERIFY2(cifra.contains(u"File is not encrypted"), qPrintable(cifra));
        return;
    }
    // Revision 6 with AESv3 is the AES-256 scheme.
    QVERIFY2(cifra.contains(u"R = 6") && cifra.contains(u"file encryption method: AESv3"),
             qPrintable(cifra));
    auto permite = [&](const char *linha) {
        return cifra.contains(QString::fromLatin1(linha) + u": allowed"_s);
    };
    QCOMPARE(permite("print high resolution"), imprimir);
    QCOMPARE(permite("modify other"), modificar);
    QCOMPARE(permite("extract for any purpose"), copiar);
    QCOMPARE(permite("modify annotations"), anotar);
    // Only the owner's password lifts the permissions; without one, nobody's does.
    QVERIFY(!cifra.contains(u"Supplied password is owner password"));
    // The owner password must be recognised as such, which shows it lifts the permissions.
    if (!dono.isEmpty())
        QVERIFY(rodar(QStringLiteral("qpdf"),
                      {QStringLiteral("--show-encryption"), u"--password="_s + dono, arquivo})
                    .texto.contains(u"Supplied password is owner password"));
}

void TstExportacao::pdfPreferenciasECompressao_data() {
    QTest::addColumn<bool>("compactado");
    QTest::addColumn<bool>("preferencias");
    QTest::newRow("como vem") << true << false;
    QTest::newRow("sem compressão, com as preferências") << false << true;
}

// The viewer preferences asked for, compression as asked, and the document written
// once: no update appended after its end.
void TstExportacao::pdfPreferenciasECompressao() {
    QFETCH(bool, compactado);
    QFETCH(bool, preferencias);
    ConfigExportacaoPdf config;
    config.compactado = compactado;
    // One switch turns on every viewer preference at once, including the print scaling.
    config.ocultarBarraDeFerramentas = config.ocultarBarraDeMenus = config.ocultarInterface =
        config.ajustarJanela = config.centralizarJanela = config.escalaDeImpressao = preferencias;
    const QString arquivo = m_dir.filePath(QStringLiteral("preferencias.pdf"));
    Exportadores::pdf(m_recibo.preparado(), arquivo, config);
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QCOMPARE(bytes.contains("/FlateDecode"), compactado);
    // A single end-of-file marker shows the file was written in one pass, with no incremental
    // update after it.
    QCOMPARE(bytes.count("%%EOF"), 1);
    QVERIFY(textoDoPdf(arquivo).contains(u"Recebi de"));

    const QString qdf = m_dir.filePath(QStringLiteral("preferencias.qdf"));
    // QDF with object streams disabled leaves every dictionary uncompressed and readable, so the
    // preference keys can be searched in the bytes.
    QCOMPARE(
        rodar(QStringLiteral("qpdf"),
              {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), arquivo, qdf})
            .codigo,
        0);
    QFile q(qdf);
    QVERIFY(q.open(QIODevice::ReadOnly));
    const QByteArray documento = q.readAll();
    for (const char *chave : {"/HideToolbar true", "/HideMenubar true", "/HideWindowUI true",
                              "/FitWindow true", "/CenterWindow true"})
        QVERIFY2(documento.contains(chave) == preferencias, chave);
    // Print scaling is written in both cases, and only its value changes.
    QVERIFY(documento.contains(preferencias ? "/PrintScaling /AppDefault" : "/PrintScaling /None"));
}

void TstExportacao::arquivosSeguemAUmask_data() {
    QTest::addColumn<int>("mascara");
    QTest::addColumn<int>("modo");
    QTest::newRow("022") << 022 << 0644;
    QTest::newRow("027") << 027 << 0640;
    QTest::newRow("077") << 077 << 0600;
}

// Every format creates its file as any program of the user would: 0666 less the umask.
void TstExportacao::arquivosSeguemAUmask() {
    QFETCH(int, mascara);
    QFETCH(int, modo);
    // The umask is set for the whole process. It is restored both after the exports and before an
    // exception is rethrown, so the later tests are not affected.
    const mode_t anterior = umask(mode_t(mascara));
    QTemporaryDir dir;
    QStringList arquivos;
    for (const char *nome : {"u.pdf", "u.xlsx", "u.rtf", "u.jpg", "u.bmp", "u.trp"})
        arquivos << dir.filePath(QString::fromLatin1(nome));
    try {
        Exportadores::pdf(m_recibo.preparado(), arquivos[0], ConfigExportacaoPdf{});
        Exportadores::xlsx(m_recibo.preparado(), arquivos[1], ConfigExportacaoExcel{});
        Exportadores::rtf(m_recibo.preparado(), arquivos[2], ConfigExportacaoRtf{});
        Exportadores::jpeg(m_recibo.preparado(), arquivos[3], ConfigExportacaoJpeg{});
        Exportadores::bmp(m_recibo.preparado(), arquivos[4], ConfigExportacaoBmp{});
        ArquivoRelatorio::gravar(m_recibo.preparado(), arquivos[5]);
    } catch (...) {
        umask(anterior);
        throw;
    }
    umask(anterior);
    for (const QString &arquivo : arquivos) {
        struct stat info {};
        QCOMPARE(stat(QFile::encodeName(arquivo).constData(), &info), 0);
        // 0666 less the mask: 0666 & ~027 = 0640.
        QVERIFY2(int(info.st_mode & 0777) == modo,
                 qPrintable(QStringLiteral("%1: %2").arg(arquivo).arg(info.st_mode & 0777, 0, 8)));
    }
}

void TstExportacao::pastaInexistente_data() {
    QTest::addColumn<QString>("formato");
    for (const char *formato : {"pdf", "xlsx", "rtf", "jpg", "bmp"})
        QTest::newRow(formato) << QString::fromLatin1(formato);
}

// A file that cannot be created is a message naming it, not a crash nor a silent success.
void TstExportacao::pastaInexistente() {
    QFETCH(QString, formato);
    // The folder is never created, so every format has to fail at creating its file.
    const QString arquivo = m_dir.filePath(QStringLiteral("não existe/recibo.") + formato);
    try {
        if (formato == u"pdf")
            Exportadores::pdf(m_recibo.preparado(), arquivo, ConfigExportacaoPdf{});
        else if (formato == u"xlsx")
            Exportadores::xlsx(m_recibo.preparado(), arquivo, ConfigExportacaoExcel{});
        else if (formato == u"rtf")
            Exportadores::rtf(m_recibo.preparado(), arquivo, ConfigExportacaoRtf{});
        else if (formato == u"jpg")
            Exportadores::jpeg(m_recibo.preparado(), arquivo, ConfigExportacaoJpeg{});
        else
            Exportadores::bmp(m_recibo.preparado(), arquivo, ConfigExportacaoBmp{});
        QFAIL("a exportação para uma pasta que não existe foi dada como feita");
    } catch (const ErroSistema &e) {
        // The message must say the file could not be written and name it.
        QVERIFY2(e.mensagem().contains(u"Não foi possível gravar") &&
                     e.mensagem().contains(u"recibo." + formato),
                 qPrintable(e.mensagem()));
    }
}

void TstExportacao::canceladaNaoDeixaNada_data() {
    QTest::addColumn<QString>("formato");
    QTest::addColumn<int>("canceladaEm");
    QTest::addColumn<bool>("haviaArquivos");
    for (const char *formato : {"pdf", "xlsx", "rtf", "jpg", "bmp", "trp"}) {
        const QString f = QString::fromLatin1(formato);
        // 0 cancels at the first progress call, before any page is done. 2 cancels at the second
        // page. 3 cancels at the last of the three.
        QTest::addRow("%s, logo que começa", formato) << f << 0 << false;
        QTest::addRow("%s, na segunda página", formato) << f << 2 << false;
        QTest::addRow("%s, na última página, sobre arquivos anteriores", formato) << f << 3 << true;
        QTest::addRow("%s, na segunda página, sobre arquivos anteriores", formato)
            << f << 2 << true;
    }
}

// A cancel at any page leaves the folder as it was: no new file, the files of an
// earlier export byte for byte, no temporary file. Images write one file per page,
// so each of the three is checked.
void TstExportacao::canceladaNaoDeixaNada() {
    QFETCH(QString, formato);
    QFETCH(int, canceladaEm);
    QFETCH(bool, haviaArquivos);
    ListaDeClientes lista(140);
    QCOMPARE(lista.preparado().paginas.size(), 3);

    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("lista.") + formato);
    QMap<QString, QByteArray> antes;
    // Files of earlier exports under every page's name, with known contents. They must come
    // through unchanged, even for the formats that write only one of them.
    if (haviaArquivos) {
        for (int pagina = 0; pagina < 3; ++pagina) {
            const QString nome = Exportadores::arquivoDaPagina(arquivo, pagina);
            QFile f(nome);
            QVERIFY(f.open(QIODevice::WriteOnly));
            const QByteArray conteudo = "exportação anterior " + QByteArray::number(pagina);
            f.write(conteudo);
            antes.insert(QFileInfo(nome).fileName(), conteudo);
        }
    }
    // A temporary file already deleted but still open would keep its disk space.
    const auto abertos = [] { return QDir(QStringLiteral("/proc/self/fd")).count(); };
    const uint abertosAntes = abertos();
    // The user cancels once the writer reports the page given done (0: at its first word).
    int chamadas = 0;
    // Answers false once pages done reach canceladaEm. With 2, the calls at 0 and 1 answer true
    // and the call at 2 cancels.
    const Exportadores::Progresso cancelar = [&](int feitas, int) {
        ++chamadas;
        return feitas < canceladaEm;
    };
    try {
        if (formato == u"pdf")
            Exportadores::pdf(lista.preparado(), arquivo, ConfigExportacaoPdf{}, cancelar);
        else if (formato == u"xlsx")
            Exportadores::xlsx(lista.preparado(), arquivo, ConfigExportacaoExcel{}, cancelar);
        else if (formato == u"rtf")
            Exportadores::rtf(lista.preparado(), arquivo, ConfigExportacaoRtf{}, cancelar);
        else if (formato == u"jpg")
            Exportadores::jpeg(lista.preparado(), arquivo, ConfigExportacaoJpeg{}, cancelar);
        else if (formato == u"bmp")
            Exportadores::bmp(lista.preparado(), arquivo, ConfigExportacaoBmp{}, cancelar);
        else
            ArquivoRelatorio::gravar(lista.preparado(), arquivo, cancelar);
        QFAIL("a exportação cancelada foi até o fim");
    } catch (const Exportadores::Cancelada &) {
    }
    // The writer must have asked at least once, or the cancel was never tested.
    QVERIFY(chamadas > 0);
    QCOMPARE(abertos(), abertosAntes);
    QMap<QString, QByteArray> depois;
    // Hidden and system files are listed too, so a hidden temporary file left behind is caught.
    for (const QFileInfo &info :
         QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile f(info.filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        depois.insert(info.fileName(), f.readAll());
    }
    QCOMPARE(depois, antes);
}

// A long PDF is drawn in parts, side by side, and joined: every page is there, in
// its place, with its own rows; cancelled halfway, it leaves no temporary file.
void TstExportacao::pdfLongoComTodasAsPaginasNaOrdem() {
    // 3000 clients give at least 40 pages, enough for the writer to draw the pages in parts and
    // join them.
    ListaDeClientes lista(3000);
    const RelatorioPreparado &preparado = lista.preparado();
    QVERIFY(preparado.paginas.size() >= 40);

    // Temporary files matching talvano-* in the system temporary folder. Their list must be the
    // same before and after each run.
    const auto temporarios = [] {
        return QDir::temp().entryList({QStringLiteral("talvano-*")}, QDir::Files | QDir::Hidden);
    };
    const QStringList temporariosAntes = temporarios();
    const QString arquivo = m_dir.filePath(QStringLiteral("longa.pdf"));
    int ultimaAvisada = 0;
    int noFim = 0; // calls once every page is drawn: the parts being joined
    Exportadores::pdf(preparado, arquivo, ConfigExportacaoPdf{}, [&](int feitas, int total) {
        // Progress never goes back or past the total, advances on every call except once at the
        // total, and the total is always the report's page count.
        [&] {
            QVERIFY(feitas >= ultimaAvisada && feitas <= total);
            QVERIFY(feitas > ultimaAvisada || feitas == total);
            QCOMPARE(total, int(preparado.paginas.size()));
        }();
        // Calls at the total come while the parts are joined. More than one shows that the joining
        // also reports progress, so it can be cancelled.
        noFim += feitas == total;
        ultimaAvisada = feitas;
        return true;
    });
    QCOMPARE(ultimaAvisada, int(preparado.paginas.size()));
    QVERIFY(noFim > 1);
    QCOMPARE(temporarios(), temporariosAntes);

    const QStringList paginasDoPdf =
        executar(QStringLiteral("pdftotext"), {arquivo, QStringLiteral("-")}).split(u'\f');
    QVERIFY(paginasDoPdf.size() >= preparado.paginas.size());
    for (qsizetype k = 0; k < preparado.paginas.size(); ++k) {
        QStringList clientes;
        const PaginaPreparada pagina = preparado.paginas[k];
        for (const TextoPreparado *t : textosDaPagina(pagina))
            for (const LinhaDeTexto &l : t->linhas)
                if (l.texto.startsWith(u"Cliente "))
                    clientes << l.texto;
        QVERIFY(!clientes.isEmpty());
        // The first and last client of each page must be on the same page of the PDF, which
        // catches parts joined out of order.
        for (const QString &cliente : {clientes.first(), clientes.last()})
            QVERIFY2(
                paginasDoPdf[k].contains(QRegularExpression(
                    u"(^|\\n)"_s + QRegularExpression::escape(cliente) + u"(\\n|$)"_s)),
                qPrintable(QStringLiteral("%1 não está na página %2").arg(cliente).arg(k + 1)));
    }

    // Cancelled halfway through the pages, or once they are all drawn and the parts are
    // being joined (the progress standing at its end): no file, and the earlier one kept.
    const QString cancelada = m_dir.filePath(QStringLiteral("cancelada.pdf"));
    // Cancels as soon as half the pages are done: for 40 pages, at the call reporting 20.
    QVERIFY_THROWS_EXCEPTION(
        Exportadores::Cancelada,
        Exportadores::pdf(preparado, cancelada, ConfigExportacaoPdf{},
                          [&](int feitas, int total) { return feitas < total / 2; }));
    QVERIFY(!QFile::exists(cancelada));
    QFile anterior(arquivo);
    QVERIFY(anterior.open(QIODevice::ReadOnly));
    const QByteArray antes = anterior.readAll();
    anterior.close();
    // Cancels at the first, second or third call standing at the total, that is, during the join.
    // The earlier file must stay byte for byte.
    for (const int chamadaNoFim : {1, 2, 3}) {
        int vistas = 0;
        QVERIFY_THROWS_EXCEPTION(Exportadores::Cancelada,
                                 Exportadores::pdf(preparado, arquivo, ConfigExportacaoPdf{},
                                                   [&](int feitas, int total) {
                                                       vistas += feitas == total;
                                                       return vistas < chamadaNoFim;
                                                   }));
        QVERIFY(anterior.open(QIODevice::ReadOnly));
        QCOMPARE(anterior.readAll(), antes);
        anterior.close();
    }
    QCOMPARE(temporarios(), temporariosAntes);
}

namespace {

// A page as Qt's own PDF writer draws it through the renderer, as every PDF was once made.
void pdfPeloPintorDoQt(const RelatorioPreparado &relatorio, int pagina, const QString &arquivo) {
    // Writer and renderer share 1200 dpi, so the renderer's units are the device's.
    QPdfWriter escritor(arquivo);
    escritor.setResolution(1200);
    escritor.setPageLayout(
        GeometriaPagina(relatorio.paginas.cabecalho(pagina)).leiauteFolhaInteira());
    // Declared after the writer, so the painter ends before the writer finishes the file when both
    // go out of scope.
    QPainter painter(&escritor);
    // Keeps pictures lossless, as the exporter keeps them, so they can be compared.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    Renderizador::desenharPaginaEm(painter, relatorio, pagina, 1200);
}

// A page of a PDF as a reader shows it: grey levels at 150 dpi.
QImage rasterizar(const QTemporaryDir &dir, const QString &pdf, int pagina) {
    // The prefix takes the PDF's base name, so the pictures of the two files do not overwrite each
    // other.
    const QString prefixo = dir.filePath(QFileInfo(pdf).completeBaseName());
    QFile::remove(prefixo + QStringLiteral(".png"));
    // The first and last pages given are the same, counted from 1, so only that page is drawn.
    const QString n = QString::number(pagina + 1);
    executar(QStringLiteral("pdftoppm"),
             {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-gray"),
              QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-f"), n,
              QStringLiteral("-l"), n, pdf, prefixo});
    return QImage(prefixo + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

} // namespace

void TstExportacao::pdfDesenhaComoOPintorDoQt_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("linhas"); // of a list: -1 the few of preparar()
    QTest::addColumn<int>("pagina");
    // 140 clients give three pages; page 2 is the one with the total.
    QTest::newRow("lista cheia, primeira página") << "recibos_por_periodo" << 140 << 0;
    QTest::newRow("lista cheia, página do total") << "recibos_por_periodo" << 140 << 2;
    QTest::newRow("lista com nome cortado e letras a escapar") << "recibos_por_periodo" << -1 << 0;
    QTest::newRow("clientes") << "clientes" << -1 << 0;
    QTest::newRow("recibo com logo") << "recibo_1via" << -1 << 0;
    QTest::newRow("recibo em duas vias com linha de corte") << "recibo_2vias" << -1 << 0;
    QTest::newRow("recibo rápido") << "recibo_rapido" << -1 << 0;
}

// Our own PDF draws each page as Qt's PDF writer draws it through the renderer: the same
// glyphs in the same places, the same lines, dots, rectangles and pictures. Both are read by
// a PDF reader at 150 dpi and compared point by point: only the grey of an edge may differ.
void TstExportacao::pdfDesenhaComoOPintorDoQt() {
    QFETCH(QString, layout);
    QFETCH(int, linhas);
    QFETCH(int, pagina);
    std::unique_ptr<ListaDeClientes> lista;
    Preparado preparado;
    if (linhas >= 0) {
        // A list of a given length comes from ListaDeClientes, the other rows from preparar().
        lista = std::make_unique<ListaDeClientes>(linhas);
    } else {
        preparado = preparar(layout);
        if (layout == u"recibo_2vias") {
            // Both copies with a logo, as the receipt window prints them.
            QImage logo(200, 100, QImage::Format_RGB32);
            logo.fill(Qt::white);
            QPainter p(&logo);
            p.fillRect(QRect(10, 10, 180, 80), QColor(30, 60, 200));
            p.end();
            Relatorio &r = *preparado.relatorio;
            for (const char *figura : {"picture1", "picture2"})
                SetPicture(FindObject(r, figura), logo);
            r.prepararTudo();
        }
    }
    const RelatorioPreparado &r = lista ? lista->preparado() : preparado.paginas();
    QVERIFY(pagina < r.paginas.size());

    QTemporaryDir dir;
    const QString nosso = dir.filePath(QStringLiteral("nosso.pdf"));
    const QString doQt = dir.filePath(QStringLiteral("qt.pdf"));
    Exportadores::pdf(r, nosso, ConfigExportacaoPdf{});
    pdfPeloPintorDoQt(r, pagina, doQt);
    // Qt's file holds only the page drawn, so it is page 0 there; ours holds the whole report, so
    // it is the page asked for.
    const QImage a = rasterizar(dir, doQt, 0);
    const QImage b = rasterizar(dir, nosso, pagina);
    QVERIFY(!a.isNull());
    QCOMPARE(b.size(), a.size());

    // tinta counts the dark points of Qt's page, soma adds the differences, maior keeps the
    // largest, and fora counts points that differ by more than 48 grey levels.
    qint64 tinta = 0, soma = 0, maior = 0, fora = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *la = a.constScanLine(y), *lb = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            const int d = qAbs(int(la[x]) - int(lb[x]));
            tinta += la[x] < 128;
            soma += d;
            maior = qMax<qint64>(maior, d);
            fora += d > 48;
        }
    }
    const qint64 pontos = qint64(a.width()) * a.height();
    qInfo("%s: tinta %lld, diferença média %.4f, maior %lld, pontos além de 48 níveis %lld",
          QTest::currentDataTag(), tinta, double(soma) / double(pontos), maior, fora);
    // An A4 page at 150 dpi is about 1240 × 1754 points, so more than about 4350 must be inked,
    // and a blank page cannot pass as a match.
    QVERIFY2(tinta > pontos / 500, "a página do Qt saiu quase em branco");
    // The mean difference must stay under 0.05 grey levels per point.
    QVERIFY2(double(soma) / double(pontos) < 0.05,
             qPrintable(QStringLiteral("diferença média %1").arg(double(soma) / double(pontos))));
    // At most one point in 2000 of the inked ones may differ by more than 48 levels: the grey of
    // an edge, never a missing glyph or line.
    QVERIFY2(fora <= tinta / 2000,
             qPrintable(QStringLiteral("%1 pontos diferem além do cinza de uma borda").arg(fora)));
}

QTEST_MAIN(TstExportacao)
#include "tst_exportacao.moc"
