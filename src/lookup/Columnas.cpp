/*
 * Works out the lookup window's column geometry and keeps its column widths between lookups in the
 * width file. Free functions do the twips arithmetic, the parsing of statements and width lines,
 * and the rewrite of the width file, with no widgets involved. Lib_FrmCons3's methods read and set
 * widgets, converting pixels to twips only at the widget boundary. Encolumnar builds one header
 * section and one search box per recordset field, and LeerAnchosColumnas applies the saved widths
 * of nombreTablaLista_. CalcularAncho places the boxes and sizes the list, panel, scroll bar and
 * window from the section widths, GrabarAnchosColumnas writes them back, and Disponer lays the
 * controls out after a resize. CmbSearch boxes and lista_ header sections share one index, so box
 * i sits over column i.
 */
#include "lookup/Columnas.h"

#include "core/Configuracion.h"
#include "lookup/Lib_FrmCons3.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/error.h"
#include "platform/lib/LibControles.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/Texto1252.h"
#include "platform/lib/vb.h"

#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QTableView>
#include <cmath>

using plataforma::ErrorVB;

namespace {

// Pixeles rounds to the nearest pixel, so a width taken through Twips and back can shift by up to
// half a pixel.
int Pixeles(double twips) { return static_cast<int>(std::lround(twips / vb::TwipsPorPixel)); }
double Twips(int pixeles) { return static_cast<double>(pixeles) * vb::TwipsPorPixel; }

// A width as the workstation writes a number.
QString TextoNumero(double valor) {
    // Whole values below 1e15, which keeps the qint64 cast in range, print with no decimals (1440
    // gives "1440"). Others get four decimals with trailing zeros cut and the workstation's
    // separator, so 1234.5 becomes "1234.5000", then "1234.5", then "1234,5" where the separator
    // is a comma.
    if (valor == std::floor(valor) && std::fabs(valor) < 1e15) return QString::number(static_cast<qint64>(valor));
    QString t = QString::number(valor, 'f', 4);
    while (t.endsWith(u'0')) t.chop(1);
    if (t.endsWith(u'.')) t.chop(1);
    return t.replace(u'.', vb::PuntoDecimal());
}

// The quoted fields of one line, as a sequential read of quoted values gives them.
QStringList CamposLinea(const QString& linea) {
    // Fields are comma separated and leading blanks are skipped. A quoted value ends at the next
    // quote, with no doubling escape, and text after it up to the comma is dropped. An unclosed
    // quote takes the rest of the line, and an unquoted value is trimmed up to the comma. Example:
    // `"A" x ,B,` gives "A", "B" and "".
    QStringList campos;
    qsizetype i = 0;
    const qsizetype n = linea.size();
    while (i < n) {
        while (i < n && linea.at(i) == u' ') ++i;
        QString campo;
        if (i < n && linea.at(i) == u'"') {
            const qsizetype fin = linea.indexOf(u'"', i + 1);
            if (fin < 0) {
                campo = linea.mid(i + 1);
                i = n;
            } else {
                campo = linea.mid(i + 1, fin - i - 1);
                i = fin + 1;
                while (i < n && linea.at(i) != u',') ++i;
            }
        } else {
            const qsizetype fin = linea.indexOf(u',', i);
            campo = vb::Trim(fin < 0 ? linea.mid(i) : linea.mid(i, fin - i));
            i = fin < 0 ? n : fin;
        }
        campos << campo;
        if (i < n && linea.at(i) == u',') {
            ++i;
            // Without this, a trailing comma would end the loop and lose the final empty field.
            if (i == n) campos << QString();
        }
    }
    return campos;
}

}  // namespace

int AnchoCampoEnCaracteres(const ado::Field& campo) {
    long w = campo.DefinedSize;
    // The 12 replaces any defined size, and the 60 cap applies after it, so a 255-character text
    // field gives 60.
    if (campo.Type == ado::adCurrency || campo.Type == ado::adNumeric) w = 12;
    if (w >= 60) w = 60;
    return static_cast<int>(w);
}

QString NombreTablaDeSentencia(const QString& sql) {
    // Positions from 1, as the statement's text is walked.
    const qsizetype p = sql.indexOf(QLatin1String("from"), 0, Qt::CaseInsensitive) + 1;
    // Example "select a from Tabla where": "from" starts at 1-based position 10, inicio is 14 (the
    // blank after it), the next blank gives blanco 20, largo is 6, and mid(13, 6) is " Tabla",
    // trimmed to "Tabla".
    const qsizetype inicio = p + 4;
    const qsizetype blanco = sql.indexOf(u' ', p + 4) + 1;  // at or after position p + 5
    const qsizetype largo = blanco - inicio;
    // When no blank follows the name, blanco is 0 and largo is negative, which raises error 5. The
    // trailing blank the window keeps on its statement is what ends a last table name.
    if (largo < 0 || inicio < 1)
        throw ErrorVB(vb::ErrLlamadaNoValida, QStringLiteral("Argumento o llamada a procedimiento no válida"));
    return vb::Trim(sql.mid(inicio - 1, largo));
}

QString ArchivoAnchosColumnas() {
    return LibFunciones().NormalizarCarpeta(plataforma::Entorno::CarpetaPrograma()) + QStringLiteral("CONSULTASLEN.QVX");
}

// The scratch file sits in the same folder as the width file, so the final rename stays within one
// folder.
QString ArchivoAnchosAuxiliar() {
    return LibFunciones().NormalizarCarpeta(plataforma::Entorno::CarpetaPrograma()) + QStringLiteral("CONSULTASLEN.AUX");
}

std::vector<EntradaAnchos> LeerEntradasAnchos(const QString& ruta) {
    std::vector<EntradaAnchos> r;
    texto1252::Lector lector(ruta);
    while (!lector.FinArchivo()) {
        const QString linea = lector.LeerLinea();
        // Blank lines are skipped. A line with one field gets an empty width text through value(),
        // and fields past the second are ignored.
        if (vb::Trim(linea).isEmpty()) continue;
        const QStringList campos = CamposLinea(linea);
        EntradaAnchos e;
        e.tabla = campos.value(0);
        e.anchos = campos.value(1);
        r.push_back(e);
    }
    lector.Cerrar();
    return r;
}

QString LineaEntradaAnchos(const EntradaAnchos& entrada) {
    // Example {"CLIENTES", "1440|900|"} gives "CLIENTES","1440|900|".
    return QStringLiteral("\"") + entrada.tabla + QStringLiteral("\",\"") + entrada.anchos + QStringLiteral("\"");
}

QString TextoAnchos(const QList<double>& anchosTwips) {
    QString t;
    // Every width, the last included, gets its "|", so an empty list gives "" and a reader's first
    // search for a bar finds none.
    for (double w : anchosTwips) t += TextoNumero(w) + QStringLiteral("|");
    return t;
}

void GrabarEntradaAnchos(const QString& ruta, const QString& auxiliar, const QString& tabla,
                         const QList<double>& anchosTwips) {
    std::vector<EntradaAnchos> entradas;
    // With no width file yet, the scratch file holds only this table's entry.
    if (QFile::exists(ruta)) entradas = LeerEntradasAnchos(ruta);
    {
        texto1252::Escritor aux(auxiliar);
        for (const EntradaAnchos& e : entradas)
            if (e.tabla.compare(tabla, Qt::CaseInsensitive) != 0) aux.EscribirLinea(LineaEntradaAnchos(e));
        aux.EscribirLinea(LineaEntradaAnchos({tabla, TextoAnchos(anchosTwips)}));
        // The writer is closed in its own scope before the remove and rename below touch the
        // files.
        aux.Cerrar();
    }
    // If the old width file can't be removed, the scratch file is deleted and the error raised,
    // and the width file stays as it was.
    if (QFile::exists(ruta) && !QFile::remove(ruta)) {
        QFile::remove(auxiliar);
        throw ErrorVB(texto1252::ErrAccesoRuta, QStringLiteral("Error de acceso a la ruta o el archivo"));
    }
    if (!QFile::rename(auxiliar, ruta))
        throw ErrorVB(texto1252::ErrAccesoRuta, QStringLiteral("Error de acceso a la ruta o el archivo"));
}

// Example: widths 1000 and 2000 put boxes at 0 and 1000 with widths 950 and 1950. Total is 3000,
// list and panel are 3360, the bar is 3000 and its maximum is CInt(3840 × 0.6) = 2304. On a
// 15360-twip screen 3720 fits, so the window is 3640.
GeometriaColumnas CalcularGeometria(const QList<double>& anchosTwips, double anchoPantallaTwips) {
    GeometriaColumnas g;
    double izquierda = 0;
    for (double w : anchosTwips) {
        g.izquierdaCajas << izquierda;
        g.anchoCajas << w - 50;
        izquierda += w;
        g.total += w;
    }
    g.anchoLista = g.total + 360;
    g.anchoPanel = static_cast<double>(vb::CLng(g.total)) + 360;
    g.anchoBarra = g.total;
    // Past 32700 the maximum stops growing and is held at 32700.
    if (g.anchoPanel > 32700) g.maximoBarra = 32700;
    else g.maximoBarra = vb::CInt((g.anchoPanel + 480) * 0.6);
    if (g.anchoLista + 360 < anchoPantallaTwips) g.anchoVentana = g.anchoLista + 280;
    else g.anchoVentana = anchoPantallaTwips - 480;
    return g;
}

DisposicionVentana CalcularDisposicion(const MedidasVentana& m) {
    DisposicionVentana d;
    // Example: 9000 × 6000 window, 600 frame, 1200 buttons. The panel gets 4920 high and 8880
    // wide, the list 3720 high and 8860 wide, and the frame top is 4880. Aceptar sits at 100,
    // Cancelar at (9000 − 1200) / 2 = 3900 and Nueva Busqueda at 9000 − 1350 = 7650.
    d.picAlto = m.alto - m.frameAlto - 480;
    d.listaAlto = d.picAlto - m.frameAlto - 600;
    d.picAncho = m.ancho - 120;
    d.listaAncho = d.picAncho - 20;
    d.frameArriba = m.alto - m.frameAlto - 520;
    d.barraArriba = d.picAlto - m.barraAlto - 120;
    d.barraAncho = m.ancho - 120;
    d.frameIzquierda = 0;
    d.frameAncho = m.ancho;
    d.aceptarAncho = m.aceptarAncho;
    d.cancelarAncho = m.cancelarAncho;
    d.aceptarIzquierda = d.frameIzquierda + 100;
    d.cancelarIzquierda = (d.frameAncho - m.cancelarAncho) / 2;
    d.nuevaIzquierda = d.frameAncho - (m.cancelarAncho + 150);
    if (!m.nuevaVisible) {
        // With Nueva Busqueda hidden and 1200 + 1200 + 400 wider than a 2500 frame, both buttons
        // shrink to 600 and Cancelar goes to 2500 − 750 = 1750. Otherwise Cancelar takes Nueva
        // Busqueda's place on the right.
        if (m.aceptarAncho + m.cancelarAncho + 400 > d.frameAncho) {
            d.aceptarAncho = m.aceptarAncho / 2;
            d.cancelarAncho = d.aceptarAncho;
            d.aceptarIzquierda = d.frameIzquierda + 100;
            d.cancelarIzquierda = d.frameAncho - (d.cancelarAncho + 150);
            d.nuevaIzquierda = d.cancelarIzquierda;
        } else {
            d.cancelarIzquierda = d.nuevaIzquierda;
        }
    }
    d.etiquetaAncho = d.listaAncho - m.nuevoAncho;
    return d;
}

// ---- The window's column routines ---------------------------------------------------

void Lib_FrmCons3::Encolumnar() {
    // Any ErrorVB is shown in a message box and ends the loop, and the columns added before it
    // stay.
    try {
        Modelo()->LimpiarColumnas();
        // Columns are cleared before this check, so a missing recordset leaves the list with none.
        if (!rs_) throw ErrorVB(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
        const bool articulos = sql.contains(QLatin1String("V_MA_ARTICULOS"), Qt::CaseInsensitive) ||
                               sql.contains(QLatin1String("STK_MA_ARTICULOS"), Qt::CaseInsensitive);
        // In article statements, the headings PRECIO1 to PRECIO8 are replaced from the
        // configuration: PRECIO3 reads Cfg("NOM_PCLASE3").
        static const QRegularExpression precio(QStringLiteral("^PRECIO([1-8])$"),
                                               QRegularExpression::CaseInsensitiveOption);
        const QFontMetrics fm(font());
        QWidget* previo = CmbSearch.value(0);
        const int n = rs_->FieldCount();
        for (int b = 0; b < n; ++b) {
            ado::Field& campo = rs_->Fields(b);
            // The 100000 cap keeps the long size in int range before the 60 cap below.
            int w = static_cast<int>(campo.DefinedSize > 100000 ? 100000 : campo.DefinedSize);
            if (campo.Type == ado::adCurrency || campo.Type == ado::adNumeric) w = 12;
            QComboBox* caja = b < CmbSearch.size() ? CmbSearch.at(b) : CrearCaja(b);
            // Tab order chains the boxes in column order, starting from CmbSearch[0].
            if (b > 0 && previo) QWidget::setTabOrder(previo, caja);
            previo = caja;
            LibControles::AsignarCampo(caja, campo.Name, b);
            caja->setVisible(true);
            if (w >= 60) w = 60;
            QString encabezado = campo.Name;
            if (articulos) {
                const auto m = precio.match(campo.Name);
                if (m.hasMatch()) encabezado = Cfg(QStringLiteral("NOM_PCLASE") + m.captured(1));
            } else if (ValoresDefault == QLatin1String("@10")) {
                // The "@10" widening applies only outside article statements and after the 60 cap,
                // so a column can reach 70 characters.
                w += 10;
            }
            Modelo()->AgregarColumna(encabezado);
            // The section is as wide as w capital X's in the window's font, and a negative w gives
            // zero.
            lista_->horizontalHeader()->resizeSection(b, fm.horizontalAdvance(QString(w < 0 ? 0 : w, u'X')));
        }
    } catch (const ErrorVB& e) {
        plataforma::MsgBox(e.Description, plataforma::vbOKOnly);
    }
}

void Lib_FrmCons3::CalcularAncho() {
    QList<double> anchos;
    for (int i = 0; i < Modelo()->Columnas(); ++i) anchos << AnchoColumna(i);
    const GeometriaColumnas g = CalcularGeometria(anchos, AnchoPantallaTwips());
    for (int i = 0; i < anchos.size(); ++i) {
        // Boxes are moved in order, so those before a missing one are already placed when error
        // 340 is raised.
        if (i >= CmbSearch.size())
            throw ErrorVB(340, QStringLiteral("El elemento ") + QString::number(i) +
                                   QStringLiteral(" de la matriz de controles no existe"));
        QComboBox* caja = CmbSearch.at(i);
        caja->setGeometry(Pixeles(g.izquierdaCajas.at(i)), caja->y(), std::max(0, Pixeles(g.anchoCajas.at(i))),
                          caja->height());
    }
    lista_->resize(std::max(0, Pixeles(g.anchoLista)), lista_->height());
    picFields->resize(std::max(0, Pixeles(g.anchoPanel)), picFields->height());
    HScroll1->resize(std::max(0, Pixeles(g.anchoBarra)), HScroll1->height());
    HScroll1->setMaximum(g.maximoBarra);
    // The geometry is kept after each run.
    ultimaGeometria_ = g;
    FijarAnchoVentanaTwips(g.anchoVentana);
}

void Lib_FrmCons3::LeerAnchosColumnas() {
    const QString ruta = ArchivoAnchosColumnas();
    if (!QFile::exists(ruta)) return;
    // The name stays replaced, so a later GrabarAnchosColumnas saves under VT_MA_ARTICULOS too.
    if (nombreTablaLista_.compare(QLatin1String("Stk_ma_articulos"), Qt::CaseInsensitive) == 0)
        nombreTablaLista_ = QStringLiteral("VT_MA_ARTICULOS");
    try {
        const std::vector<EntradaAnchos> entradas = LeerEntradasAnchos(ruta);
        LibFunciones lib;
        // Every matching entry is applied in turn, so the last one's widths win.
        for (const EntradaAnchos& e : entradas) {
            if (e.tabla.compare(nombreTablaLista_, Qt::CaseInsensitive) != 0) continue;
            QString resto = e.anchos;
            for (int i = 0; i < Modelo()->Columnas(); ++i) {
                const qsizetype barra = resto.indexOf(u'|');
                // This return also skips any later entries of the same table.
                if (barra < 0) return;  // fewer widths than columns: the reading ends
                const double w = lib.TextoAMoneda(resto.left(barra));
                FijarAnchoColumna(i, w);
                if (i < CmbSearch.size()) {
                    QComboBox* caja = CmbSearch.at(i);
                    caja->setGeometry(lista_->horizontalHeader()->sectionPosition(i), caja->y(),
                                      std::max(0, Pixeles(w)), caja->height());
                }
                resto = resto.mid(barra + 1);
            }
        }
    } catch (const ErrorVB&) {
        // the reading ends without a message
    }
}

void Lib_FrmCons3::GrabarAnchosColumnas() {
    // Without GrabarCfg nothing is written. Otherwise file errors from GrabarEntradaAnchos reach
    // the caller.
    if (!GrabarCfg) return;
    QList<double> anchos;
    for (int i = 0; i < Modelo()->Columnas(); ++i) anchos << AnchoColumna(i);
    GrabarEntradaAnchos(ArchivoAnchosColumnas(), ArchivoAnchosAuxiliar(), nombreTablaLista_, anchos);
}

double Lib_FrmCons3::AnchoColumna(int columna) const {
    return Twips(lista_->horizontalHeader()->sectionSize(columna));
}

void Lib_FrmCons3::FijarAnchoColumna(int columna, double twips) {
    lista_->horizontalHeader()->resizeSection(columna, std::max(0, Pixeles(twips)));
}

double Lib_FrmCons3::AnchoListaTwips() const { return Twips(lista_->width()); }

void Lib_FrmCons3::FijarAnchoVentanaTwips(double twips) {
    // Never narrower than its buttons, whatever its columns give.
    setMinimumWidth(AnchoMinimoVentana());
    resize(std::max(1, Pixeles(twips)), height());
}

double Lib_FrmCons3::AnchoBotonesTwips() const {
    int px = 0;
    // All three buttons take the widest size hint among them, and never less than
    // kAnchoBotonTwips.
    for (const QPushButton* b : {CmdAceptar, CmdCancelar, CmdNueva})
        if (b) px = std::max(px, b->sizeHint().width());
    return std::max(kAnchoBotonTwips, Twips(px));
}

int Lib_FrmCons3::AnchoMinimoVentana() const {
    // "Aceptar" 100 twips from the left, "Cancelar" centred, "Nueva Busqueda" 150 from
    // the right (the layout of Disponer), 120 twips between them. Without "Nueva
    // Busqueda" a narrow window halves the other two: "Aceptar" on the left,
    // "Cancelar" 150 from the right.
    if (CmdNueva && CmdNueva->isHidden()) return Pixeles(AnchoBotonesTwips() + 100 + 150 + 120);
    // Example with 1200-twip buttons: 3 × 1200 + 540 = 4140 twips, or 1200 + 370 = 1570 with Nueva
    // Busqueda hidden.
    return Pixeles(3 * AnchoBotonesTwips() + 300 + 2 * 120);
}

void Lib_FrmCons3::AjustarAnchosAlContenido() {
    QHeaderView* h = lista_->horizontalHeader();
    const QFontMetrics letra(lista_->font());
    const QFontMetrics letraEncabezado(h->font());
    const int tope = QFontMetrics(font()).horizontalAdvance(QString(60, u'X'));
    const int margen = 2 * lista_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lista_) + 8;
    // Only the first 2000 rows are measured, and a section only ever widens, up to 60 X's in the
    // window's font.
    const int filas = std::min(Modelo()->Filas(), 2000);
    // Each text is measured once, and texts that differ only in their digits once
    // between them when the list's font gives every digit one width (tabular figures,
    // as a list's font has): a column of numbers or codes is measured once per pattern,
    // not once per row (measuring a text lays out its glyphs).
    const int cero = letra.horizontalAdvance(QChar(u'0'));
    bool digitosIguales = true;
    for (char16_t d = u'1'; d <= u'9'; ++d) digitosIguales = digitosIguales && letra.horizontalAdvance(QChar(d)) == cero;
    QSet<QString> medidos;
    for (int c = 0; c < Modelo()->Columnas(); ++c) {
        // The heading gets a margin on each side, and cell texts get one.
        int necesario = letraEncabezado.horizontalAdvance(Modelo()->Encabezado(c)) + 2 * margen;
        medidos.clear();
        for (int f = 0; f < filas; ++f) {
            const QString texto = Modelo()->Texto(f, c);
            QString patron = texto;
            if (digitosIguales)
                for (qsizetype i = 0; i < patron.size(); ++i)
                    if (patron.at(i) >= u'1' && patron.at(i) <= u'9') patron[i] = u'0';
            if (medidos.contains(patron)) continue;
            medidos.insert(patron);
            necesario = std::max(necesario, letra.horizontalAdvance(texto) + margen);
        }
        if (c == 0 && CheckBoxes)
            necesario += lista_->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, lista_) + margen;
        necesario = std::min(necesario, tope);
        if (h->sectionSize(c) < necesario) h->resizeSection(c, necesario);
    }
}

void Lib_FrmCons3::Disponer() {
    // Without Frame1 there is nothing to lay out yet.
    if (!Frame1) return;
    MedidasVentana m;
    m.ancho = Twips(width());
    m.alto = Twips(height());
    m.frameAlto = Twips(Frame1->height());
    m.barraAlto = Twips(HScroll1->height());
    m.aceptarAncho = AnchoBotonesTwips();
    m.cancelarAncho = m.aceptarAncho;
    m.nuevoAncho = Twips(CmdNuevo->width());
    m.nuevaVisible = !CmdNueva->isHidden();
    const DisposicionVentana d = CalcularDisposicion(m);
    // Sizes are clamped to zero, while positions may still come out negative.
    auto px = [](double t) { return std::max(0, Pixeles(t)); };
    picFields->resize(px(d.picAncho), px(d.picAlto));
    lista_->resize(px(d.listaAncho), px(d.listaAlto));
    Frame1->setGeometry(Pixeles(d.frameIzquierda), Pixeles(d.frameArriba), px(d.frameAncho), Frame1->height());
    HScroll1->setGeometry(HScroll1->x(), Pixeles(d.barraArriba), px(d.barraAncho), HScroll1->height());
    CmdAceptar->setGeometry(Pixeles(d.aceptarIzquierda), CmdAceptar->y(), px(d.aceptarAncho), CmdAceptar->height());
    CmdCancelar->setGeometry(Pixeles(d.cancelarIzquierda), CmdCancelar->y(), px(d.cancelarAncho),
                             CmdCancelar->height());
    // Nueva Busqueda keeps the unhalved button width, even when Aceptar and Cancelar are halved.
    CmdNueva->setGeometry(Pixeles(d.nuevaIzquierda), CmdNueva->y(), px(m.cancelarAncho), CmdNueva->height());
    Label1->resize(px(d.etiquetaAncho), Label1->height());
}
