/*
 * Builds the texts of the error box and of its log line by plain string joining; nothing here
 * shows the box or writes the file. LineaRegistro reads the clock through plataforma::Entorno and
 * uses PalabraRespuesta for the answer word. An answer code outside 2 to 7 therefore leaves that
 * word empty in the line.
 */
#include "database/AvisoError.h"

#include "platform/entorno.h"

#include <QDateTime>

namespace aviso_error {

QString Texto(long numero, const QString& descripcion) {
    return QStringLiteral("Ha ocurrido el Siguiente Error (") + QString::number(numero) + QStringLiteral(") ") +
           descripcion;
}

QString Titulo(const QString& origen, const QString& rutina, int marca) {
    return origen + rutina + QStringLiteral(" Aviso al operador!!! - ") + QString::number(marca) +
           QLatin1Char(' ');
}

QString PalabraRespuesta(int respuesta) {
    switch (respuesta) {
        case 4: return QStringLiteral("Reintentar");
        case 5: return QStringLiteral("Ignorar");
        case 3: return QStringLiteral("Abortar");
        case 2: return QStringLiteral("Cancelar");
        case 6: return QStringLiteral("Sí");
        case 7: return QStringLiteral("No");
        default: return QString();
    }
}

QString LineaRegistro(const QString& rutina, const QString& mensaje, int respuesta) {
    // The clock is read once, so the date and the time of a line come from the same instant.
    const QDateTime ahora = plataforma::Entorno::Ahora();
    return ahora.toString(QStringLiteral("MM-dd-yyyy")) + QStringLiteral(" ") +
           ahora.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" Rutina: ") + rutina +
           QStringLiteral(" Mensaje ") + mensaje + QStringLiteral(" Respondió : ") + PalabraRespuesta(respuesta);
}

}  // namespace aviso_error
