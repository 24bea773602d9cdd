#pragma once
#include "PaginaPreparada.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// Writes prepared pages into a PDF of our own making, one page at a time and straight to its
// output: each page's content stream is written as the page comes, the fonts (TrueType faces
// cut down to the glyphs used, with the map back to the text so that it can be selected and
// searched) and the page tree at the end. Memory stays that of one page, whatever the length
// of the report. The page reads as the renderer draws it on any other device: the same
// glyphs at the same places, the same lines, rectangles and pictures.
class EscritorPdf {
public:
    // Where the bytes go, in order; may throw, and the writer is then given up.
    using Saida = std::function<void(const char *dados, qsizetype tamanho)>;

    struct Documento {
        QString titulo;
        QString autor; // none when empty
        QString assunto;
        QString criador;
        QString produtor;
        bool compactado = true;
        // How the viewer opens the document.
        bool ocultarBarraDeFerramentas = false;
        bool ocultarBarraDeMenus = false;
        bool ocultarInterface = false;
        bool ajustarJanela = false;
        bool centralizarJanela = false;
        bool escalaDeImpressao = false;
    };

    EscritorPdf(Saida saida, const QList<FontePreparada> &fontes, const QList<QImage> &imagens,
                const Documento &documento);
    ~EscritorPdf();
    EscritorPdf(const EscritorPdf &) = delete;
    EscritorPdf &operator=(const EscritorPdf &) = delete;

    void acrescentar(const PaginaPreparada &pagina);
    // The fonts, the page tree, the document information and the table of objects. `seguir`
    // is called between these steps (the fonts take a while), and may throw to give up.
    void concluir(const std::function<void()> &seguir = {});

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};
