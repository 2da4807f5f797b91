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
    double alto = 0;  // mm; 0: the document's height (a roll's pages each have their own)
};

struct Documento {
    QString titulo;
    double ancho = 210, alto = 297;  // mm (a roll's height is its content's)
    std::vector<PaginaDocumento> paginas;
    double AltoPagina(int i) const {
        return i >= 0 && i < int(paginas.size()) && paginas[i].alto > 0 ? paginas[i].alto : alto;
    }
    // Every text on every page, in drawing order (for tests and the text exports).
    QStringList Textos() const;
};

// The Qt font of a layout font. Ligatures are kept off so that the text of an output
// (a PDF read by a program, a search) has the letters as written.
QFont FuenteQt(const Fuente& f);

// Serialises a composed report into our document file (JSON) and back; the file
// keeps the pages as drawn, pictures included, so it can be converted later.
QByteArray GuardarDocumento(const Documento& d);
Documento LeerDocumento(const QByteArray& datos);  // throws ErrSalida when invalid

}  // namespace informes
