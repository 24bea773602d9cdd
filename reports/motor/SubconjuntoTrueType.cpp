/*
 * Builds an embeddable TrueType font that holds only the glyphs asked for, working directly on the
 * big-endian bytes of the tables the constructor fetches through its callback. The constructor
 * checks the tables it needs and leaves the object invalid when any is missing or too short.
 * numero() then hands out subset numbers in order of first use, with glyph 0 keeping number 0.
 * gerar() strips hinting, renumbers the parts of composite glyphs (pulling those parts into the
 * subset as it goes), rebuilds glyf, loca and hmtx and patches head, hhea and maxp, then writes
 * the table directory with its checksums. medidas() reports the glyph box only after gerar() has
 * recorded it.
 */
#include "SubconjuntoTrueType.h"

#include <algorithm>
#include <cctype>

namespace {

// Packs a four-letter table tag into the big-endian number the table directory stores, with the
// first letter in the top byte.
constexpr uint32_t etiqueta(const char (&t)[5]) {
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 |
           uint32_t(uint8_t(t[2])) << 8 | uint32_t(uint8_t(t[3]));
}

// Reads a big-endian 16-bit value. A read that would pass the end answers 0, so short or damaged
// tables give zeros instead of reading out of bounds; s16 and u32 are built on it and share this
// rule.
uint32_t u16(std::string_view d, size_t i) {
    return i + 2 <= d.size() ? uint32_t(uint8_t(d[i])) << 8 | uint8_t(d[i + 1]) : 0;
}
int s16(std::string_view d, size_t i) {
    return int16_t(uint16_t(u16(d, i)));
}
uint32_t u32(std::string_view d, size_t i) {
    return u16(d, i) << 16 | u16(d, i + 2);
}
// Overwrites bytes in place: unlike the readers, the caller must make sure the bytes at i exist.
void por16(std::string &d, size_t i, uint32_t v) {
    d[i] = char(v >> 8);
    d[i + 1] = char(v);
}
void por32(std::string &d, size_t i, uint32_t v) {
    por16(d, i, v >> 16);
    por16(d, i + 2, v & 0xffff);
}
// Appends big-endian values to the end of a table being built.
void mais16(std::string &d, uint32_t v) {
    d.push_back(char(v >> 8));
    d.push_back(char(v));
}
void mais32(std::string &d, uint32_t v) {
    mais16(d, v >> 16);
    mais16(d, v & 0xffff);
}

// The TrueType table checksum: the data read as big-endian 32-bit words and summed with unsigned
// wraparound, a short last word padded with zero bytes.
uint32_t somaDeVerificacao(std::string_view d) {
    uint32_t soma = 0;
    for (size_t i = 0; i < d.size(); i += 4) {
        uint32_t palavra = 0;
        for (size_t k = 0; k < 4; ++k)
            palavra = palavra << 8 | (i + k < d.size() ? uint8_t(d[i + k]) : 0);
        soma += palavra;
    }
    return soma;
}

// Flags of a part of a composite glyph.
constexpr uint32_t argumentosEmPalavras = 0x0001;
constexpr uint32_t temEscala = 0x0008;
constexpr uint32_t maisPartes = 0x0020;
constexpr uint32_t temEscalaXY = 0x0040;
constexpr uint32_t temMatriz = 0x0080;
constexpr uint32_t temInstrucoes = 0x0100;

// Calls `parte` with the place of each part's glyph number in a composite glyph; answers where
// its parts end.
template <typename F> size_t partes(std::string_view glifo, F &&parte) {
    // Only composite glyphs, whose contour count in the first two bytes is negative, have parts. A
    // simple glyph, or one without a full header, reports its whole size and calls nothing.
    if (glifo.size() < 10 || s16(glifo, 0) >= 0)
        return glifo.size();
    // Parts begin after the 10-byte header of contour count and box. Each part starts with its
    // flags and then its glyph number, so parte gets (i, i + 2).
    size_t i = 10;
    for (;;) {
        if (i + 4 > glifo.size())
            return glifo.size();
        const uint32_t flags = u16(glifo, i);
        parte(i, i + 2);
        // Skips the flags, the glyph number and the two arguments (bytes or words, by the first
        // flag), then the optional scale of 2, 4 or 8 bytes.
        i += 4 + ((flags & argumentosEmPalavras) ? 4 : 2);
        if (flags & temEscala)
            i += 2;
        else if (flags & temEscalaXY)
            i += 4;
        else if (flags & temMatriz)
            i += 8;
        // The last part clears the more-parts flag. The end is clamped so that a truncated glyph
        // never reports an end beyond its data.
        if (!(flags & maisPartes))
            return std::min(i, glifo.size());
    }
}

// A glyph without its hinting instructions, as the readers draw it unhinted: a reader that
// would run them draws the same outline as every other device.
std::string semInstrucoes(std::string glifo) {
    // A glyph shorter than its header, an empty one included, passes through unchanged.
    if (glifo.size() < 10)
        return glifo;
    const int contornos = s16(glifo, 0);
    if (contornos >= 0) {
        // In a simple glyph the instruction length follows the list of contour end points: with 2
        // contours it sits at 10 + 4 = 14, and the instructions start at 16.
        const size_t tamanho = 10 + size_t(contornos) * 2;
        const size_t instrucoes = u16(glifo, tamanho);
        // A length that reaches past the glyph leaves the glyph as it is rather than cutting it.
        if (tamanho + 2 + instrucoes > glifo.size())
            return glifo;
        glifo.erase(tamanho + 2, instrucoes);
        por16(glifo, tamanho, 0);
        return glifo;
    }
    // In a composite glyph the instructions follow the last part, so each part's instructions flag
    // is cleared and the glyph is cut where its parts end.
    const size_t fim = partes(glifo, [&](size_t flags, size_t) {
        por16(glifo, flags, u16(glifo, flags) & ~temInstrucoes);
    });
    glifo.resize(fim);
    return glifo;
}

} // namespace

SubconjuntoTrueType::SubconjuntoTrueType(const LerTabela &ler) {
    m_head = ler(etiqueta("head"));
    m_hhea = ler(etiqueta("hhea"));
    m_maxp = ler(etiqueta("maxp"));
    m_hmtx = ler(etiqueta("hmtx"));
    m_loca = ler(etiqueta("loca"));
    m_glyf = ler(etiqueta("glyf"));
    // Without these tables no glyph can be located or measured. When any is absent or shorter than
    // the fields read from it, the object stays invalid and the optional tables are never fetched.
    if (m_head.size() < 54 || m_hhea.size() < 36 || m_maxp.size() < 6 || m_loca.empty() ||
        m_glyf.empty())
        return;
    m_os2 = ler(etiqueta("OS/2"));
    m_post = ler(etiqueta("post"));
    m_name = ler(etiqueta("name"));
    // Units per em (head offset 18) are kept at 16 or more, so a damaged head never leads to a
    // division by zero.
    m_unidadesPorEm = std::max<uint32_t>(16, u16(m_head, 18));
    // head offset 50 is the loca format: 1 means 32-bit offsets, and any other value is read as
    // the short form.
    m_locaLonga = s16(m_head, 50) == 1;
    m_glifos = u16(m_maxp, 4);
    // The count of long metrics from hhea is capped by the number of four-byte entries hmtx really
    // holds, so later reads by glyph stay inside hmtx.
    m_metricas = std::min<uint32_t>(u16(m_hhea, 34), uint32_t(m_hmtx.size() / 4));
    // loca holds one offset per glyph plus a closing one, 4 or 2 bytes each: 101 entries for 100
    // glyphs.
    const size_t locaNecessaria = size_t(m_glifos + 1) * (m_locaLonga ? 4 : 2);
    if (m_glifos == 0 || m_metricas == 0 || m_loca.size() < locaNecessaria)
        return;
    // No glyph has a subset number yet. Slot 0 of the subset is glyph 0, the missing-glyph box,
    // which is also what numero() answers for any glyph it cannot take.
    m_novos.assign(m_glifos, 0);
    m_originais.push_back(0);
    lerNome();
    m_valido = true;
}

void SubconjuntoTrueType::lerNome() {
    // Name 6 (PostScript name): in Unicode (platform 0 or 3) or in Mac Roman (platform 1).
    const std::string_view n = m_name;
    const uint32_t quantos = u16(n, 2), inicio = u16(n, 4);
    // Stops at the first name record that yields any character.
    for (uint32_t k = 0; k < quantos && m_nome.empty(); ++k) {
        // Name records are 12 bytes long and start at offset 6: platform at 0, name id at 6,
        // length at 8 and offset at 10, counted from the start of the string storage read at
        // offset 4.
        const size_t r = 6 + size_t(k) * 12;
        if (r + 12 > n.size() || u16(n, r + 6) != 6)
            continue;
        const uint32_t plataforma = u16(n, r);
        const size_t tamanho = u16(n, r + 8), onde = size_t(inicio) + u16(n, r + 10);
        if (onde + tamanho > n.size())
            continue;
        const bool largo = plataforma == 0 || plataforma == 3;
        // Two-byte Unicode names keep only the second byte of each unit, while the other platforms
        // keep every byte; of those, only letters, digits and hyphens survive.
        for (size_t i = largo ? 1 : 0; i < tamanho; i += largo ? 2 : 1) {
            const char c = n[onde + i];
            if (std::isalnum(uint8_t(c)) || c == '-')
                m_nome.push_back(c);
        }
    }
    if (m_nome.empty())
        m_nome = "Fonte";
}

uint16_t SubconjuntoTrueType::acrescentar(uint32_t glifo) {
    // Glyph 0 already holds number 0, and numbers stop at 0xffff so that they fit in 16 bits. A
    // rejected glyph answers 0 and is drawn as the missing-glyph box.
    if (!m_valido || glifo >= m_glifos || glifo == 0 || m_originais.size() >= 0xffff)
        return 0;
    m_novos[glifo] = uint16_t(m_originais.size());
    m_originais.push_back(glifo);
    return m_novos[glifo];
}

std::string_view SubconjuntoTrueType::dadosDoGlifo(uint32_t glifo) const {
    if (glifo >= m_glifos)
        return {};
    // The short loca form stores half the offset, hence the doubling: a stored 100 means byte 200
    // of glyf.
    const size_t inicio =
        m_locaLonga ? u32(m_loca, size_t(glifo) * 4) : size_t(u16(m_loca, size_t(glifo) * 2)) * 2;
    const size_t fim = m_locaLonga ? u32(m_loca, size_t(glifo + 1) * 4)
                                   : size_t(u16(m_loca, size_t(glifo + 1) * 2)) * 2;
    // An empty glyph (start equal to end, as for a space) or a range past the end of glyf yields
    // no data.
    if (fim <= inicio || fim > m_glyf.size())
        return {};
    return std::string_view(m_glyf).substr(inicio, fim - inicio);
}

double SubconjuntoTrueType::avanco(uint32_t glifo) const {
    if (!m_valido)
        return 0;
    // Glyphs past the long metrics share the last advance. Font units are scaled to thousandths of
    // the em: with 2048 units per em, an advance of 1139 becomes about 556.2.
    const uint32_t i = std::min(glifo, m_metricas - 1);
    return u16(m_hmtx, size_t(i) * 4) * 1000.0 / m_unidadesPorEm;
}

SubconjuntoTrueType::Medidas SubconjuntoTrueType::medidas() const {
    Medidas m;
    if (!m_valido)
        return m;
    const double escala = 1000.0 / m_unidadesPorEm;
    m.xMin = m_caixa[0] * escala;
    m.yMin = m_caixa[1] * escala;
    m.xMax = m_caixa[2] * escala;
    m.yMax = m_caixa[3] * escala;
    m.ascendente = s16(m_hhea, 4) * escala;
    m.descendente = s16(m_hhea, 6) * escala;
    // The height of capitals from OS/2 version 2 on, else the ascent.
    m.alturaMaiusculas =
        m_os2.size() >= 90 && u16(m_os2, 0) >= 2 ? s16(m_os2, 88) * escala : m.ascendente;
    if (m_post.size() >= 16) {
        // The italic angle is a signed 16.16 fixed value: 0xFFF40000 reads as -786432, which is
        // -12 degrees.
        m.anguloItalico = int32_t(u32(m_post, 4)) / 65536.0;
        m.larguraFixa = u32(m_post, 12) != 0;
    }
    return m;
}

std::string SubconjuntoTrueType::gerar() {
    if (!m_valido)
        return {};
    // The glyphs, each with its parts renumbered; parts not yet in the subset join it at the
    // end, and are written in their turn.
    std::string glyf, loca;
    // The box of the glyphs kept, from the origin: readers size their glyph pictures by it, and
    // Qt's own writer states it so.
    int caixa[4] = {0, 0, 0, 0};
    // The size is read again on every turn because numero() on a composite's parts can append
    // glyphs; those are then written after the rest.
    for (size_t k = 0; k < m_originais.size(); ++k) {
        std::string glifo = semInstrucoes(std::string(dadosDoGlifo(m_originais[k])));
        // Parts are renumbered after the instructions are stripped, in the copy that is written.
        partes(glifo, [&](size_t, size_t onde) {
            const uint32_t parte = u16(glifo, onde);
            por16(glifo, onde, numero(parte));
        });
        // Each glyph that has a header widens the running box, which starts at the origin and so
        // always contains 0,0.
        if (glifo.size() >= 10) {
            caixa[0] = std::min(caixa[0], s16(glifo, 2));
            caixa[1] = std::min(caixa[1], s16(glifo, 4));
            caixa[2] = std::max(caixa[2], s16(glifo, 6));
            caixa[3] = std::max(caixa[3], s16(glifo, 8));
        }
        // loca gets each glyph's start as a 32-bit offset. The glyph data is padded to four bytes,
        // so every offset is a multiple of 4.
        mais32(loca, uint32_t(glyf.size()));
        glyf += glifo;
        glyf.resize((glyf.size() + 3) & ~size_t(3), '\0');
    }
    mais32(loca, uint32_t(glyf.size()));
    const uint32_t n = uint32_t(m_originais.size());

    std::string hmtx;
    // Every kept glyph gets a full metric entry, so the new hmtx has n long entries and no list of
    // bearings after them, which matches the count of n set in hhea below.
    for (const uint32_t g : m_originais) {
        const uint32_t i = std::min(g, m_metricas - 1);
        mais16(hmtx, u16(m_hmtx, size_t(i) * 4));
        // The left side bearing: in the long entries, or in the list that follows them.
        mais16(hmtx, g < m_metricas
                         ? u16(m_hmtx, size_t(g) * 4 + 2)
                         : u16(m_hmtx, size_t(m_metricas) * 4 + size_t(g - m_metricas) * 2));
    }
    std::string head = m_head, hhea = m_hhea, maxp = m_maxp;
    por32(head, 8, 0);  // checksum adjustment, set below
    por16(head, 50, 1); // long offsets in loca
    // head offsets 36 to 42 hold xMin, yMin, xMax and yMax; they are replaced by the subset's box.
    for (int i = 0; i < 4; ++i)
        por16(head, 36 + size_t(i) * 2, uint16_t(int16_t(caixa[i])));
    // Kept for medidas(), whose box is therefore only meaningful after this call.
    std::copy(std::begin(caixa), std::end(caixa), m_caixa.begin());
    por16(hhea, 34, n);
    por16(maxp, 4, n);

    struct Tabela {
        uint32_t etiqueta;
        const std::string *dados;
    };
    std::vector<Tabela> tabelas = {{etiqueta("glyf"), &glyf}, {etiqueta("head"), &head},
                                   {etiqueta("hhea"), &hhea}, {etiqueta("hmtx"), &hmtx},
                                   {etiqueta("loca"), &loca}, {etiqueta("maxp"), &maxp}};
    // OS/2 is copied unchanged when it is long enough; post and name are never embedded.
    if (m_os2.size() >= 78)
        tabelas.push_back({etiqueta("OS/2"), &m_os2});
    // The directory lists tables in ascending tag order. OS/2, which starts with an upper-case
    // letter, sorts before the lower-case tags.
    std::sort(tabelas.begin(), tabelas.end(),
              [](const Tabela &a, const Tabela &b) { return a.etiqueta < b.etiqueta; });

    const uint32_t quantas = uint32_t(tabelas.size());
    // These are the searchRange, entrySelector and rangeShift of the directory header. With 7
    // tables, potencia 4 and expoente 2 give 64, 2 and 112 - 64 = 48.
    uint32_t potencia = 1, expoente = 0;
    while (potencia * 2 <= quantas) {
        potencia *= 2;
        ++expoente;
    }
    std::string fonte;
    mais32(fonte, 0x00010000);
    mais16(fonte, quantas);
    mais16(fonte, potencia * 16);
    mais16(fonte, expoente);
    mais16(fonte, quantas * 16 - potencia * 16);
    // Table data starts after the 12-byte header and one 16-byte record per table, and each offset
    // advances by the padded size of the table before it.
    size_t onde = 12 + size_t(quantas) * 16;
    size_t inicioDoHead = 0;
    for (const Tabela &t : tabelas) {
        mais32(fonte, t.etiqueta);
        mais32(fonte, somaDeVerificacao(*t.dados));
        mais32(fonte, uint32_t(onde));
        mais32(fonte, uint32_t(t.dados->size()));
        if (t.etiqueta == etiqueta("head"))
            inicioDoHead = onde;
        onde += (t.dados->size() + 3) & ~size_t(3);
    }
    for (const Tabela &t : tabelas) {
        fonte += *t.dados;
        fonte.resize((fonte.size() + 3) & ~size_t(3), '\0');
    }
    // The checksum of the whole font, taken while head's adjustment is still 0, sets that
    // adjustment so that the finished file sums to the standard constant.
    por32(fonte, inicioDoHead + 8, 0xB1B0AFBA - somaDeVerificacao(fonte));
    return fonte;
}
