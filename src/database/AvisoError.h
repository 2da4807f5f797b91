#pragma once
// The texts of the error box and of its QVERR.LOG line, the same for the access
// layer's box and the core's box.
#include <QString>

namespace aviso_error {

// The box's text: "Ha ocurrido el Siguiente Error (<numero>) <descripcion>", the
// description as given.
QString Texto(long numero, const QString& descripcion);

// The box's title: "<origen><rutina> Aviso al operador!!! - <marca> ", where `rutina`
// is " - <name>" or empty and `marca` tells which box it is.
QString Titulo(const QString& origen, const QString& rutina, int marca);

// The word written for an answer of the box ("Reintentar", "Ignorar", "Sí", ...);
// empty for an answer without a word.
QString PalabraRespuesta(int respuesta);

// The QVERR.LOG line (without its CR LF), stamped with the current date and time:
// "MM-dd-yyyy HH:mm:ss Rutina: <rutina> Mensaje <mensaje> Respondió : <answer word>".
// `rutina` and `mensaje` are written as given.
QString LineaRegistro(const QString& rutina, const QString& mensaje, int respuesta);

}  // namespace aviso_error
