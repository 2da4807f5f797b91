#pragma once
// The report engine as one call: find and read the layout, turn the selection into a
// condition, read the rows on the connection, and compose the pages.
#include "platform/ado/ado.h"
#include "platform/informes/composicion.h"

#include <QDateTime>
#include <QStringList>

namespace informes {

struct Trabajo {
    QString disenio;      // layout name or path
    QString carpeta;      // the report folder
    QStringList formulas; // assignments NAME = 'value', in order (later ones win)
    QString seleccion;    // record-selection formula
    QStringList orden;    // sort fields "+{TABLE.FIELD}" / "-{TABLE.FIELD}", before the layout's order
    // Sub-reports that also take the selection (besides their links).
    QStringList subinformesConSeleccion;
    ado::ConnectionPtr conexion;
    QDateTime ahora;      // for {#FECHA} and {#HORA}; now when invalid
};

struct Resultado {
    Documento documento;
    std::shared_ptr<Disenio> disenio;
    QString consulta;  // the statement that read the rows
    int filas = 0;
};

// Throws plataforma::ErrorVB with the engine's error numbers (disenio.h).
Resultado Preparar(const Trabajo& t);

}  // namespace informes
