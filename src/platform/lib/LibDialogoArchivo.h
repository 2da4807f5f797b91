#pragma once
// The file-open dialog of the suite's library, shown through the dialog service.
// Set TituloDialogo, Filtro ("Description|*.ext;*.ext2|..."), IndiceFiltro (1-based,
// the filter offered first), Opciones and CarpetaInicial, call MostrarAbrir, then
// read NombreArchivo (the chosen path, "" on cancel) and Cancelado.
#include <QString>

class LibDialogoArchivo {
public:
    QString TituloDialogo;
    QString Filtro;
    int IndiceFiltro = 1;
    long Opciones = 0;  // kept for the callers; the dialog takes no options
    QString CarpetaInicial;

    QString NombreArchivo;
    bool Cancelado = false;

    // Shows the dialog; true when a file was chosen.
    bool MostrarAbrir();

    // The filter text as the dialog gets it: the pair number IndiceFiltro first,
    // the others after it in their order.
    QString FiltroOrdenado() const;
};
