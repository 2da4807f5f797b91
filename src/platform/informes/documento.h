#pragma once
// A composed report: its pages, each a list of things to draw, placed in millimetres
// from the page's top-left corner. Every output (PDF, printer, screen, HTML, text
// formats) draws or writes this same model.
#include "platform/informes/disenio.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <vector>

class QPaintDevice;
class QPainter;

namespace informes {

struct Trazo {
    enum Tipo { Texto, Linea, Caja, Imagen } tipo = Texto;
    QRectF rect;  // mm; a line goes from topLeft to bottomRight
    QString texto;
    Fuente fuente;
    Alineacion alineacion = Alineacion::Izquierda;
    bool ajustar = false;  // wrap the text inside rect
    double grosor = 0.25;
    QColor color = Qt::black;
    std::optional<QColor> relleno;
    QImage imagen;
};

struct PaginaDocumento {
    std::vector<Trazo> trazos;
    double alto = 0;   // mm; 0: the document's height (a roll's pages each have their own)
    double ancho = 0;  // mm; 0: the document's width (pages joined from another report keep theirs)
};

struct Documento {
    QString titulo;
    double ancho = 210, alto = 297;  // mm (a roll's height is its content's)
    std::vector<PaginaDocumento> paginas;
    double AltoPagina(int i) const {
        return i >= 0 && i < int(paginas.size()) && paginas[i].alto > 0 ? paginas[i].alto : alto;
    }
    double AnchoPagina(int i) const {
        return i >= 0 && i < int(paginas.size()) && paginas[i].ancho > 0 ? paginas[i].ancho : ancho;
    }
    // Appends the pages of another report after these, each at its own size.
    void Agregar(const Documento& otro);
    // Every text on every page, in drawing order (for tests and the text exports).
    QStringList Textos() const;
};

// The Qt font of a layout font. Ligatures are kept off so that the text of an output
// (a PDF read by a program, a search) has the letters as written.
QFont FuenteQt(const Fuente& f);

// A text as it is drawn and measured: a tab is blank space, as between words. A run of
// blanks that holds a tab is one blank, and nothing at the start or the end of the
// text (or of one of its lines); blanks without a tab stay as written. A printed text
// has no tab stops: a tab's own advance (to the next stop of a screen's layout) made
// a short text wider than its box, which then lost what followed the tab.
QString TextoDibujado(const QString& texto);

// Texts that wrap (items that grow): broken at word boundaries, and inside a word
// that is longer than the width, so that nothing of it is lost. Line breaks of the
// text (CR LF, LF, CR) start a new line. Measures are in pixels of `dispositivo`.
double AltoTextoAjustado(const QFont& fuente, QPaintDevice* dispositivo, double ancho, const QString& texto);
// Draws such a text in `r` with the painter's font and pen: one block centred
// vertically when it fits, from the top when it does not.
void DibujarTextoAjustado(QPainter& p, const QRectF& r, Qt::Alignment horizontal, const QString& texto);

// Serialises a composed report into our document file (JSON) and back; the file
// keeps the pages as drawn, pictures included, so it can be converted later.
QByteArray GuardarDocumento(const Documento& d);
Documento LeerDocumento(const QByteArray& datos);  // throws ErrSalida when invalid

}  // namespace informes
