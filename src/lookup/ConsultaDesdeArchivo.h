#pragma once
// A picker over the list lookup window that lists the lines of a text file, one
// row a line, and returns the line the operator accepts.
#include <QString>
#include <QVariant>

// `Titulo`: the window's caption and the list's column header. `QueArchivo`: the
// text file (Windows-1252). `Separador` is not used: a line is never split.
// Returns the accepted line; "" when the file is missing (after the message
// "No existe el archivo <file> que desea consultar consulta ") or on cancel.
QString ConsultaDesdeArchivo(const QString& Titulo, const QString& QueArchivo,
                             const QVariant& Separador = QVariant());
