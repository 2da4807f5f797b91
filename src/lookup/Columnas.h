#pragma once
// Geometry of the list lookup window: the column width of a field, the layout the
// window takes from its column widths, the table name a statement is saved under,
// and the width file CONSULTASLEN.QVX in which the column widths of each table are
// kept between lookups.
//
// The width file: in the program folder, Windows-1252 text, one entry a line:
// "<table>","<w1>|<w2>|...|" (CR LF). The widths are twips in the workstation's
// number form. Saving keeps one entry per table (the saved one last); reading
// applies every entry of the table in turn.
#include "platform/ado/ado.h"

#include <QList>
#include <QString>
#include <vector>

// The width of a field's column in characters: its defined size, 12 for currency
// and numeric fields, at most 60.
int AnchoCampoEnCaracteres(const ado::Field& campo);

// The table name of a statement (the statement as the window keeps it, with its
// trailing blank): the text after the first "from" up to the next blank, trimmed.
// Error 5 when no blank follows.
QString NombreTablaDeSentencia(const QString& sql);

// The full path of the width file and of its scratch file.
QString ArchivoAnchosColumnas();
QString ArchivoAnchosAuxiliar();

struct EntradaAnchos {
    QString tabla;
    QString anchos;  // "w1|w2|...|"
};

// Every entry of a width file, in its order. Raises the file errors.
std::vector<EntradaAnchos> LeerEntradasAnchos(const QString& ruta);
// The line of one entry (without its CR LF).
QString LineaEntradaAnchos(const EntradaAnchos& entrada);
// Field 2 of an entry: each width in twips followed by "|".
QString TextoAnchos(const QList<double>& anchosTwips);
// Saves the entry of `tabla` in the width file `ruta`: the other tables' entries
// are copied in their order to the scratch file `auxiliar`, this table's entry is
// written last, and the scratch file takes the width file's place. Raises the file
// errors (the width file is left as it was).
void GrabarEntradaAnchos(const QString& ruta, const QString& auxiliar, const QString& tabla,
                         const QList<double>& anchosTwips);

// The layout the window takes from its columns (all sizes in twips).
struct GeometriaColumnas {
    QList<double> izquierdaCajas;  // each search box at its column's left edge
    QList<double> anchoCajas;      // and as wide as the column less 50
    double total = 0;              // the columns' widths summed
    double anchoLista = 0;         // total + 360
    double anchoPanel = 0;         // total rounded + 360
    double anchoBarra = 0;         // total
    int maximoBarra = 0;           // 32700, or (panel + 480) x 0.6 rounded
    double anchoVentana = 0;       // list + 280, or the screen less 480
};
GeometriaColumnas CalcularGeometria(const QList<double>& anchosTwips, double anchoPantallaTwips);

// The places and sizes the window's controls take when the window is resized
// (twips). The inputs are the window's size and the sizes of the controls that
// keep theirs.
struct DisposicionVentana {
    double picAlto = 0, picAncho = 0;
    double listaAlto = 0, listaAncho = 0;
    double frameArriba = 0, frameIzquierda = 0, frameAncho = 0;
    double barraArriba = 0, barraAncho = 0;
    double aceptarIzquierda = 0, aceptarAncho = 0;
    double cancelarIzquierda = 0, cancelarAncho = 0;
    double nuevaIzquierda = 0;
    double etiquetaAncho = 0;
};
struct MedidasVentana {
    double ancho = 0, alto = 0;          // the window
    double frameAlto = 0;                // Frame1
    double barraAlto = 0;                // HScroll1
    double aceptarAncho = 0;             // CmdAceptar
    double cancelarAncho = 0;            // CmdCancelar
    double nuevoAncho = 0;               // CmdNuevo
    bool nuevaVisible = true;            // CmdNueva shown
};
DisposicionVentana CalcularDisposicion(const MedidasVentana& m);
