/*
 * Turns a report layout and its rows into a document of positioned strokes on pages.
 * Compositor::Cuerpo walks the rows once and emits blocks in print order: the report header, group
 * footers and headers wherever a grouped field changes, each detail band, and finally the report
 * footer. ComponerBanda turns one band into a block, growing wrapped texts and pushing down the
 * items below them, and it expands sub-reports by querying their rows and composing them with a
 * nested Compositor. Paginas then places the blocks on fixed pages with headers, footers and
 * breaks, or on a roll whose page grows with its content. Page-number markers are filled in only
 * after every page exists.
 */
#include "platform/informes/composicion.h"

#include "platform/error.h"
#include "platform/informes/seleccion.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace informes {
namespace {

// Text is measured at 1200 dots per inch. kMmPorPx converts those device pixels into layout units,
// which every conversion here treats as millimetres (25.4 / 1200, about 0.0212 per pixel).
constexpr double kDpiMedida = 1200.0;
constexpr double kMmPorPx = 25.4 / kDpiMedida;
// The tallest page a PDF can describe is 200 inches; a roll's page stays below it.
constexpr double kAltoMaximoRollo = 5000.0;

// The device text is measured on: a fixed resolution, the same for every output.
QPaintDevice* DispositivoMedida() {
    // The image is built once on first use. Only its dots-per-metre matter to font metrics; the
    // 4x4 size is irrelevant.
    static QImage img = [] {
        QImage i(4, 4, QImage::Format_ARGB32);
        // 1200 / 0.0254 rounds to 47244 dots per metre.
        int dpm = int(std::lround(kDpiMedida / 0.0254));
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return &img;
}

// Only built-in numeric types count. A string holding digits is not a number here; ANumero handles
// those.
bool EsNumero(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong: return true;
        default: return false;
    }
}

// A format counts as numeric when it holds a digit placeholder, 0 or #. "dd/MM/yyyy" does not.
bool FormatoNumerico(const QString& f) { return f.contains('0') || f.contains('#'); }

// Reads a number from a value: numbers as they are, texts when they hold one. A text
// is read in the printed form first (`decimal` as its separator, no grouping: the
// amounts of the print tables, "4500,00"), else in the invariant form ("147680.5").
bool ANumero(const QVariant& v, double* n, QChar decimal = QLatin1Char('.')) {
    if (v.isNull() || !v.isValid()) return false;
    if (EsNumero(v)) { *n = v.toDouble(); return true; }
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        bool ok = false;
        if (decimal != QLatin1Char('.') && !decimal.isNull() && !t.contains(QLatin1Char('.')) && t.count(decimal) == 1) {
            QString invariante = t;
            const double d = invariante.replace(decimal, QLatin1Char('.')).toDouble(&ok);
            if (ok) { *n = d; return true; }
        }
        const double d = t.toDouble(&ok);
        if (ok) { *n = d; return true; }
    }
    return false;
}

// Example: "$ #,##0.00" with -1234.5, ',' and '.' gives the pattern "#,##0.00", prefix "$ ", 2
// decimals and grouping on. The digits are "1234.50", the integer part becomes "1.234", and the
// result is "-$ 1.234,50". The sign goes before the prefix.
QString NumeroConFormato(double n, const QString& formato, QChar dec, QChar mil) {
    // The numeric part: the run of 0 # , . characters; what stands around it is kept.
    static const QRegularExpression re(QStringLiteral("[0#][0#,.]*"));
    auto m = re.match(formato);
    // Without a 0/# run, the whole format text is dropped and the number prints rounded to an
    // integer.
    QString patron = m.hasMatch() ? m.captured(0) : QStringLiteral("0");
    QString prefijo = m.hasMatch() ? formato.left(m.capturedStart()) : QString();
    QString sufijo = m.hasMatch() ? formato.mid(m.capturedEnd()) : QString();
    int punto = patron.indexOf('.');
    int decimales = punto < 0 ? 0 : int(patron.size()) - punto - 1;
    bool agrupar = patron.left(punto < 0 ? patron.size() : punto).contains(',');
    QString t = QString::number(std::fabs(n), 'f', decimales);
    // The sign is decided after rounding, so -0.001 with "0.00" prints "0.00", not "-0.00".
    bool negativo = n < 0 && t.contains(QRegularExpression(QStringLiteral("[1-9]")));
    QString entero = t.section('.', 0, 0);
    QString fraccion = decimales > 0 ? t.section('.', 1, 1) : QString();
    if (agrupar && !mil.isNull()) {
        // Separators are inserted from the right every three digits, and i > 0 prevents a leading
        // one: "1234567" gets inserts at 4 and then 1, giving "1.234.567".
        for (int i = int(entero.size()) - 3; i > 0; i -= 3) entero.insert(i, mil);
    }
    QString r = entero;
    if (decimales > 0) r += dec + fraccion;
    return (negativo ? QStringLiteral("-") : QString()) + prefijo + r + sufijo;
}

// Tries ISO first, then two space-separated forms. A bare date is accepted only when the text is
// exactly 10 characters. Any other type yields an invalid date, and FormatearValor then prints the
// raw text.
QDateTime AFecha(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString().trimmed();
        QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
        if (!dt.isValid()) dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        if (!dt.isValid()) dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid()) {
            QDate d = QDate::fromString(s.left(10), Qt::ISODate);
            if (d.isValid() && s.size() == 10) dt = QDateTime(d, QTime(0, 0));
        }
        return dt;
    }
    return QDateTime();
}

// The separators a layout prints numbers with: its own when it fixes them, else the
// program's regional form.
QChar SeparadorDecimal(const Disenio& d) {
    // An unfixed layout follows the default QLocale that FijarLocalePrograma sets at start. An
    // empty decimal point falls back to '.'; an empty group separator gives a null QChar, which
    // NumeroConFormato treats as no grouping.
    if (d.separadoresFijos) return d.separadorDecimal;
    const QString p = QLocale().decimalPoint();
    return p.isEmpty() ? QLatin1Char('.') : p.at(0);
}
QChar SeparadorMiles(const Disenio& d) {
    if (d.separadoresFijos) return d.separadorMiles;
    const QString g = QLocale().groupSeparator();
    return g.isEmpty() ? QChar() : g.at(0);
}

// The half-open range [desde, hasta) is what Agregado sums or counts. fila is the row that plain
// fields read.
struct Contexto {
    const Tabla* datos = nullptr;
    int fila = -1;          // current row, -1 none
    int desde = 0, hasta = 0;  // rows the sums of this band add up
};

struct Bloque {
    double alto = 0;
    std::vector<Trazo> trazos;  // x from the printable area's left, y from the block's top
    // Poner uses this row to track a page's first and last detail rows, which feed the page
    // footer's sums and the next page's header.
    int fila = -1;              // detail row it prints (page sums)
    // Set from the band's "new page after". Paginas then breaks before the next block unless that
    // block is part of the report footer.
    bool saltoDespues = false;
    bool pieInforme = false;    // part of the report footer: no page break before it
};

class Compositor {
public:
    // Only references are kept, so the Entrada, layout and rows must outlive the Compositor. The
    // separators are fixed for the whole run.
    Compositor(const Entrada& e, const Disenio& d, const Tabla& t)
        : e_(e), d_(d), t_(t), decimal_(SeparadorDecimal(d)), miles_(SeparadorMiles(d)) {}

    // The whole report as pages.
    Documento Paginas() {
        doc_.titulo = d_.titulo;
        doc_.ancho = d_.pagina.ancho;
        doc_.alto = d_.pagina.alto;
        std::vector<Bloque> bloques = Cuerpo();
        const Pagina& p = d_.pagina;
        if (p.rollo()) {
            // One page as tall as the content; past what a PDF page can measure, the
            // roll goes on in a further page.
            auto Cerrar = [&] {
                // Height is content plus bottom margin, but never less than both margins plus 1,
                // so an empty roll still has a height. doc_.alto tracks the tallest page.
                doc_.paginas.back().alto = std::max(y_ + p.margenInferior, p.margenSuperior + p.margenInferior + 1.0);
                doc_.alto = std::max(doc_.alto, doc_.paginas.back().alto);
            };
            // Reset so the document's height becomes the tallest roll page rather than the
            // layout's page height.
            doc_.alto = 0;
            doc_.paginas.emplace_back();
            y_ = p.margenSuperior;
            // With no rows the header gets row -1, so its fields print empty.
            int primera = t_.filas.empty() ? -1 : 0;
            Poner(ComponerBanda(d_.encabezadoPagina, Ctx(primera, 0, int(t_.filas.size()))), false);
            for (Bloque& b : bloques) {
                // A new page is opened only when the current one already has content. A single
                // block taller than the limit is therefore placed anyway instead of opening empty
                // pages forever.
                if (y_ + b.alto + p.margenInferior > kAltoMaximoRollo && conContenido_) {
                    Cerrar();
                    doc_.paginas.emplace_back();
                    y_ = p.margenSuperior;
                    conContenido_ = false;
                }
                Poner(std::move(b), true);
            }
            Poner(ComponerBanda(d_.piePagina, Ctx(UltimaFila(), 0, int(t_.filas.size()))), false);
            Cerrar();
            if (doc_.paginas.size() == 1) doc_.paginas.back().alto = 0;  // the document's own height
        } else {
            // Content must end above the footer's reserved band. Example: page 297, bottom margin
            // 10 and footer 15 give 272; a block of 10 at y 265 reaches 275 and moves to a new
            // page.
            const double tope = p.alto - p.margenInferior - d_.piePagina.alto;
            AbrirPagina(bloques.empty() ? -1 : bloques.front().fila);
            bool saltoPendiente = false;
            for (Bloque& b : bloques) {
                // The 1e-6 tolerance keeps a block that fits exactly from breaking on rounding.
                if ((saltoPendiente && !b.pieInforme) || (y_ + b.alto > tope + 1e-6 && conContenido_)) {
                    CerrarPagina();
                    // Detail blocks head the page with their own row. Group footers and sub-report
                    // blocks (row -1) use the last detail row placed.
                    AbrirPagina(b.fila >= 0 ? b.fila : ultimaFilaColocada_);
                }
                // Taken from the block just placed, so the break happens before the next one.
                saltoPendiente = b.saltoDespues;
                Poner(std::move(b), true);
            }
            CerrarPagina();
        }
        // Runs last because the page total is known only after every block is placed.
        NumerarPaginas();
        return doc_;
    }

    // The report's bands in order, as blocks (also used for sub-reports).
    std::vector<Bloque> Cuerpo() {
        std::vector<Bloque> v;
        const int n = int(t_.filas.size());
        // The report header sees the first row and sums over all rows.
        Agregar(v, ComponerBanda(d_.encabezadoInforme, Ctx(n ? 0 : -1, 0, n)));
        const int ng = int(d_.grupos.size());
        std::vector<int> colGrupo(ng);
        // A group whose field is not among the columns gets -1. Distinto then never reports a
        // change, so that group's header prints once at the start and its footer once at the end.
        for (int g = 0; g < ng; ++g) colGrupo[g] = t_.Columna(d_.grupos[g].campo);
        std::vector<int> inicio(ng, 0);
        auto Distinto = [&](int g, int a, int b) {
            int c = colGrupo[g];
            if (c < 0) return false;
            return t_.filas[a][c] != t_.filas[b][c];
        };
        // Returns the first row after i where group g or any outer group changes. A group header
        // can therefore sum its whole group in advance: with values A, A, B, Fin(0, 0) is 2.
        auto Fin = [&](int g, int i) {
            int j = i + 1;
            for (; j < n; ++j) {
                bool corta = false;
                for (int k = 0; k <= g && !corta; ++k) corta = Distinto(k, j, j - 1);
                if (corta) break;
            }
            return j;
        };
        // nivel is the outermost group whose value changed from the previous row; ng means none
        // changed. Row 0 opens every group.
        for (int i = 0; i < n; ++i) {
            int nivel = ng;
            if (i == 0) nivel = 0;
            else
                for (int g = 0; g < ng; ++g)
                    if (Distinto(g, i, i - 1)) { nivel = g; break; }
            // Footers close innermost first, down to nivel. Each sums inicio[g] up to the previous
            // row and shows that row. With groups (X,1),(X,2), row 1 has nivel 1: group 1's footer
            // prints for row 0, then its header for row 1.
            if (i > 0)
                for (int g = ng - 1; g >= nivel; --g)
                    Agregar(v, ComponerBanda(d_.grupos[g].pie, Ctx(i - 1, inicio[g], i)));
            // Headers open outermost first and record where each group starts.
            for (int g = nivel; g < ng; ++g) {
                inicio[g] = i;
                Agregar(v, ComponerBanda(d_.grupos[g].encabezado, Ctx(i, i, Fin(g, i))));
            }
            // Only the first block of the first detail band that prints carries the row. Other
            // blocks keep -1, so a row counts once in page tracking.
            bool primera = true;
            for (const Banda& banda : d_.detalles) {
                // Detail-band sums cover just the current row.
                std::vector<Bloque> det = ComponerBanda(banda, Ctx(i, 0, i + 1));
                if (!det.empty() && primera) {
                    det.front().fila = i;
                    primera = false;
                }
                Agregar(v, std::move(det));
            }
        }
        // After the last row every group is still open, so all footers close here.
        if (n > 0)
            for (int g = ng - 1; g >= 0; --g) Agregar(v, ComponerBanda(d_.grupos[g].pie, Ctx(n - 1, inicio[g], n)));
        // The report footer sums every row and shows the last one.
        std::vector<Bloque> pie = ComponerBanda(d_.pieInforme, Ctx(UltimaFila(), 0, n));
        for (Bloque& b : pie) b.pieInforme = true;
        Agregar(v, std::move(pie));
        return v;
    }

private:
    Contexto Ctx(int fila, int desde, int hasta) const { return Contexto{&t_, fila, desde, hasta}; }
    int UltimaFila() const { return t_.filas.empty() ? -1 : int(t_.filas.size()) - 1; }

    static void Agregar(std::vector<Bloque>& v, std::vector<Bloque>&& b) {
        for (Bloque& x : b) v.push_back(std::move(x));
    }

    // --- Pages ---

    void AbrirPagina(int fila) {
        doc_.paginas.emplace_back();
        y_ = d_.pagina.margenSuperior;
        conContenido_ = false;
        primeraFilaPagina_ = -1;
        ultimaFilaPagina_ = -1;
        int n = int(t_.filas.size());
        Poner(ComponerBanda(d_.encabezadoPagina, Ctx(fila, 0, n)), false);
    }

    void CerrarPagina() {
        // Without a footer band, nothing is placed and y_ is left as it is.
        if (!d_.piePagina.existe()) return;
        // The footer sums only the detail rows placed on this page. A page with none sums the
        // empty range 0..0.
        int desde = primeraFilaPagina_ < 0 ? 0 : primeraFilaPagina_;
        int hasta = primeraFilaPagina_ < 0 ? 0 : ultimaFilaPagina_ + 1;
        // The footer sits at a fixed spot above the bottom margin, wherever the content ended.
        y_ = d_.pagina.alto - d_.pagina.margenInferior - d_.piePagina.alto;
        Poner(ComponerBanda(d_.piePagina, Ctx(ultimaFilaPagina_ >= 0 ? ultimaFilaPagina_ : ultimaFilaColocada_, desde, hasta)),
              false);
    }

    void Poner(std::vector<Bloque>&& bloques, bool contenido) {
        for (Bloque& b : bloques) Poner(std::move(b), contenido);
    }
    // Strokes arrive relative to the block. They are shifted by the left margin and the current y,
    // and y_ then advances by the block's height.
    void Poner(Bloque&& b, bool contenido) {
        PaginaDocumento& pag = doc_.paginas.back();
        const double x0 = d_.pagina.margenIzquierdo;
        for (Trazo& t : b.trazos) {
            t.rect.translate(x0, y_);
            pag.trazos.push_back(std::move(t));
        }
        y_ += b.alto;
        // Only content blocks mark the page as used and record rows; headers and footers pass
        // false. This is what lets Paginas avoid breaking an empty page.
        if (contenido) conContenido_ = true;
        if (b.fila >= 0 && contenido) {
            if (primeraFilaPagina_ < 0) primeraFilaPagina_ = b.fila;
            ultimaFilaPagina_ = b.fila;
            ultimaFilaColocada_ = b.fila;
        }
    }

    // Replaces the markers case-insensitively. Sustituir leaves them in the text for this step,
    // and texts without "{#PAGINA" are skipped.
    void NumerarPaginas() {
        const QString total = QString::number(doc_.paginas.size());
        for (size_t i = 0; i < doc_.paginas.size(); ++i) {
            const QString num = QString::number(i + 1);
            for (Trazo& t : doc_.paginas[i].trazos) {
                if (t.tipo != Trazo::Texto || !t.texto.contains(QLatin1String("{#PAGINA"), Qt::CaseInsensitive)) continue;
                t.texto.replace(QLatin1String("{#PAGINAS}"), total, Qt::CaseInsensitive);
                t.texto.replace(QLatin1String("{#PAGINA}"), num, Qt::CaseInsensitive);
            }
        }
    }

    // --- Values ---

    QVariant Valor(const Contexto& c, const QString& campo) const {
        // A null value comes back when there is no current row or the field is not a column.
        // FormatearValor prints that as empty.
        if (c.fila < 0 || c.fila >= int(t_.filas.size())) return QVariant();
        int col = t_.Columna(campo);
        if (col < 0) return QVariant();
        return t_.filas[c.fila][col];
    }

    QString Formula(const QString& nombre) const {
        // Names are trimmed and upper-cased. Values assigned in the Entrada win over the layout's
        // own formulas.
        QString n = nombre.trimmed().toUpper();
        auto it = e_.formulas.find(n);
        if (it != e_.formulas.end()) return it.value();
        return d_.formulas.value(n);
    }

    QString Mapear(const Item& it, const QString& t) const {
        // Looks up the trimmed printed text; texts not in the map print unchanged.
        if (it.mapa.isEmpty()) return t;
        auto m = it.mapa.find(t.trimmed());
        return m != it.mapa.end() ? m.value() : t;
    }

    QString Formatear(const Item& it, const QVariant& v, const Contexto& c) const {
        double n = 0;
        const bool numero = ANumero(v, &n, decimal_);
        // The zero test works on the parsed value, so a text "0,00" is hidden too.
        if (it.ocultarCero && numero && n == 0) return QString();
        QString t = FormatearValor(v, it.formato, decimal_, miles_);
        if (it.moneda.isEmpty() || !numero || t.isEmpty()) return t;
        // The currency symbol of the row before the number, the sign before both.
        const QString simbolo = (it.moneda.startsWith(QLatin1Char('@'))
                                     ? Formula(it.moneda.mid(1))
                                     : FormatearValor(Valor(c, it.moneda), QString(), decimal_, miles_))
                                    .trimmed();
        if (simbolo.isEmpty()) return t;
        // Example: "-1.234,50" with symbol "USD" becomes "-USD 1.234,50".
        if (t.startsWith(QLatin1Char('-'))) return QStringLiteral("-") + simbolo + QLatin1Char(' ') + t.mid(1);
        return simbolo + QLatin1Char(' ') + t;
    }

    // The value of a marker's name: "@FORMULA" or a field of the row (its text form).
    QString ValorMarca(const QString& nombre, const Contexto& c) const {
        // A name that is neither a formula nor a column yields empty, which drops a conditional
        // marker entirely.
        if (nombre.startsWith(QLatin1Char('@'))) return Formula(nombre.mid(1));
        if (t_.Columna(nombre) < 0) return QString();
        return FormatearValor(Valor(c, nombre), QString(), decimal_, miles_);
    }

    // Replaces the markers of a text: {@FORMULA}, {#FECHA}, {#HORA}, {TABLA.CAMPO}.
    QString Sustituir(const QString& texto, const Contexto& c) const {
        // The regex takes an optional marker character and a name without braces, so nested braces
        // never match. Markers that are not recognised are copied back unchanged.
        if (!texto.contains('{')) return texto;
        static const QRegularExpression re(QStringLiteral("\\{([@#?]?)([^{}]+)\\}"));
        QString r;
        qsizetype ultimo = 0;
        auto it = re.globalMatch(texto);
        while (it.hasNext()) {
            auto m = it.next();
            r += texto.mid(ultimo, m.capturedStart() - ultimo);
            ultimo = m.capturedEnd();
            QString marca = m.captured(1), nombre = m.captured(2).trimmed();
            if (marca == "?") {
                // {?before|NAME|after}: the texts around the value print only with it.
                const QStringList partes = m.captured(2).split(QLatin1Char('|'));
                if (partes.size() != 3) {
                    r += m.captured(0);
                    continue;
                }
                const QString nombreValor = partes[1].trimmed();
                if (!nombreValor.startsWith(QLatin1Char('@')) && t_.Columna(nombreValor) < 0) {
                    r += m.captured(0);  // not a field of the rows: left as written
                    continue;
                }
                const QString valor = ValorMarca(nombreValor, c);
                if (!valor.trimmed().isEmpty()) r += partes[0] + valor + partes[2];
            } else if (marca == "@") {
                r += Formula(nombre);
            } else if (marca == "#") {
                QString n = nombre.toUpper();
                // Date and time use fixed patterns, not the locale's.
                if (n == "FECHA") r += e_.ahora.date().toString(QStringLiteral("dd/MM/yyyy"));
                else if (n == "HORA") r += e_.ahora.time().toString(QStringLiteral("HH:mm"));
                else r += m.captured(0);  // page numbers: filled in once all pages exist
            } else if (t_.Columna(nombre) >= 0) {
                r += FormatearValor(Valor(c, nombre), QString(), decimal_, miles_);
            } else {
                r += m.captured(0);
            }
        }
        r += texto.mid(ultimo);
        return r;
    }

    QVariant Agregado(const Item& it, const Contexto& c) const {
        // Cuenta with a known field counts its non-null values, and with no field counts every row
        // in range. A field that is not a column counts 0.
        int col = it.campo.isEmpty() ? -1 : t_.Columna(it.campo);
        if (it.tipo == TipoItem::Cuenta) {
            qlonglong k = 0;
            for (int i = c.desde; i < c.hasta; ++i)
                if (col < 0 ? it.campo.isEmpty() : !t_.filas[i][col].isNull()) ++k;
            return k;
        }
        double s = 0;
        if (col >= 0)
            for (int i = c.desde; i < c.hasta; ++i) {
                double n = 0;
                // Values that are not numbers, even texts that aren't numbers, are skipped. An
                // unknown field sums to 0.
                if (ANumero(t_.filas[i][col], &n, decimal_)) s += n;
            }
        // Sums of money: keep them clear of binary noise.
        return std::round(s * 1e6) / 1e6;
    }

    // --- Bands ---

    bool Visible(const Visibilidad& si, const Contexto& c) const {
        if (si.op == Visibilidad::Siempre) return true;
        // Every nested condition must hold; an empty list is visible.
        if (si.op == Visibilidad::Todas)
            return std::all_of(si.todas.begin(), si.todas.end(), [&](const Visibilidad& v) { return Visible(v, c); });
        // Field values are read with '.' and no grouping, so comparisons do not change with the
        // locale or the layout's separators.
        QString valor = si.formula.isEmpty()
                            ? FormatearValor(Valor(c, si.campo), QString(), QLatin1Char('.'), QChar())
                            : Formula(si.formula);
        valor = valor.trimmed();
        // When both sides parse as numbers they are compared numerically, so "5" equals "5.0".
        // Otherwise texts are compared ignoring case.
        auto Igual = [&](const QString& otro) {
            bool a = false, b = false;
            double x = valor.toDouble(&a), y = otro.trimmed().toDouble(&b);
            if (a && b) return x == y;
            return valor.compare(otro.trimmed(), Qt::CaseInsensitive) == 0;
        };
        switch (si.op) {
            case Visibilidad::Igual: return Igual(si.valores.value(0));
            case Visibilidad::Distinto: return !Igual(si.valores.value(0));
            case Visibilidad::En: return std::any_of(si.valores.begin(), si.valores.end(), Igual);
            case Visibilidad::Vacio: return valor.isEmpty();
            case Visibilidad::NoVacio: return !valor.isEmpty();
            default: return true;
        }
    }

    std::vector<Bloque> ComponerBanda(const Banda& banda, const Contexto& c) const {
        std::vector<Bloque> v;
        // A band that is missing or hidden yields no blocks. Otherwise there is one block,
        // followed by the blocks of its sub-reports.
        if (!banda.existe() || !Visible(banda.si, c)) return v;
        Bloque b;
        b.alto = banda.alto;
        b.saltoDespues = banda.nuevaPaginaDespues;
        std::vector<const Item*> subinformes;
        std::vector<const Item*> origen;  // the item of each stroke
        for (const Item& it : banda.items) {
            if (!Visible(it.si, c)) continue;
            if (it.tipo == TipoItem::Subinforme) {
                subinformes.push_back(&it);
                continue;
            }
            Trazo t;
            t.rect = QRectF(it.x, it.y, it.ancho, it.alto);
            t.color = it.color;
            t.grosor = it.grosor;
            t.fuente = it.fuente;
            t.alineacion = it.alineacion;
            switch (it.tipo) {
                case TipoItem::Linea: t.tipo = Trazo::Linea; break;
                case TipoItem::Caja:
                    t.tipo = Trazo::Caja;
                    t.relleno = it.relleno;
                    break;
                case TipoItem::Imagen: {
                    t.tipo = Trazo::Imagen;
                    if (!it.campo.isEmpty()) {
                        QVariant v = Valor(c, it.campo);
                        if (v.typeId() == QMetaType::QByteArray) t.imagen.loadFromData(v.toByteArray());
                    } else {
                        QString ruta = Sustituir(it.archivo, c).trimmed();
                        // A relative picture path is resolved against the folder of the layout's
                        // file.
                        if (!ruta.isEmpty() && QFileInfo(ruta).isRelative() && !d_.archivo.isEmpty())
                            ruta = QFileInfo(d_.archivo).absolutePath() + '/' + ruta;
                        if (!ruta.isEmpty()) t.imagen.load(ruta);
                    }
                    // A missing picture is dropped before the push-down pass, so it moves nothing.
                    if (t.imagen.isNull()) continue;  // no picture: nothing drawn
                    break;
                }
                case TipoItem::Texto: t.texto = Sustituir(it.texto, c); break;
                case TipoItem::Campo: t.texto = Mapear(it, Formatear(it, Valor(c, it.campo), c)); break;
                case TipoItem::Formula: {
                    QString f = Mapear(it, Formula(it.formula));
                    // A formula is formatted only when the item has a format. Formatear then
                    // parses the formula's text through ANumero.
                    t.texto = it.formato.isEmpty() ? f : Formatear(it, f, c);
                    break;
                }
                case TipoItem::Suma:
                case TipoItem::Cuenta: t.texto = Formatear(it, Agregado(it, c), c); break;
                case TipoItem::Subinforme: break;
            }
            if (t.tipo == Trazo::Texto) {
                t.ajustar = it.crecer;
                if (it.crecer && !t.texto.isEmpty()) {
                    const double alto =
                        AltoTextoAjustado(FuenteQt(it.fuente), DispositivoMedida(), it.ancho / kMmPorPx, t.texto) *
                        kMmPorPx;
                    if (alto > t.rect.height()) t.rect.setHeight(alto);
                }
            }
            origen.push_back(&it);
            b.trazos.push_back(std::move(t));
        }
        // Items below a text that grew move down by what it grew (and what moved it).
        const size_t n = b.trazos.size();
        std::vector<double> baja(n, 0.0);
        std::vector<size_t> orden(n);
        for (size_t i = 0; i < n; ++i) orden[i] = i;
        // Items are ordered by their layout y; stable_sort keeps items at the same y in layout
        // order. Each item looks at the items above it that grew and whose original bottom is at
        // or above its top. It moves by the largest of their own shift plus their growth. Example:
        // a text at y 10, height 5, grows by 7, so an item at y 20 moves 7. If that item also grew
        // by 3, an item at y 30 moves 10. Lines never push.
        std::stable_sort(orden.begin(), orden.end(), [&](size_t a, size_t c) { return origen[a]->y < origen[c]->y; });
        for (size_t oi = 0; oi < n; ++oi) {
            size_t i = orden[oi];
            for (size_t oj = 0; oj < oi; ++oj) {
                size_t g = orden[oj];
                const Item& ig = *origen[g];
                double crecio = b.trazos[g].rect.height() - ig.alto;
                if (ig.tipo == TipoItem::Linea || crecio <= 1e-6) continue;
                if (ig.y + ig.alto <= origen[i]->y + 1e-6) baja[i] = std::max(baja[i], baja[g] + crecio);
            }
        }
        for (size_t i = 0; i < n; ++i) {
            Trazo& t = b.trazos[i];
            const Item& it = *origen[i];
            t.rect.translate(0, baja[i]);
            // A line's extent comes from its item, since alto may be negative. The block grows to
            // its lowest stroke but never drops below the band's height.
            double fondo = t.tipo == Trazo::Linea ? std::max(it.y, it.y + it.alto) + baja[i] : t.rect.bottom();
            b.alto = std::max(b.alto, fondo);
        }
        v.push_back(std::move(b));
        for (const Item* s : subinformes) Agregar(v, Subinforme(*s, c));
        return v;
    }

    std::vector<Bloque> Subinforme(const Item& it, const Contexto& c) const {
        std::vector<Bloque> v;
        // Without a sub-report layout or a query callback, nothing is printed.
        if (!it.sub || !e_.subinformes) return v;
        QStringList condiciones;
        for (const auto& [campoSub, campoPadre] : it.vinculos) {
            QString campo = campoSub.trimmed();
            QString tabla = it.sub->origen.tabla;
            int punto = campo.indexOf('.');
            if (punto >= 0) {
                tabla = campo.left(punto).trimmed();
                campo = campo.mid(punto + 1).trimmed();
            }
            // Example: the link ("LINEAS.[PEDIDO]", "NUMERO") with parent value 42 gives
            // "LINEAS.[PEDIDO] = 42". A null parent value gives IS NULL instead.
            if (campo.startsWith('[') && campo.endsWith(']')) campo = campo.mid(1, campo.size() - 2);
            QVariant valor = Valor(c, campoPadre);
            QString lado = tabla + QStringLiteral(".[") + campo + QStringLiteral("]");
            condiciones << (valor.isNull() ? lado + QStringLiteral(" IS NULL") : lado + QStringLiteral(" = ") + LiteralValor(valor));
        }
        Tabla datos = e_.subinformes(*it.sub, condiciones.join(QStringLiteral(" AND ")));
        // A sub-report with no rows leaves no blocks and no space.
        if (datos.filas.empty()) return v;
        Compositor sub(e_, *it.sub, datos);
        // Only the body is composed, with no page header or footer. Rows are cleared so sub-report
        // rows do not enter the parent's page tracking, and strokes shift by the item's x.
        v = sub.Cuerpo();
        for (Bloque& b : v) {
            b.fila = -1;
            for (Trazo& t : b.trazos) t.rect.translate(it.x, 0);
        }
        return v;
    }

    const Entrada& e_;
    const Disenio& d_;
    const Tabla& t_;
    Documento doc_;
    double y_ = 0;
    bool conContenido_ = false;
    // The page's first and last rows are reset by AbrirPagina. ultimaFilaColocada_ carries across
    // pages for headers and footers of pages without details.
    int primeraFilaPagina_ = -1, ultimaFilaPagina_ = -1, ultimaFilaColocada_ = -1;
    QChar decimal_, miles_;
};

}  // namespace

QString FormatearValor(const QVariant& valor, const QString& formato, QChar decimal, QChar miles) {
    if (valor.isNull() || !valor.isValid()) return QString();
    double n = 0;
    if (!formato.isEmpty()) {
        static const QRegularExpression reFecha(QStringLiteral("[dMy]"));
        // A format with d, M or y is a date format unless a 0 or # comes before its first such
        // letter. "0.00 days" is therefore numeric.
        bool esFecha = formato.contains(reFecha) && !FormatoNumerico(formato.section(reFecha, 0, 0));
        if (esFecha) {
            QDateTime dt = AFecha(valor);
            if (dt.isValid()) return dt.toString(formato);
            return valor.toString();
        }
        if (FormatoNumerico(formato) && ANumero(valor, &n, decimal)) return NumeroConFormato(n, formato, decimal, miles);
        return valor.toString();
    }
    if (EsNumero(valor)) {
        n = valor.toDouble();
        if (valor.typeId() == QMetaType::Double || valor.typeId() == QMetaType::Float) {
            // Without a format, doubles get six decimals with trailing zeros and the point
            // trimmed, and no grouping. 2.5 prints "2,5" with ','; 1e-7 goes "0.000000" to "0."
            // to "0".
            QString t = QString::number(n, 'f', 6);
            while (t.contains('.') && (t.endsWith('0') || t.endsWith('.'))) t.chop(1);
            return t.replace('.', decimal);
        }
        return valor.toString();
    }
    if (valor.typeId() == QMetaType::QDateTime) {
        QDateTime dt = valor.toDateTime();
        // A date-time at midnight prints as a date only.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    }
    if (valor.typeId() == QMetaType::QDate) return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    // Byte arrays hold pictures and print as nothing.
    if (valor.typeId() == QMetaType::QByteArray) return QString();
    return valor.toString();
}

QString LiteralValor(const QVariant& valor) {
    if (valor.isNull() || !valor.isValid()) return QStringLiteral("NULL");
    if (EsNumero(valor)) {
        double n = valor.toDouble();
        // Non-finite numbers fall through to the text literal. Doubles use 17 significant digits
        // so the value round-trips exactly.
        if (std::isfinite(n)) {
            if (valor.typeId() == QMetaType::Double || valor.typeId() == QMetaType::Float)
                return QString::number(n, 'g', 17);
            return QString::number(valor.toLongLong());
        }
    }
    if (valor.typeId() == QMetaType::QDateTime)
        return LiteralTexto(valor.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (valor.typeId() == QMetaType::QDate) return LiteralTexto(valor.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    return LiteralTexto(valor.toString());
}

Documento Componer(const Entrada& entrada) {
    // Both the layout and the rows are required; otherwise an ErrorVB is thrown.
    if (!entrada.disenio || !entrada.datos)
        throw plataforma::ErrorVB(ErrDatos, QStringLiteral("Nada que componer"), QStringLiteral("LibReporte"));
    Compositor c(entrada, *entrada.disenio, *entrada.datos);
    return c.Paginas();
}

QStringList Documento::Textos() const {
    // Collects every non-empty text stroke, in page and drawing order.
    QStringList l;
    for (const PaginaDocumento& p : paginas)
        for (const Trazo& t : p.trazos)
            if (t.tipo == Trazo::Texto && !t.texto.isEmpty()) l << t.texto;
    return l;
}

}  // namespace informes
