/*
 * Writes a PDF document page by page and sends its bytes to a Saida callback. The constructor
 * reserves objects 1 and 2 for the catalog and the page tree. Each acrescentar turns a prepared
 * page into a content stream and a page object; images and transparency states are written when
 * first used, while fonts only get object numbers. The Face and Variante records collect the
 * glyphs used across all pages, so concluir writes the font subsets, their widths and ToUnicode
 * maps last, followed by the page tree, info, metadata, catalog, cross-reference table and
 * trailer. Dados keeps the byte offset of every object and caches the page's graphics state, so
 * that repeated operators are skipped.
 */
#include "EscritorPdf.h"

#include "ErroSistema.h"
#include "Fontes.h"
#include "GeometriaPagina.h"
#include "MedidorDeTexto.h"
#include "SubconjuntoTrueType.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QUuid>

#include <zlib.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Page content is told in layout pixels; a point is 4/3 of one.
constexpr double pontosPorPixel = 72.0 / 96.0;
// Between speed and size: level 6 costs twice the time for a few per cent less.
constexpr int nivelDeCompressao = 2;
// The slant and the added weight FreeType gives a face that lacks its italic or bold.
constexpr double inclinacaoSintetica = 0.2126;
constexpr double reforcoSintetico = 1.0 / 24;

// Numbers as a PDF writes them: no exponent, no trailing zeros. Places keep six decimals, as
// many as a glyph's place on Qt's grid of 1/64 needs: a reader rounds a glyph to its pixel
// from there, and a place rounded further may land a line a pixel off.
void num(std::string &s, double v, int casas = 6) {
    // `casas` indexes this table and must stay between 0 and 6. For num(s, -1.25): n = -1250000,
    // then '-' is written, the integer part is 1 and the fraction is 250000, which gives "-1.25".
    // A value that rounds to zero prints "0" with no minus sign.
    static constexpr long long escalas[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const long long escala = escalas[casas];
    long long n = std::llround(v * double(escala));
    if (n < 0) {
        s.push_back('-');
        n = -n;
    }
    long long inteiro = n / escala;
    long long fracao = n % escala;
    // Twenty-four places hold the nineteen digits of any long long. The digits are collected
    // last-first and then reversed.
    char digitos[24];
    int k = 0;
    do {
        digitos[k++] = char('0' + inteiro % 10);
        inteiro /= 10;
    } while (inteiro);
    while (k)
        s.push_back(digitos[--k]);
    if (fracao) {
        s.push_back('.');
        // The divisor walks down from the tenths, so inner zeros stay (0.05 gives "0.05"). The
        // loop stops once the remainder is zero, which drops the trailing zeros.
        for (long long e = escala / 10; e && fracao; e /= 10) {
            s.push_back(char('0' + fracao / e));
            fracao %= e;
        }
    }
}

// Whole numbers use the same path with zero places: the scale is 1 and no fraction is ever
// written. Exact up to 2^53.
void inteiro(std::string &s, long long v) {
    num(s, double(v), 0);
}

// A text of the document information: UTF-16 with its byte order mark, in hexadecimal.
std::string textoPdf(const QString &texto) {
    // Each UTF-16 code unit becomes four hex digits, so "é" gives <FEFF00E9>, a surrogate pair
    // gives its two units, and an empty text gives <FEFF>.
    static const char hex[] = "0123456789ABCDEF";
    std::string s = "<FEFF";
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        for (int d = 12; d >= 0; d -= 4)
            s.push_back(hex[(u >> d) & 0xf]);
    }
    s.push_back('>');
    return s;
}

void cor(std::string &s, QRgb rgb, const char *operador) {
    num(s, qRed(rgb) / 255.0);
    s.push_back(' ');
    num(s, qGreen(rgb) / 255.0);
    s.push_back(' ');
    num(s, qBlue(rgb) / 255.0);
    s.push_back(' ');
    s += operador;
    s.push_back('\n');
}

// The buffer is sized to zlib's worst case and then cut to the real length. Any zlib failure
// throws ErroSistema and aborts the document.
std::string comprimir(const std::string &dados) {
    uLongf tamanho = compressBound(uLong(dados.size()));
    std::string saida(tamanho, '\0');
    if (compress2(reinterpret_cast<Bytef *>(saida.data()), &tamanho,
                  reinterpret_cast<const Bytef *>(dados.data()), uLong(dados.size()),
                  nivelDeCompressao) != Z_OK)
        throw ErroSistema(QStringLiteral("o PDF não pôde ser comprimido"));
    saida.resize(tamanho);
    return saida;
}

// QString::toHtmlEscaped replaces <, >, & and double quotes, which is enough for the XMP element
// content where these values go.
QString escaparXml(const QString &texto) {
    return texto.toHtmlEscaped();
}

} // namespace

// A face as the document embeds it: one for every face used, whatever its sizes.
struct Face {
    // The subset reads font tables through this lambda. The 32-bit tag is split high byte first
    // into the four characters that QRawFont::fontTable expects.
    explicit Face(const QRawFont &bruta)
        : bruta(bruta), subconjunto([&bruta](uint32_t etiqueta) {
              const QByteArray t = bruta.fontTable(reinterpret_cast<const char *>(
                  std::array<char, 4>{char(etiqueta >> 24), char(etiqueta >> 16),
                                      char(etiqueta >> 8), char(etiqueta)}
                      .data()));
              return std::string(t.constData(), size_t(t.size()));
          }) {}
    QRawFont bruta;
    SubconjuntoTrueType subconjunto;
    // Indexed by the glyph's number in the subset. Entry 0 is set aside when the face is created,
    // and only the first reading seen for a glyph is kept.
    std::vector<std::u16string> unicode; // what each glyph of the subset reads as
    // Once written: its name, its descriptor and its map back to the text.
    std::string nome;
    // Object numbers of the descriptor and of the ToUnicode stream; they stay 0 until escreverFace
    // runs in concluir.
    int descritor = 0;
    int mapa = 0;
};

// A face at one size as the pages name it, with the advances its glyphs have at that size as
// the text was measured: a line then needs no correction but for its kerning.
struct Variante {
    Face *face = nullptr;
    QRawFont bruta; // at that size
    double em = 0;  // in layout pixels
    int indice = 0;
    int objeto = 0;
    // Filled lazily by largura. Entries never measured stay -1, and escreverVariante then uses the
    // face's own advance for them.
    std::vector<double> larguras; // by the glyph's number in the subset, in 1/1000 em; -1: unknown

    // As the document states it, so that the pen goes where a reader moves it.
    double largura(uint16_t cid, quint32 glifo) {
        if (larguras.size() <= cid)
            larguras.resize(size_t(cid) + 1, -1);
        double &l = larguras[cid];
        if (l < 0) {
            QPointF avanco;
            bruta.advancesForGlyphIndexes(&glifo, &avanco, 1);
            l = std::round(avanco.x() * 1000 / em * 1e6) / 1e6;
        }
        return l;
    }
};

// A font of the report: the face it draws with, how it is measured, what Qt makes up.
struct FonteDoDocumento {
    FontePreparada preparada;
    std::unique_ptr<MedidorDeTexto> medidor;
    Variante *variante = nullptr; // none: a face without TrueType outlines, drawn as shapes
    bool negritoSintetico = false;
    bool italicoSintetico = false;
};

// One glyph to place: where it starts, from the start of its line's baseline.
struct Glifo {
    // A glyph number in the face's own numbering; the subset maps it to its own number.
    quint32 indice;
    QPointF posicao;
};

// Holds the output and document-wide objects across pages, plus the graphics state of the page
// being written. That cached state mirrors what the content stream has set, so that repeated
// operators are left out.
struct EscritorPdf::Dados {
    Saida saida;
    Documento documento;
    QList<FontePreparada> fontesDoRelatorio;
    QList<QImage> imagens;

    std::string bloco; // bytes on their way to the output
    // Counts every byte given to escrever, including those still waiting in bloco, so it is always
    // the file offset of the next byte.
    qint64 escritos = 0;
    // Entry 0 stands for the free head of the cross-reference table; -1 marks a number that is
    // reserved but not written yet.
    std::vector<qint64> posicoes{0}; // of each object, by number
    std::vector<int> paginas;        // the page objects
    std::vector<std::unique_ptr<Face>> faces;
    std::vector<std::unique_ptr<Variante>> variantes;
    std::vector<FonteDoDocumento> fontes;
    std::vector<int> objetosDasImagens;
    std::vector<std::pair<int, int>> transparencias; // alpha (0-255), object
    // Sheet sizes in points, keyed by size and orientation, so each paper shape is laid out only
    // once.
    QHash<quint64, QRect> caixasDePapel;

    // The page being written.
    std::string conteudo;
    // Indices used on this page; they become the page's resources dictionary.
    std::vector<int> variantesDaPagina, imagensDaPagina, alfasDaPagina;
    bool emTexto = false;
    // -1 (and -1 widths or dash styles) means unknown, which forces the next operator to be
    // written.
    int varianteAtual = -1;
    QPointF inicioDaLinha;
    bool linhaPosta = false;
    QRgb preenchimento = 0, contorno = 0;
    double larguraAtual = -1;
    int tracejadoAtual = -1; // 0 solid, 1 dotted
    int alfaAtual = 255;

    // Reserves the next number with no offset yet. concluir throws if any reserved number was
    // never written.
    int novoObjeto() {
        posicoes.push_back(-1);
        return int(posicoes.size() - 1);
    }
    void escrever(const std::string &s) { escrever(s.data(), s.size()); }
    // Output is buffered and passed on in pieces of at least 1 MiB; esvaziar sends what remains.
    void escrever(const char *p, size_t n) {
        bloco.append(p, n);
        escritos += qint64(n);
        if (bloco.size() >= (1 << 20))
            esvaziar();
    }
    void esvaziar() {
        if (!bloco.empty())
            saida(bloco.data(), qsizetype(bloco.size()));
        bloco.clear();
    }
    // The offset is recorded before the "n 0 obj" line, which is where the cross-reference table
    // must point.
    void comecarObjeto(int numero) {
        posicoes[size_t(numero)] = escritos;
        std::string s;
        inteiro(s, numero);
        s += " 0 obj\n";
        escrever(s);
    }
    void objeto(int numero, const std::string &corpo) {
        comecarObjeto(numero);
        escrever(corpo);
        escrever("\nendobj\n", 8);
    }
    // A stream, compressed as the settings ask; `extra` goes into its dictionary.
    void fluxo(int numero, const std::string &dados, const std::string &extra = {},
               bool comprimivel = true) {
        const bool comprime = comprimivel && documento.compactado;
        const std::string comprimido = comprime ? comprimir(dados) : std::string();
        const std::string &corpo = comprime ? comprimido : dados;
        std::string cabeca = "<<";
        cabeca += extra;
        if (comprime)
            cabeca += "/Filter/FlateDecode";
        cabeca += "/Length ";
        inteiro(cabeca, qint64(corpo.size()));
        cabeca += ">>\nstream\n";
        comecarObjeto(numero);
        escrever(cabeca);
        escrever(corpo);
        escrever("\nendstream\nendobj\n", 18);
    }

    void escreverCabecalho();
    FonteDoDocumento &fonte(int indice);
    Face *faceDe(const QRawFont &bruta);
    Variante *varianteDe(const QRawFont &bruta);
    int imagem(int indice);
    int transparencia(int alfa);

    // Path, clip and image operators may not appear inside BT/ET, so every non-text drawing calls
    // this first. The font choice survives ET, so varianteAtual is kept.
    void fecharTexto() {
        if (emTexto)
            conteudo += "ET\n";
        emTexto = false;
    }
    void usarAlfa(int alfa);
    void usarPreenchimento(QRgb rgb);
    void usarContorno(QRgb rgb);
    void usarCaneta(double largura, bool pontilhado);

    void pagina(const PaginaPreparada &p);
    void texto(const TextoPreparado &t);
    void linha(const FonteDoDocumento &f, const LinhaDeTexto &l);
    void corrida(Variante &v, const FonteDoDocumento &f, QPointF base,
                 const std::vector<Glifo> &glifos, const std::vector<std::u16string> &leituras);
    void contornos(const QRawFont &bruta, QPointF base, const std::vector<Glifo> &glifos);
    void sublinhar(const FonteDoDocumento &f, const LinhaDeTexto &l);
    void traco(const TracoPreparado &t);
    void retangulo(const RetanguloPreparado &r);
    void figura(const FiguraPreparada &f);
    void retanguloDoCaminho(const QRectF &r);

    void escreverFace(Face &face);
    void escreverVariante(Variante &v);
    void escreverImagem(int numero, const QImage &imagem);
    void concluir(const std::function<void()> &seguir);
};

// Must run before anything else is written, so that the catalog and the page tree get numbers 1
// and 2.
void EscritorPdf::Dados::escreverCabecalho() {
    // Objects 1 and 2 are the catalog and the page tree, written at the end.
    novoObjeto();
    novoObjeto();
    // The second line is a comment of bytes above 127, the PDF convention for marking the file as
    // binary.
    escrever("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

// A face is identified by family, style name, weight and style but not by size, so all sizes share
// one subset. A face whose subset is invalid is not kept: it is built and tested again on each
// call, and the caller draws it as shapes.
Face *EscritorPdf::Dados::faceDe(const QRawFont &bruta) {
    for (const auto &f : faces)
        if (f->bruta.familyName() == bruta.familyName() &&
            f->bruta.styleName() == bruta.styleName() && f->bruta.weight() == bruta.weight() &&
            f->bruta.style() == bruta.style())
            return f.get();
    auto face = std::make_unique<Face>(bruta);
    if (!face->subconjunto.valido())
        return nullptr;
    // Slot 0 of the readings is set aside; the ToUnicode map starts at 1.
    face->unicode.resize(1);
    faces.push_back(std::move(face));
    return faces.back().get();
}

// One variant per face and pixel size. Its index names it /F<index> on pages, and its font object
// number is reserved now but only written in concluir.
Variante *EscritorPdf::Dados::varianteDe(const QRawFont &bruta) {
    Face *face = bruta.isValid() ? faceDe(bruta) : nullptr;
    if (!face)
        return nullptr;
    for (const auto &v : variantes)
        if (v->face == face && v->em == bruta.pixelSize())
            return v.get();
    auto v = std::make_unique<Variante>();
    v->face = face;
    v->bruta = bruta;
    v->em = bruta.pixelSize();
    v->indice = int(variantes.size());
    v->objeto = novoObjeto();
    variantes.push_back(std::move(v));
    return variantes.back().get();
}

// The measurer and the variant are created on first use. Bold is made up when it is asked for and
// the face is lighter than DemiBold; italic is made up when it is asked for and the face is
// upright.
FonteDoDocumento &EscritorPdf::Dados::fonte(int indice) {
    FonteDoDocumento &f = fontes[size_t(indice)];
    if (!f.medidor) {
        f.medidor = std::make_unique<MedidorDeTexto>(f.preparada);
        const QRawFont &bruta = f.medidor->fonteBruta();
        // The em is the face's size as Qt sets it, in whole pixels: the size it was measured
        // and is drawn at on every device.
        f.variante = varianteDe(bruta);
        f.negritoSintetico = f.preparada.negrito && bruta.weight() < QFont::DemiBold;
        f.italicoSintetico = f.preparada.italico && bruta.style() == QFont::StyleNormal;
    }
    return f;
}

// A 0 entry means the image is not written yet. It is written in full the first time any page uses
// it and is shared afterwards.
int EscritorPdf::Dados::imagem(int indice) {
    int &numero = objetosDasImagens[size_t(indice)];
    if (numero == 0) {
        numero = novoObjeto();
        escreverImagem(numero, imagens[indice]);
    }
    return numero;
}

// Rows are copied w*3 bytes at a time, which leaves out any scanline padding.
void EscritorPdf::Dados::escreverImagem(int numero, const QImage &original) {
    const QImage rgb = original.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width(), h = rgb.height();
    std::string pontos;
    pontos.reserve(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        pontos.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), size_t(w) * 3);
    // Transparency as a mask of its own, only where some point is not opaque.
    int mascara = 0;
    if (original.hasAlphaChannel()) {
        const QImage alfa = original.convertToFormat(QImage::Format_Alpha8);
        std::string a;
        a.reserve(size_t(w) * size_t(h));
        bool opaca = true;
        // Checking stops at the first point that is not opaque, but every row is still collected
        // in case a mask is needed.
        for (int y = 0; y < h; ++y) {
            const char *linha = reinterpret_cast<const char *>(alfa.constScanLine(y));
            for (int x = 0; x < w && opaca; ++x)
                opaca = uchar(linha[x]) == 255;
            a.append(linha, size_t(w));
        }
        if (!opaca) {
            mascara = novoObjeto();
            std::string extra = "/Type/XObject/Subtype/Image/Width ";
            inteiro(extra, w);
            extra += "/Height ";
            inteiro(extra, h);
            extra += "/ColorSpace/DeviceGray/BitsPerComponent 8";
            fluxo(mascara, a, extra);
        }
    }
    std::string extra = "/Type/XObject/Subtype/Image/Width ";
    inteiro(extra, w);
    extra += "/Height ";
    inteiro(extra, h);
    extra += "/ColorSpace/DeviceRGB/BitsPerComponent 8";
    if (mascara) {
        extra += "/SMask ";
        inteiro(extra, mascara);
        extra += " 0 R";
    }
    fluxo(numero, pontos, extra);
}

// One graphics state per alpha value for the whole document, setting the fill (ca) and the stroke
// (CA) alike. Alpha 128 gives 0.501961.
int EscritorPdf::Dados::transparencia(int alfa) {
    for (const auto &[a, numero] : transparencias)
        if (a == alfa)
            return numero;
    const int numero = novoObjeto();
    std::string s = "<</Type/ExtGState/ca ";
    num(s, alfa / 255.0);
    s += "/CA ";
    num(s, alfa / 255.0);
    s += ">>";
    objeto(numero, s);
    transparencias.push_back({alfa, numero});
    return numero;
}

// Writes /A<alpha> gs, so alpha 128 becomes "/A128 gs", and records the value so the page's
// resources name it.
void EscritorPdf::Dados::usarAlfa(int alfa) {
    if (alfa == alfaAtual)
        return;
    transparencia(alfa);
    if (std::find(alfasDaPagina.begin(), alfasDaPagina.end(), alfa) == alfasDaPagina.end())
        alfasDaPagina.push_back(alfa);
    conteudo += "/A";
    inteiro(conteudo, alfa);
    conteudo += " gs\n";
    alfaAtual = alfa;
}

// Alpha goes first through its own state. The colour is compared without it, so a change in alpha
// alone writes no rg.
void EscritorPdf::Dados::usarPreenchimento(QRgb rgb) {
    usarAlfa(qAlpha(rgb));
    if ((rgb & 0xffffff) == (preenchimento & 0xffffff))
        return;
    cor(conteudo, rgb, "rg");
    preenchimento = rgb;
}

void EscritorPdf::Dados::usarContorno(QRgb rgb) {
    usarAlfa(qAlpha(rgb));
    if ((rgb & 0xffffff) == (contorno & 0xffffff))
        return;
    cor(conteudo, rgb, "RG");
    contorno = rgb;
}

// Pens are cut square at their ends and bevelled at their corners (set once a page); a dotted
// one draws dots as long as it is wide with gaps of twice that, as the renderer's pen does.
void EscritorPdf::Dados::usarCaneta(double largura, bool pontilhado) {
    if (largura != larguraAtual) {
        num(conteudo, largura);
        conteudo += " w\n";
    }
    const int tracejado = pontilhado ? 1 : 0;
    // The dash pattern depends on the width, so it is rewritten when a dotted pen changes width.
    // Width 2 gives "[2 4] 0 d".
    if (tracejado != tracejadoAtual || (pontilhado && largura != larguraAtual)) {
        if (pontilhado) {
            conteudo += '[';
            num(conteudo, largura);
            conteudo += ' ';
            num(conteudo, largura * 2);
            conteudo += "] 0 d\n";
        } else {
            conteudo += "[] 0 d\n";
        }
    }
    larguraAtual = largura;
    tracejadoAtual = tracejado;
}

// Writes only "x y w h re"; the caller adds f, S or W n.
void EscritorPdf::Dados::retanguloDoCaminho(const QRectF &r) {
    num(conteudo, r.x());
    conteudo += ' ';
    num(conteudo, r.y());
    conteudo += ' ';
    num(conteudo, r.width());
    conteudo += ' ';
    num(conteudo, r.height());
    conteudo += " re";
}

// The reset values match PDF's initial graphics state for each page: black fill and stroke, width
// 1, solid, opaque.
void EscritorPdf::Dados::pagina(const PaginaPreparada &p) {
    conteudo.clear();
    variantesDaPagina.clear();
    imagensDaPagina.clear();
    alfasDaPagina.clear();
    emTexto = false;
    varianteAtual = -1;
    linhaPosta = false;
    preenchimento = contorno = 0xff000000;
    larguraAtual = 1;
    tracejadoAtual = 0;
    alfaAtual = 255;

    // The sheet as printers and Qt's own writer size it, in whole points.
    const quint64 chave = quint64(std::llround(p.larguraMm * 100)) << 33 |
                          quint64(std::llround(p.alturaMm * 100)) << 1 | quint64(p.paisagem);
    auto it = caixasDePapel.constFind(chave);
    if (it == caixasDePapel.cend())
        it = caixasDePapel.insert(chave, GeometriaPagina(p).leiauteFolhaInteira().fullRectPoints());
    const QRect papel = *it;

    // Layout pixels from the sheet's top-left corner, the content moved by the page's offset.
    const QPointF deslocamento = p.deslocamentoMm * Layout::pixelsPorMm;
    // Scales by 0.75, flips y and puts the origin at the sheet's top-left. For a sheet 842 points
    // high with no offset, this gives "0.75 0 0 -0.75 0 842 cm", and layout point (96, 96) lands
    // at (72, 770).
    num(conteudo, pontosPorPixel);
    conteudo += " 0 0 ";
    num(conteudo, -pontosPorPixel);
    conteudo += ' ';
    num(conteudo, deslocamento.x() * pontosPorPixel);
    conteudo += ' ';
    num(conteudo, papel.height() - deslocamento.y() * pontosPorPixel);
    conteudo += " cm\n2 j\n";

    // Anything that is not text, a stroke or a rectangle goes to figura.
    for (const ElementoPreparado &e : p.elementos)
        std::visit(
            [&](const auto &el) {
                using T = std::decay_t<decltype(el)>;
                if constexpr (std::is_same_v<T, TextoPreparado>)
                    texto(el);
                else if constexpr (std::is_same_v<T, TracoPreparado>)
                    traco(el);
                else if constexpr (std::is_same_v<T, RetanguloPreparado>)
                    retangulo(el);
                else
                    figura(el);
            },
            e);
    fecharTexto();

    // The content stream is written before the page object. Both numbers are reserved here, after
    // any images or states the page caused.
    const int numeroDoConteudo = novoObjeto();
    fluxo(numeroDoConteudo, conteudo);
    const int numeroDaPagina = novoObjeto();
    std::string s = "<</Type/Page/Parent 2 0 R/MediaBox[0 0 ";
    inteiro(s, papel.width());
    s += ' ';
    inteiro(s, papel.height());
    s += "]/Resources<<";
    // The names here (/F, /I, /A plus an index or alpha) must match those the content stream used.
    if (!variantesDaPagina.empty()) {
        s += "/Font<<";
        for (const int f : variantesDaPagina) {
            s += "/F";
            inteiro(s, f);
            s += ' ';
            inteiro(s, variantes[size_t(f)]->objeto);
            s += " 0 R";
        }
        s += ">>";
    }
    if (!imagensDaPagina.empty()) {
        s += "/XObject<<";
        for (const int i : imagensDaPagina) {
            s += "/I";
            inteiro(s, i);
            s += ' ';
            inteiro(s, objetosDasImagens[size_t(i)]);
            s += " 0 R";
        }
        s += ">>";
    }
    if (!alfasDaPagina.empty()) {
        s += "/ExtGState<<";
        for (const int a : alfasDaPagina) {
            s += "/A";
            inteiro(s, a);
            s += ' ';
            // Every alpha on the page already has its object, so this only looks it up.
            inteiro(s, transparencia(a));
            s += " 0 R";
        }
        s += ">>";
    }
    s += ">>/Contents ";
    inteiro(s, numeroDoConteudo);
    s += " 0 R>>";
    objeto(numeroDaPagina, s);
    paginas.push_back(numeroDaPagina);
}

// Draws the background, then the lines, then the border sides.
void EscritorPdf::Dados::texto(const TextoPreparado &t) {
    if (qAlpha(t.fundo) != 0) {
        fecharTexto();
        usarPreenchimento(t.fundo);
        retanguloDoCaminho(t.caixa);
        conteudo += " f\n";
    }
    // Text is skipped when it has no lines, when its font index is outside the report's fonts, or
    // when its colour is fully transparent.
    if (!t.linhas.isEmpty() && t.fonte >= 0 && t.fonte < fontesDoRelatorio.size() &&
        qAlpha(t.cor) != 0) {
        FonteDoDocumento &f = fonte(t.fonte);
        // Only a text that passes its box is clipped, as on every other device.
        const double em = f.preparada.alturaEm();
        bool excede = false;
        for (const LinhaDeTexto &l : t.linhas)
            excede = excede || l.base.x() < t.caixa.left() ||
                     l.base.x() + l.largura > t.caixa.right() ||
                     l.base.y() + em * 0.3 > t.caixa.bottom();
        const bool recortar = t.recortar && excede;
        // What the clip's end takes back: the state is as it was before it.
        const int variante = varianteAtual, alfa = alfaAtual, tracejado = tracejadoAtual;
        const double largura = larguraAtual;
        const QRgb cheio = preenchimento, borda = contorno;
        if (recortar) {
            fecharTexto();
            conteudo += "q ";
            retanguloDoCaminho(t.caixa);
            conteudo += " W n\n";
        }
        usarPreenchimento(t.cor);
        for (const LinhaDeTexto &l : t.linhas)
            linha(f, l);
        if (recortar) {
            fecharTexto();
            conteudo += "Q\n";
            varianteAtual = variante;
            alfaAtual = alfa;
            tracejadoAtual = tracejado;
            larguraAtual = largura;
            preenchimento = cheio;
            contorno = borda;
        }
    }

    const MolduraLayout &m = t.moldura;
    const QRectF &b = t.caixa;
    // Border sides are always opaque black, with the frame's width and style.
    auto lado = [&](QPointF a, QPointF z) { traco({a, z, m.largura, m.estilo, 0xff000000}); };
    if (m.topo)
        lado(b.topLeft(), b.topRight());
    if (m.baixo)
        lado(b.bottomLeft(), b.bottomRight());
    if (m.esquerda)
        lado(b.topLeft(), b.bottomLeft());
    if (m.direita)
        lado(b.topRight(), b.bottomRight());
}

// Fast path: the measurer's own glyphs and places in one run of this font. Otherwise a QTextLayout
// shapes the line into runs that may use other faces.
void EscritorPdf::Dados::linha(const FonteDoDocumento &f, const LinhaDeTexto &l) {
    // Reused between calls to avoid allocating for each line.
    thread_local QList<quint32> indices;
    thread_local QList<QPointF> posicoes;
    thread_local std::vector<Glifo> glifos;
    const QString &texto = l.texto;
    // The glyphs and places the page was measured with, as the renderer draws them.
    if (f.variante && !f.preparada.sublinhado && f.medidor->glifos(texto, indices, posicoes)) {
        glifos.resize(size_t(indices.size()));
        for (qsizetype i = 0; i < indices.size(); ++i)
            glifos[size_t(i)] = {indices[i], posicoes[i]};
        thread_local std::vector<std::u16string> leituras;
        leituras.resize(glifos.size());
        for (size_t i = 0; i < glifos.size(); ++i)
            leituras[i].assign(1, char16_t(texto[qsizetype(i)].unicode()));
        corrida(*f.variante, f, l.base, glifos, leituras);
        return;
    }
    // The rest is shaped as the renderer's own drawing shapes it: ligatures, letters that
    // come from another face, underlines.
    QTextLayout leiaute(texto, Fontes::criar(f.preparada, 96),
                        const_cast<QPaintDevice *>(Fontes::dispositivoDeMedida()));
    QTextOption opcao;
    opcao.setWrapMode(QTextOption::NoWrap);
    leiaute.setTextOption(opcao);
    leiaute.beginLayout();
    QTextLine linhaDoLeiaute = leiaute.createLine();
    leiaute.endLayout();
    if (linhaDoLeiaute.isValid()) {
        const double ascendente = linhaDoLeiaute.ascent();
        const QList<QGlyphRun> corridas = leiaute.glyphRuns();
        for (const QGlyphRun &c : corridas) {
            const QRawFont bruta = c.rawFont();
            const QList<quint32> ind = c.glyphIndexes();
            const QList<QPointF> pos = c.positions();
            glifos.resize(size_t(ind.size()));
            for (qsizetype i = 0; i < ind.size(); ++i)
                glifos[size_t(i)] = {ind[i], QPointF(pos[i].x(), pos[i].y() - ascendente)};
            Variante *variante = varianteDe(bruta);
            // A face with no valid subset is drawn as filled outlines in the current fill colour.
            if (!variante) {
                contornos(bruta, l.base, glifos);
                continue;
            }
            // What each glyph reads as: the letters the face maps to it, in the order of the
            // text; a glyph of several letters (a ligature) takes those up to the next one.
            std::vector<std::u16string> leituras(glifos.size());
            QList<quint32> doTexto(texto.size());
            int lidos = int(texto.size());
            // Readings are only worked out when every character of the text has a glyph in this
            // run's face; otherwise they stay empty.
            if (bruta.glyphIndexesForChars(texto.constData(), int(texto.size()), doTexto.data(),
                                           &lidos) &&
                lidos == texto.size()) {
                qsizetype i = 0;
                for (size_t k = 0; k < glifos.size(); ++k) {
                    const auto letra = [&](qsizetype j) { return char16_t(texto[j].unicode()); };
                    // With several runs, glyphs cannot be matched in order. Each takes the first
                    // character mapped to the same glyph, and a glyph with no match reads as
                    // nothing.
                    if (corridas.size() > 1) {
                        const qsizetype j = doTexto.indexOf(glifos[k].indice);
                        if (j >= 0)
                            leituras[k].assign(1, letra(j));
                        continue;
                    }
                    // For "fin" shaped as [fi, n], doTexto is [f, i, n]. At k=0, f differs from
                    // the ligature, and the next glyph n is found at 2, so the glyph reads "fi".
                    // At k=1, n matches and reads "n".
                    qsizetype fim = i + 1;
                    if (i < texto.size() && doTexto[i] != glifos[k].indice) {
                        fim = texto.size();
                        if (k + 1 < glifos.size()) {
                            const qsizetype j = doTexto.indexOf(glifos[k + 1].indice, i + 1);
                            if (j > i)
                                fim = j;
                        }
                    }
                    for (; i < fim && i < texto.size(); ++i)
                        leituras[k].push_back(letra(i));
                }
            }
            corrida(*variante, f, l.base, glifos, leituras);
        }
    }
    if (f.preparada.sublinhado)
        sublinhar(f, l);
}

// Writes one run of glyphs of one variant as text, reusing the open text object and the current
// font where it can.
void EscritorPdf::Dados::corrida(Variante &v, const FonteDoDocumento &f, QPointF base,
                                 const std::vector<Glifo> &glifos,
                                 const std::vector<std::u16string> &leituras) {
    if (glifos.empty())
        return;
    Face &face = *v.face;
    const double em = v.em;
    // Qt places glyphs on a grid of 1/64 of a unit, cutting the rest off.
    base = QPointF(std::trunc(base.x() * 64) / 64, std::trunc(base.y() * 64) / 64);
    // Td moves relative to the line start of the current text object, so a new BT needs a full Tm.
    if (!emTexto) {
        conteudo += "BT\n";
        emTexto = true;
        linhaPosta = false;
    }
    if (varianteAtual != v.indice) {
        conteudo += "/F";
        inteiro(conteudo, v.indice);
        conteudo += ' ';
        num(conteudo, em);
        conteudo += " Tf\n";
        varianteAtual = v.indice;
        if (std::find(variantesDaPagina.begin(), variantesDaPagina.end(), v.indice) ==
            variantesDaPagina.end())
            variantesDaPagina.push_back(v.indice);
    }
    // Fill-and-stroke mode with a width of em/24 (1 px at em 24). The w operator changes the line
    // width, so larguraAtual is marked unknown.
    if (f.negritoSintetico) {
        // Outlines filled and stroked: the weight FreeType adds on other devices.
        num(conteudo, em * reforcoSintetico);
        conteudo += " w 2 Tr\n";
        larguraAtual = -1;
    }
    // Lines are placed from the one before in the same text object; a slanted one sets the
    // whole matrix.
    if (f.italicoSintetico || !linhaPosta) {
        conteudo += f.italicoSintetico ? "1 0 " : "1 0 0 -1 ";
        if (f.italicoSintetico) {
            num(conteudo, inclinacaoSintetica, 4);
            conteudo += " -1 ";
        }
        num(conteudo, base.x());
        conteudo += ' ';
        num(conteudo, base.y());
        conteudo += " Tm\n";
    } else {
        num(conteudo, base.x() - inicioDaLinha.x());
        conteudo += ' ';
        num(conteudo, inicioDaLinha.y() - base.y());
        conteudo += " Td\n";
    }
    inicioDaLinha = base;
    // A slanted line is never used as the base for a Td, so the line after it sets its full
    // matrix.
    linhaPosta = !f.italicoSintetico;

    // Maps the glyph to its subset number, keeps the first reading for that number, and writes it
    // as two big-endian bytes for Identity-H. Bytes that would break a string literal are escaped,
    // so code 0x0128 is written as 0x01 followed by "\(".
    const auto codigo = [&](const Glifo &g, size_t i) {
        const uint16_t cid = face.subconjunto.numero(g.indice);
        if (face.unicode.size() <= cid)
            face.unicode.resize(size_t(cid) + 1);
        if (face.unicode[cid].empty())
            face.unicode[cid] = leituras[i];
        for (const char c : {char(cid >> 8), char(cid & 0xff)}) {
            switch (c) {
            case '(':
            case ')':
            case '\\':
                conteudo += '\\';
                conteudo += c;
                break;
            case '\r':
                conteudo += "\\r";
                break;
            case '\n':
                conteudo += "\\n";
                break;
            default:
                conteudo += c;
            }
        }
        return cid;
    };

    // A single glyph with a nonzero y sends the whole run down the glyph-by-glyph path.
    bool naLinha = true;
    for (const Glifo &g : glifos)
        naLinha = naLinha && g.posicao.y() == 0;
    if (!naLinha) {
        // Glyphs off the baseline (marks placed by shaping): each at its own place.
        QPointF antes;
        for (size_t i = 0; i < glifos.size(); ++i) {
            const QPointF d = glifos[i].posicao - antes;
            num(conteudo, d.x());
            conteudo += ' ';
            num(conteudo, -d.y());
            conteudo += " Td(";
            codigo(glifos[i], i);
            conteudo += ")Tj\n";
            antes = glifos[i].posicao;
        }
        linhaPosta = false;
        return;
    }

    // One string for the line; where a glyph's place differs from where the one before
    // leaves the pen (kerning, advances rounded as measured), the difference in thousandths
    // of the em.
    const size_t inicio = conteudo.size();
    conteudo += "[(";
    bool ajustada = false;
    double caneta = 0;
    for (size_t i = 0; i < glifos.size(); ++i) {
        const double diferenca = glifos[i].posicao.x() - caneta;
        if (std::abs(diferenca) > 0.0005) {
            conteudo += ')';
            // TJ numbers move the pen left in thousandths of the em, hence the minus sign. At em
            // 16, a glyph 0.5 px past the pen writes -31.25.
            num(conteudo, -diferenca * 1000 / em, 2);
            conteudo += '(';
            ajustada = true;
        }
        const uint16_t cid = codigo(glifos[i], i);
        // The pen moves by the same width the W array will state, so the gap measured here is what
        // a reader applies.
        caneta = glifos[i].posicao.x() + v.largura(cid, glifos[i].indice) * em / 1000;
    }
    if (ajustada) {
        conteudo += ")]TJ\n";
    } else {
        // With no adjustments the '[' is removed and the string goes out as a plain Tj.
        conteudo.erase(inicio, 1);
        conteudo += ")Tj\n";
    }
    // Sets fill-only mode back so that later text is not stroked.
    if (f.negritoSintetico)
        conteudo += "0 Tr\n";
}

// Each glyph outline is moved to the baseline plus its place and written as m, l and c operators,
// then filled with the current colour using its own fill rule.
void EscritorPdf::Dados::contornos(const QRawFont &bruta, QPointF base,
                                   const std::vector<Glifo> &glifos) {
    // A face whose outlines cannot be embedded: its glyphs drawn as shapes.
    fecharTexto();
    for (const Glifo &g : glifos) {
        const QPainterPath caminho = bruta.isValid()
                                         ? bruta.pathForGlyph(g.indice).translated(base + g.posicao)
                                         : QPainterPath();
        for (int i = 0; i < caminho.elementCount(); ++i) {
            const QPainterPath::Element e = caminho.elementAt(i);
            const auto ponto = [&](const QPainterPath::Element &p) {
                num(conteudo, p.x);
                conteudo += ' ';
                num(conteudo, p.y);
                conteudo += ' ';
            };
            ponto(e);
            if (e.isMoveTo()) {
                conteudo += "m\n";
            } else if (e.isLineTo()) {
                conteudo += "l\n";
            } else if (e.isCurveTo()) {
                // A curve element is followed by two control elements; all three are written as
                // one c, and i then skips past them.
                ponto(caminho.elementAt(i + 1));
                ponto(caminho.elementAt(i + 2));
                conteudo += "c\n";
                i += 2;
            }
        }
        if (!caminho.isEmpty())
            conteudo += caminho.fillRule() == Qt::WindingFill ? "f\n" : "f*\n";
    }
}

// A filled bar centred on the font's underline position, as thick as its line width and as long as
// the measured line, in the current text colour.
void EscritorPdf::Dados::sublinhar(const FonteDoDocumento &f, const LinhaDeTexto &l) {
    fecharTexto();
    const QFontMetricsF &fm = f.medidor->metricas();
    retanguloDoCaminho(QRectF(l.base.x(), l.base.y() + fm.underlinePos() - fm.lineWidth() / 2,
                              l.largura, fm.lineWidth()));
    conteudo += " f\n";
}

// Fully transparent strokes draw nothing.
void EscritorPdf::Dados::traco(const TracoPreparado &t) {
    if (qAlpha(t.cor) == 0)
        return;
    fecharTexto();
    if (t.estilo == MolduraLayout::Duplo) {
        // Two thin strokes either side of the line's place, as the renderer draws it.
        const double a = t.largura * 0.75;
        const QPointF desvio =
            qFuzzyCompare(t.inicio.y(), t.fim.y()) ? QPointF(0, a) : QPointF(a, 0);
        traco({t.inicio - desvio, t.fim - desvio, t.largura / 2, MolduraLayout::Solido, t.cor});
        traco({t.inicio + desvio, t.fim + desvio, t.largura / 2, MolduraLayout::Solido, t.cor});
        return;
    }
    usarContorno(t.cor);
    usarCaneta(t.largura, t.estilo == MolduraLayout::Pontilhado);
    num(conteudo, t.inicio.x());
    conteudo += ' ';
    num(conteudo, t.inicio.y());
    conteudo += " m ";
    num(conteudo, t.fim.x());
    conteudo += ' ';
    num(conteudo, t.fim.y());
    conteudo += " l S\n";
}

// The border is inset by half its width so the stroke stays inside the box: a box of 0,0,100,50
// with width 2 is stroked along 1,1,98,48.
void EscritorPdf::Dados::retangulo(const RetanguloPreparado &r) {
    fecharTexto();
    if (qAlpha(r.fundo) != 0) {
        usarPreenchimento(r.fundo);
        retanguloDoCaminho(r.caixa);
        conteudo += " f\n";
    }
    if (r.largura <= 0 || qAlpha(r.borda) == 0)
        return;
    const double meio = r.largura / 2;
    usarContorno(r.borda);
    usarCaneta(r.largura, false);
    retanguloDoCaminho(r.caixa.adjusted(meio, meio, -meio, -meio));
    conteudo += " S\n";
}

// An index outside the images, or a null image, draws nothing.
void EscritorPdf::Dados::figura(const FiguraPreparada &f) {
    if (f.imagem < 0 || f.imagem >= imagens.size() || imagens[f.imagem].isNull())
        return;
    fecharTexto();
    imagem(f.imagem);
    if (std::find(imagensDaPagina.begin(), imagensDaPagina.end(), f.imagem) ==
        imagensDaPagina.end())
        imagensDaPagina.push_back(f.imagem);
    conteudo += "q ";
    retanguloDoCaminho(f.caixa);
    conteudo += " W n\n";
    // The image's unit square is scaled to the destination with y flipped, so its first row lands
    // at the top of the destination; the clip keeps it inside the box.
    const QRectF &d = f.destino;
    num(conteudo, d.width());
    conteudo += " 0 0 ";
    num(conteudo, -d.height());
    conteudo += ' ';
    num(conteudo, d.x());
    conteudo += ' ';
    num(conteudo, d.y() + d.height());
    conteudo += " cm /I";
    inteiro(conteudo, f.imagem);
    conteudo += " Do Q\n";
}

// Writes the subset's program, descriptor and ToUnicode map. It runs only in concluir, once every
// page has added its glyphs.
void EscritorPdf::Dados::escreverFace(Face &face) {
    const std::string arquivo = face.subconjunto.gerar();
    // A subset's name starts with six capitals of its own.
    const QByteArray resumo =
        QCryptographicHash::hash(QByteArray::fromRawData(arquivo.data(), qsizetype(arquivo.size())),
                                 QCryptographicHash::Md5);
    std::string &nome = face.nome;
    nome = "/";
    // Each MD5 byte modulo 26 gives a letter A to Z, so identical subset bytes always get the same
    // tag.
    for (int i = 0; i < 6; ++i)
        nome.push_back(char('A' + uchar(resumo[i]) % 26));
    nome += '+';
    nome += face.subconjunto.nomePostScript();

    const int descritor = face.descritor = novoObjeto(), programa = novoObjeto(),
              mapa = face.mapa = novoObjeto();
    // /Length1 is the size of the font program before compression, as FontFile2 requires.
    std::string extra = "/Length1 ";
    inteiro(extra, qint64(arquivo.size()));
    fluxo(programa, arquivo, extra);

    const SubconjuntoTrueType::Medidas m = face.subconjunto.medidas();
    std::string s = "<</Type/FontDescriptor/FontName" + nome + "/Flags ";
    // Flag 4 marks the face as symbolic; adding 1 marks a fixed-pitch face.
    inteiro(s, m.larguraFixa ? 5 : 4);
    s += "/FontBBox[";
    for (const double v : {m.xMin, m.yMin, m.xMax, m.yMax}) {
        num(s, v, 0);
        s += ' ';
    }
    s += "]/ItalicAngle ";
    num(s, m.anguloItalico, 2);
    s += "/Ascent ";
    num(s, m.ascendente, 0);
    s += "/Descent ";
    num(s, m.descendente, 0);
    s += "/CapHeight ";
    num(s, m.alturaMaiusculas, 0);
    s += "/StemV 80/FontFile2 ";
    inteiro(s, programa);
    s += " 0 R>>";
    objeto(descritor, s);

    // What the glyphs read as, for selecting and searching.
    static const char hex[] = "0123456789ABCDEF";
    const auto h16 = [&](std::string &t, uint32_t v) {
        for (int d = 12; d >= 0; d -= 4)
            t.push_back(hex[(v >> d) & 0xf]);
    };
    // Codes are two bytes, 0000 to FFFF, matching the Identity-H strings that corrida writes.
    std::string cmap = "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
                       "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
    std::vector<uint32_t> lidos;
    // Starts at 1 and skips glyphs that have no reading, so those map to no text.
    for (uint32_t i = 1; i < face.unicode.size(); ++i)
        if (!face.unicode[i].empty())
            lidos.push_back(i);
    // Readings go out in bfchar blocks of at most 100 entries: 250 readings give blocks of 100,
    // 100 and 50.
    for (size_t inicio = 0; inicio < lidos.size(); inicio += 100) {
        const size_t fim = std::min(lidos.size(), inicio + 100);
        inteiro(cmap, qint64(fim - inicio));
        cmap += " beginbfchar\n";
        for (size_t k = inicio; k < fim; ++k) {
            cmap += '<';
            h16(cmap, lidos[k]);
            cmap += "><";
            for (const char16_t u : face.unicode[lidos[k]])
                h16(cmap, u);
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
    fluxo(mapa, cmap);
}

// Each size of a face gets its own CIDFontType2, because the widths were measured at that size.
// CIDs are subset glyph numbers, so the CID-to-glyph map is the identity.
void EscritorPdf::Dados::escreverVariante(Variante &v) {
    const Face &face = *v.face;
    const int cid = novoObjeto();
    std::string s = "<</Type/Font/Subtype/CIDFontType2/BaseFont" + face.nome +
                    "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>"
                    "/FontDescriptor ";
    inteiro(s, face.descritor);
    s += " 0 R/CIDToGIDMap/Identity/W[0[";
    // The W array lists a width for every subset glyph, in order from CID 0.
    const std::vector<uint32_t> &originais = face.subconjunto.originais();
    for (size_t i = 0; i < originais.size(); ++i) {
        // The parts of composite glyphs, never placed on their own, keep the face's advance.
        const double l = i < v.larguras.size() && v.larguras[i] >= 0
                             ? v.larguras[i]
                             : face.subconjunto.avanco(originais[i]);
        num(s, l);
        s += ' ';
    }
    s += "]]>>";
    objeto(cid, s);

    // The Type0 font the pages name; its ToUnicode map is shared by all sizes of the face.
    s = "<</Type/Font/Subtype/Type0/BaseFont" + face.nome + "/Encoding/Identity-H/DescendantFonts[";
    inteiro(s, cid);
    s += " 0 R]/ToUnicode ";
    inteiro(s, face.mapa);
    s += " 0 R>>";
    objeto(v.objeto, s);
}

// Must follow the last page: fonts are written only here, from the glyphs and readings every page
// added. seguir, when given, is called before and after the font output.
void EscritorPdf::Dados::concluir(const std::function<void()> &seguir) {
    if (seguir)
        seguir();
    for (const auto &face : faces)
        escreverFace(*face);
    for (const auto &v : variantes)
        escreverVariante(*v);
    if (seguir)
        seguir();

    std::string s = "<</Type/Pages/Count ";
    inteiro(s, qint64(paginas.size()));
    s += "/Kids[";
    for (size_t i = 0; i < paginas.size(); ++i) {
        inteiro(s, paginas[i]);
        // A line break after every tenth page reference keeps the line short.
        s += (i + 1) % 10 == 0 ? " 0 R\n" : " 0 R ";
    }
    s += "]>>";
    objeto(2, s);

    const Documento &doc = documento;
    const int informacoes = novoObjeto();
    // The creation date is in UTC, written as D:yyyyMMddHHmmss followed by Z.
    const QString agora = QDateTime::currentDateTimeUtc().toString(u"yyyyMMddHHmmss");
    s = "<</Title" + textoPdf(doc.titulo);
    if (!doc.autor.isEmpty())
        s += "/Author" + textoPdf(doc.autor);
    if (!doc.assunto.isEmpty())
        s += "/Subject" + textoPdf(doc.assunto);
    s += "/Creator" + textoPdf(doc.criador) + "/Producer" + textoPdf(doc.produtor) +
         "/CreationDate(D:" + agora.toStdString() + "Z)>>";
    objeto(informacoes, s);

    // Repeats the title, author, subject, creator and producer as XMP; the creator element appears
    // only when there is an author.
    const QString xmp =
        QStringLiteral(
            "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
            "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
            "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
            "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'"
            " xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>\n"
            "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n"
            "%2"
            "<dc:description><rdf:Alt><rdf:li "
            "xml:lang='x-default'>%3</rdf:li></rdf:Alt></dc:description>\n"
            "<xmp:CreatorTool>%4</xmp:CreatorTool>\n"
            "<pdf:Producer>%5</pdf:Producer>\n"
            "</rdf:Description>\n"
            "</rdf:RDF>\n"
            "</x:xmpmeta>\n"
            "<?xpacket end='w'?>\n")
            .arg(escaparXml(doc.titulo),
                 doc.autor.isEmpty()
                     ? QString()
                     : QStringLiteral("<dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq>"
                                      "</dc:creator>\n")
                           .arg(escaparXml(doc.autor)),
                 escaparXml(doc.assunto), escaparXml(doc.criador), escaparXml(doc.produtor));
    const QByteArray xmpUtf8 = xmp.toUtf8();
    const int metadados = novoObjeto();
    // The metadata stream is never compressed, whatever the settings.
    fluxo(metadados, std::string(xmpUtf8.constData(), size_t(xmpUtf8.size())),
          "/Type/Metadata/Subtype/XML", false);

    // Printing at the page's own size unless scaling is allowed; the other preferences only
    // when asked for.
    s = "<</Type/Catalog/Pages 2 0 R/Metadata ";
    inteiro(s, metadados);
    s += " 0 R/ViewerPreferences<<";
    const std::pair<const char *, bool> preferencias[] = {
        {"/HideToolbar true", doc.ocultarBarraDeFerramentas},
        {"/HideMenubar true", doc.ocultarBarraDeMenus},
        {"/HideWindowUI true", doc.ocultarInterface},
        {"/FitWindow true", doc.ajustarJanela},
        {"/CenterWindow true", doc.centralizarJanela}};
    for (const auto &[chave, ligada] : preferencias)
        if (ligada)
            s += chave;
    s += doc.escalaDeImpressao ? "/PrintScaling/AppDefault>>>>" : "/PrintScaling/None>>>>";
    objeto(1, s);

    // startxref must give the table's own offset, taken before it is written.
    const qint64 inicioDaTabela = escritos;
    s = "xref\n0 ";
    inteiro(s, qint64(posicoes.size()));
    s += "\n0000000000 65535 f \n";
    for (size_t i = 1; i < posicoes.size(); ++i) {
        // A reserved number with no object would leave the table broken, so the document fails
        // here instead.
        if (posicoes[i] < 0)
            throw ErroSistema(QStringLiteral("o PDF ficou incompleto"));
        // Ten digits, then the rest of the twenty bytes of an entry.
        char entrada[] = "0000000000 00000 n \n";
        for (long long v = posicoes[i], k = 9; v && k >= 0; v /= 10, --k)
            entrada[k] = char('0' + v % 10);
        s.append(entrada, 20);
    }
    // Both halves of /ID are the same random value, hashed from a fresh UUID.
    const QByteArray id =
        QCryptographicHash::hash(QUuid::createUuid().toRfc4122(), QCryptographicHash::Md5)
            .toHex()
            .toUpper();
    s += "trailer\n<</Size ";
    inteiro(s, qint64(posicoes.size()));
    s += "/Root 1 0 R/Info ";
    inteiro(s, informacoes);
    s += " 0 R/ID[<" + id.toStdString() + "><" + id.toStdString() + ">]>>\nstartxref\n";
    inteiro(s, inicioDaTabela);
    s += "\n%%EOF\n";
    escrever(s);
    esvaziar();
}

// The font states run parallel to the report's font list, and 0 marks every image as not written
// yet. The header goes out at once, so the constructor sends the first bytes.
EscritorPdf::EscritorPdf(Saida saida, const QList<FontePreparada> &fontes,
                         const QList<QImage> &imagens, const Documento &documento)
    : d(std::make_unique<Dados>()) {
    d->saida = std::move(saida);
    d->documento = documento;
    d->fontesDoRelatorio = fontes;
    d->imagens = imagens;
    d->fontes.resize(size_t(fontes.size()));
    for (qsizetype i = 0; i < fontes.size(); ++i)
        d->fontes[size_t(i)].preparada = fontes[i];
    d->objetosDasImagens.assign(size_t(imagens.size()), 0);
    Fontes::garantirCarregadas();
    d->escreverCabecalho();
}

// Defined here, where Dados is a complete type, as the unique_ptr needs.
EscritorPdf::~EscritorPdf() = default;

// Pages appear in the document in the order they are added, and must all come before concluir.
void EscritorPdf::acrescentar(const PaginaPreparada &pagina) {
    d->pagina(pagina);
}

void EscritorPdf::concluir(const std::function<void()> &seguir) {
    d->concluir(seguir);
}
