#include "Exportadores.h"

#include "ArquivoTemporario.h"
#include "ErroDeArquivo.h"
#include "ErroSistema.h"
#include "EscritorPdf.h"
#include "SaidaArquivo.h"

#include <QDir>
#include <QUuid>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdio>

#include <unistd.h>

namespace Exportadores {

namespace {

// qpdf writes the final file here, into the file that replaces the target only when complete.
// Its many small pieces are gathered into large writes. Nothing is ever thrown back into qpdf,
// whose pipelines may be finished from a destructor: a failure is kept, the rest discarded,
// and the failure thrown once qpdf has returned.
class SaidaPdf : public Pipeline {
public:
    explicit SaidaPdf(SaidaArquivo &arquivo) : Pipeline("saida", nullptr), m_arquivo(arquivo) {
        m_bloco.reserve(tamanhoBloco);
    }
    void write(unsigned char const *dados, size_t tamanho) override {
        if (m_falha)
            return;
        m_bloco.append(reinterpret_cast<const char *>(dados), qsizetype(tamanho));
        if (m_bloco.size() >= tamanhoBloco)
            esvaziar();
    }
    void finish() override { esvaziar(); }
    // Throws what writing met.
    void conferir() const {
        if (m_falha)
            std::rethrow_exception(m_falha);
    }

private:
    static constexpr qsizetype tamanhoBloco = 1 << 20;
    void esvaziar() noexcept {
        if (m_falha)
            return;
        try {
            m_arquivo.escrever(m_bloco);
        } catch (...) {
            m_falha = std::current_exception();
        }
        m_bloco.resize(0);
    }
    SaidaArquivo &m_arquivo;
    QByteArray m_bloco;
    std::exception_ptr m_falha;
};

std::string utf8(const QString &texto) {
    return texto.toStdString();
}

// AES-256 when a password is given or a permission withheld. Without an owner
// password a random one keeps the permissions from being lifted by anyone.
void protegerSePedido(QPDFWriter &escritor, const ConfigExportacaoPdf &config) {
    const bool restrito = !config.permitirImprimir || !config.permitirModificar ||
                          !config.permitirCopiar || !config.permitirAnotar;
    if (config.senhaUsuario.isEmpty() && config.senhaDono.isEmpty() && !restrito)
        return;
    const std::string usuario = utf8(config.senhaUsuario);
    const std::string dono = config.senhaDono.isEmpty()
                                 ? QUuid::createUuid().toString(QUuid::Id128).toStdString()
                                 : utf8(config.senhaDono);
    escritor.setR6EncryptionParameters(
        usuario.c_str(), dono.c_str(), true, config.permitirCopiar, config.permitirModificar,
        config.permitirAnotar, config.permitirAnotar, config.permitirModificar,
        config.permitirImprimir ? qpdf_r3p_full : qpdf_r3p_none, true);
}

EscritorPdf::Documento documento(const QString &titulo, const ConfigExportacaoPdf &config) {
    EscritorPdf::Documento d;
    d.titulo = titulo;
    d.autor = config.autor;
    d.assunto = config.assunto;
    d.criador = config.criador;
    d.produtor = programa();
    d.compactado = config.compactado;
    d.ocultarBarraDeFerramentas = config.ocultarBarraDeFerramentas;
    d.ocultarBarraDeMenus = config.ocultarBarraDeMenus;
    d.ocultarInterface = config.ocultarInterface;
    d.ajustarJanela = config.ajustarJanela;
    d.centralizarJanela = config.centralizarJanela;
    d.escalaDeImpressao = config.escalaDeImpressao;
    return d;
}

bool protegido(const ConfigExportacaoPdf &config) {
    return !config.senhaUsuario.isEmpty() || !config.senhaDono.isEmpty() ||
           !config.permitirImprimir || !config.permitirModificar || !config.permitirCopiar ||
           !config.permitirAnotar;
}

// Pages de..ate-1 through the writer, the progress told after each; then the fonts and the
// rest, the progress standing at the end (a cancel is still heard there).
void escreverPaginas(EscritorPdf &escritor, const RelatorioPreparado &relatorio, int de, int ate,
                     const Progresso &progresso) {
    const int total = ate - de;
    for (int i = de; i < ate; ++i) {
        escritor.acrescentar(relatorio.paginas[i]);
        informar(progresso, i - de + 1, total);
    }
    escritor.concluir([&] { informar(progresso, total, total); });
}

// Reads a file of the temporary folder from its start, as qpdf wants a file.
FILE *abrirParaLer(int descritor) {
    const int copia = dup(descritor);
    FILE *arquivo = copia >= 0 ? fdopen(copia, "rb") : nullptr;
    if (!arquivo) {
        if (copia >= 0)
            close(copia);
        throw ErroSistema(QStringLiteral("o PDF de trabalho não pôde ser lido"));
    }
    rewind(arquivo);
    return arquivo;
}

// A protected document: written plainly into the temporary folder, then by qpdf into the file
// with its passwords and permissions.
void protegerNoArquivo(ArquivoTemporario &plano, SaidaArquivo &saida, const QString &arquivo,
                       const ConfigExportacaoPdf &config, const std::function<void()> &seguir) {
    SaidaPdf destino(saida);
    try {
        QPDF documento;
        documento.processFile("pdf", abrirParaLer(plano.descritor()), true);
        QPDFWriter escritor(documento);
        escritor.setOutputPipeline(&destino);
        // The streams are copied as they are, compressed or not as they were written.
        escritor.setCompressStreams(config.compactado);
        escritor.setDecodeLevel(qpdf_dl_none);
        escritor.setObjectStreamMode(qpdf_o_disable);
        escritor.registerProgressReporter(
            std::make_shared<QPDFWriter::FunctionProgressReporter>([&](int) { seguir(); }));
        protegerSePedido(escritor, config);
        escritor.write();
    } catch (const Cancelada &) {
        throw;
    } catch (const ErroSistema &) {
        throw;
    } catch (const std::exception &e) {
        // A failure of the output is the one to tell; qpdf's own comes after it.
        destino.conferir();
        throw ErroSistema(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                .arg(QDir::toNativeSeparators(arquivo), QString::fromStdString(e.what())));
    }
    destino.conferir();
}

void gravarPdf(const RelatorioPreparado &relatorio, const QString &arquivo,
               const ConfigExportacaoPdf &config, const Progresso &progresso) {
    const QString titulo = relatorio.titulo.isEmpty() ? relatorio.nome : relatorio.titulo;
    const int total = int(relatorio.paginas.size());
    const auto seguir = [&] { informar(progresso, total, total); };
    // The file chosen is checked first, so a folder that refuses it says so at once.
    SaidaArquivo saida(arquivo);
    if (!protegido(config)) {
        // Straight into the file that replaces the target once whole.
        EscritorPdf escritor([&](const char *dados, qsizetype n) { saida.escrever(dados, n); },
                             relatorio.fontes, relatorio.imagens, documento(titulo, config));
        escreverPaginas(escritor, relatorio, 0, total, progresso);
        saida.concluir();
        return;
    }
    ArquivoTemporario plano;
    try {
        EscritorPdf escritor([&](const char *dados, qsizetype n) { plano.escrever(dados, n); },
                             relatorio.fontes, relatorio.imagens, documento(titulo, config));
        escreverPaginas(escritor, relatorio, 0, total, progresso);
        plano.sincronizar();
    } catch (const ErroSistema &e) {
        throw ErroDeArquivo::naoGravado(arquivo, e);
    }
    protegerNoArquivo(plano, saida, arquivo, config, seguir);
    seguir();
    saida.concluir();
}
} // namespace

QString programa() {
    return QStringLiteral("Talvano ") + QStringLiteral(TALVANO_VERSAO);
}

ConfigExportacaoPdf completar(ConfigExportacaoPdf config, const RelatorioPreparado &relatorio) {
    if (config.criador.isEmpty())
        config.criador = programa();
    if (config.assunto.isEmpty())
        config.assunto = relatorio.titulo.isEmpty() ? relatorio.nome : relatorio.titulo;
    return config;
}

ConfigExportacaoRtf completar(ConfigExportacaoRtf config) {
    if (config.criador.isEmpty())
        config.criador = programa();
    return config;
}

void pdf(const RelatorioPreparado &relatorio, const QString &arquivo,
         const ConfigExportacaoPdf &dadas, const Progresso &progresso) {
    const ConfigExportacaoPdf config = completar(dadas, relatorio);
    struct DevolverMemoria {
        // qpdf's many small objects of a long protected report leave the heap large once
        // freed; it goes back to the system instead of staying with
        // the program for the rest of its run.
        ~DevolverMemoria() {
#ifdef __GLIBC__
            malloc_trim(0);
#endif
        }
    } devolver;
    gravarPdf(relatorio, arquivo, config, progresso);
}

void pdfDasPaginas(const RelatorioPreparado &relatorio, int de, int ate, const Escrita &saida,
                   const Progresso &progresso) {
    EscritorPdf::Documento documento;
    documento.titulo = relatorio.titulo.isEmpty() ? relatorio.nome : relatorio.titulo;
    documento.criador = documento.produtor = programa();
    EscritorPdf escritor(saida, relatorio.fontes, relatorio.imagens, documento);
    escreverPaginas(escritor, relatorio, de, ate, progresso);
}

} // namespace Exportadores
