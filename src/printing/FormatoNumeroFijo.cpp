#include "printing/FormatoNumeroFijo.h"

#include "core/FormatosNumero.h"
#include "platform/error.h"
#include "platform/lib/vb.h"

#include <cmath>

namespace {

[[noreturn]] void LlamadaNoValida() {
    throw plataforma::ErrorVB(vb::ErrLlamadaNoValida, QStringLiteral("Argumento o llamada a procedimiento no válida"));
}

// The text read as a number (Val), rounded to a whole number with halves away from
// zero, written with at least `enteros` digits and a leading "-" when negative.
QString ParteEntera(const QString& texto, qint16 enteros) {
    double valor = std::round(vb::Val(texto));
    if (valor == 0) valor = 0;  // no "-0"
    QString cifras = QString::number(std::fabs(valor), 'f', 0);
    if (cifras.size() < enteros) cifras = QString(enteros - cifras.size(), QLatin1Char('0')) + cifras;
    return valor < 0 ? QLatin1Char('-') + cifras : cifras;
}

// True when the text, blanks, tabs and line feeds aside, is a minus sign alone or
// followed by digits that are all zeros ("-", "-0", " - 00").
bool EsCeroNegativo(const QString& texto) {
    QString t;
    for (QChar c : texto)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n')) t += c;
    if (t.isEmpty() || t.at(0) != QLatin1Char('-')) return false;
    for (qsizetype i = 1; i < t.size(); ++i)
        if (t.at(i) != QLatin1Char('0')) return false;
    return true;
}

}  // namespace

QString FormatoNroAS400(QString Numero, qint16 Enteros, qint16 Decimales) {
    const QString separador = SeparadorDecimal() == QLatin1String(",") ? QStringLiteral(",") : QStringLiteral(".");
    if (Enteros < 0) LlamadaNoValida();

    const qsizetype p = Numero.indexOf(separador);
    QString entera;
    QString decimal;
    if (p < 0) {
        entera = ParteEntera(Numero, Enteros);
        if (Decimales < 0) LlamadaNoValida();
        decimal = QString(Decimales, QLatin1Char('0'));
    } else {
        const QString antes = Numero.left(p);
        entera = ParteEntera(antes, Enteros);
        if (Decimales < 0) LlamadaNoValida();
        decimal = Numero.mid(p + separador.size());
        const qsizetype largo = vb::Trim(decimal).size();
        if (largo < Decimales) decimal += QString(Decimales - largo, QLatin1Char('0'));
        else decimal = decimal.left(Decimales);
        // A negative amount above -1 ("-0,5") has an integer part that reads as zero:
        // its sign goes in front of the zeros, or the amount would print as positive.
        const QString cifras = vb::Trim(decimal);
        bool conValor = false;
        for (QChar c : cifras)
            if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) conValor = true;
        if (conValor && EsCeroNegativo(antes)) entera = QLatin1Char('-') + entera;
    }
    return entera + vb::Trim(decimal);
}
