#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A TrueType face cut down to the glyphs a document uses, for embedding in a PDF: the glyphs
// get new numbers in the order they are first asked for (0 stays the missing-glyph box), the
// parts of composite glyphs come along, and the face keeps only the tables a PDF reader draws
// with. Works on the face's tables as the font file holds them, with no font library.
class SubconjuntoTrueType {
public:
    // The bytes of a table of the face by its tag ('glyf'), empty when the face has none.
    using LerTabela = std::function<std::string(uint32_t etiqueta)>;
    explicit SubconjuntoTrueType(const LerTabela &lerTabela);

    // False for a face without TrueType outlines (the tables it needs missing or damaged):
    // nothing is then kept of it.
    bool valido() const { return m_valido; }

    // The glyph's number in the subset, given on its first use.
    uint16_t numero(uint32_t glifo) {
        if (glifo < m_novos.size() && m_novos[glifo] != 0)
            return m_novos[glifo];
        return acrescentar(glifo);
    }
    // The glyphs used so far, by their numbers in the subset.
    const std::vector<uint32_t> &originais() const { return m_originais; }
    // A glyph's advance in thousandths of the em.
    double avanco(uint32_t glifo) const;

    // What a PDF's font descriptor tells of the face, in thousandths of the em; the box is
    // that of the glyphs in the subset once it is made.
    struct Medidas {
        double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        double ascendente = 0, descendente = 0, alturaMaiusculas = 0;
        double anguloItalico = 0;
        bool larguraFixa = false;
    };
    Medidas medidas() const;
    // The PostScript name the face gives itself, letters and digits only.
    const std::string &nomePostScript() const { return m_nome; }

    // The face holding the glyphs used so far (and their parts), numbered as numero() gave.
    std::string gerar();

private:
    uint16_t acrescentar(uint32_t glifo);
    std::string_view dadosDoGlifo(uint32_t glifo) const;
    void lerNome();

    bool m_valido = false;
    std::string m_head, m_hhea, m_maxp, m_hmtx, m_loca, m_glyf, m_os2, m_post, m_name;
    uint32_t m_glifos = 0;
    uint32_t m_metricas = 0; // entries of hmtx with an advance of their own
    bool m_locaLonga = false;
    double m_unidadesPorEm = 1000;
    std::string m_nome;
    std::array<int, 4> m_caixa{};  // of the glyphs kept: left, bottom, right, top
    std::vector<uint16_t> m_novos; // by the face's number: 0 while unused
    std::vector<uint32_t> m_originais;
};
