/*
 * Splits bar-separated texts of serial or lot numbers and of their quantities into lists, then
 * pairs the two lists by position to keep the numbers whose quantity is positive.
 * Cuenta_Series_Lotes calls Cuenta_Series_Y_Lotes once for each text, and both trim with Recortar,
 * which strips spaces only.
 */
#include "core/SeriesLotes.h"

#include "core/Moneda.h"

namespace {

// Blanks only, as the list fields are padded.
QString Recortar(const QString& s) {
    qsizetype i = 0, n = s.size();
    while (i < n && s.at(i) == QLatin1Char(' ')) ++i;
    while (n > i && s.at(n - 1) == QLatin1Char(' ')) --n;
    return s.mid(i, n - i);
}

}  // namespace

void Cuenta_Series_Y_Lotes(const QString& Texto, QStringList& Lista) {
    Lista = QStringList{QString()};
    QString s = Recortar(Texto);
    if (s.startsWith(QLatin1Char('|'))) s.remove(0, 1);
    qsizetype p = s.indexOf(QLatin1Char('|'));
    if (p < 0) {
        if (!s.isEmpty()) {
            Lista.last() = Recortar(s);
            Lista.append(QString());
        }
        return;
    }
    for (;;) {
        // Example: "A|B|" gives A, B and the trailing empty element; the empty rest after the last
        // bar ends the loop.
        Lista.last() = Recortar(s.left(p));
        Lista.append(QString());
        s = s.mid(p + 1);
        if (Recortar(s).isEmpty()) break;
        p = s.indexOf(QLatin1Char('|'));
        if (p < 0) p = s.size();
    }
}

QString Cuenta_Series_Lotes(QString& Numeros, const QString& Cantidades) {
    Numeros.remove(QChar(0xFF));
    QStringList cantidades, numeros;
    Cuenta_Series_Y_Lotes(Cantidades, cantidades);
    Cuenta_Series_Y_Lotes(Numeros, numeros);
    // With no quantity text at all, every quantity is blank, so no number passes the test below.
    if (Cantidades.isEmpty() && !Numeros.isEmpty()) {
        cantidades.clear();
        for (qsizetype i = 0; i < numeros.size(); ++i) cantidades.append(QString());
    }
    // The regional settings are taken once and used for every quantity.
    const Regional regional = Regional::Actual();
    QString resultado;
    for (qsizetype i = 0; i < numeros.size(); ++i) {
        if (i >= cantidades.size()) continue;
        if (TextoAMonedaRegional(cantidades.at(i), regional) > Moneda())
            resultado += numeros.at(i) + QLatin1Char(' ');
    }
    return resultado;
}

bool ContieneApostrofe(const QString& Texto) { return Texto.contains(QLatin1Char('\'')); }
