#include "core/FormatosNumero.h"

#include "core/Configuracion.h"
#include "core/Globales.h"
#include "platform/lib/NumerosEnLetras.h"
#include "platform/lib/ValorTexto.h"
#include "platform/lib/vb.h"

#include <QStringList>
#include <cmath>
#include <cstdint>

namespace {

// ---------------------------------------------------------------------------
// Configuration seams.
// ---------------------------------------------------------------------------
formatos::LectorAjuste& LectorAjustes() {
    static formatos::LectorAjuste lector;
    return lector;
}
formatos::LectorCantidadDecimales& LectorDecimales() {
    static formatos::LectorCantidadDecimales lector;
    return lector;
}

// ---------------------------------------------------------------------------
// Small text and number helpers.
// ---------------------------------------------------------------------------

// Trimming of blanks only (not tabs or line ends), as the money texts are trimmed.
QString RecortarDerecha(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
    return s.left(n);
}
QString Recortar(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char(' ')) ++i;
    return RecortarDerecha(s.mid(i));
}

// The number a text begins with: blanks skipped, "." as the decimal point; 0 when
// it does not begin with a number.
double NumeroInicial(const QString& texto) {
    QString t;
    for (QChar c : texto)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            t += c;
    qsizetype i = 0;
    QString n;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+'))) n += t.at(i++);
    bool punto = false;
    while (i < t.size() && ((t.at(i).isDigit() && t.at(i).unicode() < 128) || (!punto && t.at(i) == QLatin1Char('.')))) {
        if (t.at(i) == QLatin1Char('.')) punto = true;
        n += t.at(i++);
    }
    bool ok = false;
    const double v = n.toDouble(&ok);
    return ok ? v : 0.0;
}

// A variant taken as a number: numbers as they are, texts read in the regional form
// (error 13 when they are not numbers), Null raises error 94.
double NumeroDeVariante(const QVariant& v) {
    if (!v.isValid() || v.isNull()) throw plataforma::ErrorVB(94, QStringLiteral("Uso no válido de Null"));
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? -1.0 : 0.0;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const auto m = Moneda::Leer(v.toString());
        if (!m) throw plataforma::ErrorVB(13, QStringLiteral("No coinciden los tipos"));
        return m->ADouble();
    }
    default: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok) throw plataforma::ErrorVB(13, QStringLiteral("No coinciden los tipos"));
        return d;
    }
    }
}

// A whole number at least two digits wide, with its sign ("05", "-05", "100").
QString DosDigitos(int64_t n) {
    const bool negativo = n < 0;
    const uint64_t a = negativo ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    QString s = QString::number(a).rightJustified(2, QLatin1Char('0'));
    return negativo ? QStringLiteral("-") + s : s;
}

// Whether fifteen significant digits, the default text form of a real, give the real
// back.
bool QuinceCifrasExactas(double d) { return QString::number(d, 'g', 15).toDouble() == d; }

// A finite real in digits with "." for the decimal point: fifteen significant digits
// when they give it back, else the fewest that do, without an exponent.
QString DigitosDeReal(double d) {
    return QuinceCifrasExactas(d) ? QString::number(d, 'g', 15) : QString::number(d, 'f', QLocale::FloatingPointShortest);
}

// Fitted to exactly `ancho` characters: cut when longer, filled with blanks.
QString Ajustar(const QString& s, int ancho) {
    if (ancho <= 0) return QString();
    return s.size() >= ancho ? s.left(ancho) : s + QString(ancho - s.size(), QLatin1Char(' '));
}

}  // namespace

// ---------------------------------------------------------------------------
// Seams.
// ---------------------------------------------------------------------------
namespace formatos {

void FijarLectorAjustes(LectorAjuste lector) { LectorAjustes() = std::move(lector); }

QString LeerAjuste(const QString& clave) {
    if (LectorAjustes()) return LectorAjustes()(clave);
    return Cfg(clave);
}

void FijarCantidadDecimales(LectorCantidadDecimales lector) { LectorDecimales() = std::move(lector); }

QString CantidadDecimales() {
    if (LectorDecimales()) return LectorDecimales()();
    return gCantidadDecimales;
}

}  // namespace formatos

// ---------------------------------------------------------------------------
// FmtMoneda, SeparadorDecimal, FormatoHoras.
// ---------------------------------------------------------------------------
QString FmtMoneda(QString Valor, const QVariant& Decimales, const bool& Miles) {
    const double pedido = NumeroDeVariante(Decimales);
    if (pedido == -3) return Valor;
    const Regional regional = Regional::Actual();
    double d = pedido == -1 ? NumeroInicial(formatos::CantidadDecimales()) : pedido;
    d = std::nearbyint(d);  // a count with a fraction goes to the even whole number
    if (d == 0) d = regional.decimalesMoneda;
    if (d == -2) d = 0;
    if (d < 0 || d > 255) throw plataforma::ErrorVB(5, QStringLiteral("Argumento o llamada a procedimiento no válida"));
    // An amount past money's ends (a real read from a field, a sum) prints as itself.
    const ImporteExacto importe = ImporteExacto::Leer(Valor, regional).value_or(ImporteExacto());
    return importe.Texto(static_cast<int>(d), Miles, regional);
}

QString TextoImporte(const QVariant& valor) {
    if (valor.typeId() == QMetaType::Double) {
        const double d = valor.toDouble();
        if (std::isfinite(d) && !QuinceCifrasExactas(d))
            return DigitosDeReal(d).replace(QLatin1Char('.'), vb::PuntoDecimal());
    }
    return vb::ValorTexto(valor);
}

ImporteExacto ImporteDeReal(double valor) {
    if (!std::isfinite(valor)) throw plataforma::ErrorVB(6, QStringLiteral("Desbordamiento"));
    // CCur reads a real by its fifteen digits: one they write as another number keeps
    // its own digits, and so does one past money's ends.
    double real = valor;
    if (QuinceCifrasExactas(valor)) {
        try {
            real = vb::CCur(valor);
        } catch (const plataforma::ErrorVB& e) {
            if (e.Number != vb::ErrDesbordamiento) throw;
        }
    }
    return ImporteExacto::Leer(DigitosDeReal(real), Regional{}).value_or(ImporteExacto());
}

QString SeparadorDecimal() {
    return Regional::Actual().separadorDecimal.contains(QLatin1Char(',')) ? QStringLiteral(",")
                                                                           : QStringLiteral(".");
}

QString FormatoHoras(const QVariant& Minutos, int& Horas, int& RestoMinutos, const bool& ForzarDosPuntos) {
    QString s = formatos::LeerAjuste(QStringLiteral("SeparadorHora"));
    if (ForzarDosPuntos) s = QStringLiteral(":");
    if (Recortar(s).isEmpty()) s = QStringLiteral(":");
    const double minutos = NumeroDeVariante(Minutos);
    if (s != QLatin1String(".")) {
        const double redondo = std::nearbyint(minutos);  // ties to the even number
        if (!(redondo >= -2147483648.0 && redondo <= 2147483647.0))
            throw plataforma::ErrorVB(6, QStringLiteral("Desbordamiento"));
        const auto n = static_cast<int64_t>(redondo);
        const int64_t horas = n / 60, resto = n % 60;
        Horas = static_cast<int>(horas);
        RestoMinutos = static_cast<int>(resto);
        return DosDigitos(horas) + s + DosDigitos(resto);
    }
    // Decimal hours with two decimals and no leading zero below one hour.
    const double horas = minutos / 60.0;
    const double centesimos = std::round(std::fabs(horas) * 100.0);  // a half away from zero
    if (!std::isfinite(centesimos)) throw plataforma::ErrorVB(6, QStringLiteral("Desbordamiento"));
    // The hundredths as digits: a count of any size keeps all of them.
    const QString c = QString::number(centesimos, 'f', 0).rightJustified(3, QLatin1Char('0'));
    const QString enteras = c.left(c.size() - 2);
    QString texto = (enteras == QLatin1String("0") ? QString() : enteras) + Regional::Actual().separadorDecimal +
                    c.right(2);
    if (horas < 0 && centesimos != 0) texto.prepend(QLatin1Char('-'));
    return texto.replace(QLatin1Char(','), QLatin1Char('.'));
}

// ---------------------------------------------------------------------------
// Amounts in words.
// ---------------------------------------------------------------------------
void CargarPalabrasNumeros() {
    // The word tables are fixed in the spelling of numbers; nothing to load.
}

QString EnteroEnLetras(const QString& Texto) {
    // The text as a number in the regional form: a sign, digits with group
    // separators, a decimal part. Anything else reads as 0.
    const Regional regional = Regional::Actual();
    const QString s = Texto.trimmed();
    qsizetype i = 0;
    bool negativo = false;
    if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+'))) {
        negativo = s.at(i) == QLatin1Char('-');
        ++i;
    }
    QString enteros, fraccion;
    bool enFraccion = false, valido = true;
    const QString& dec = regional.separadorDecimal;
    const QString& grupo = regional.separadorMiles;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            (enFraccion ? fraccion : enteros) += c;
            ++i;
        } else if (!enFraccion && !dec.isEmpty() && s.mid(i, dec.size()) == dec) {
            enFraccion = true;
            i += dec.size();
        } else if (!enFraccion && !grupo.isEmpty() && !enteros.isEmpty() && s.mid(i, grupo.size()) == grupo) {
            i += grupo.size();
        } else {
            valido = false;
            break;
        }
    }
    if (!valido || (enteros.isEmpty() && fraccion.isEmpty())) return QStringLiteral("cero");
    qsizetype z = 0;
    while (z < enteros.size() && enteros.at(z) == QLatin1Char('0')) ++z;
    QString digitos = enteros.mid(z);
    if (digitos.isEmpty()) return QStringLiteral("cero");  // below one, whatever the sign
    // A fraction rounds the whole number, a half to the even one.
    if (!fraccion.isEmpty() && fraccion.at(0) >= QLatin1Char('5')) {
        bool masDeMedio = fraccion.at(0) > QLatin1Char('5');
        for (qsizetype k = 1; !masDeMedio && k < fraccion.size(); ++k)
            if (fraccion.at(k) != QLatin1Char('0')) masDeMedio = true;
        const bool impar = (digitos.back().digitValue() % 2) != 0;
        if (masDeMedio || impar) {
            qsizetype k = digitos.size() - 1;
            while (k >= 0 && digitos.at(k) == QLatin1Char('9')) digitos[k--] = QLatin1Char('0');
            if (k < 0) digitos.prepend(QLatin1Char('1'));
            else digitos[k] = QChar(digitos.at(k).unicode() + 1);
        }
    }
    QString texto = numeros_en_letras::DigitosEnLetras(digitos, numeros_en_letras::EstiloImportes);
    if (negativo) texto = QStringLiteral("menos ") + texto;
    return Recortar(texto);
}

QString ImporteEnLetras(QString Importe, const QVariant& Ancho, const std::optional<QString>& Moneda,
                        const std::optional<QString>& Sufijo) {
    const QString c = Moneda ? QLatin1Char(' ') + Recortar(*Moneda) + QLatin1Char(' ') : QStringLiteral(" ");
    const QString d = SeparadorDecimal();
    int ancho = 0;
    if (Ancho.isValid() && !Ancho.isNull()) {
        const double w = std::nearbyint(NumeroDeVariante(Ancho));
        if (!(w >= -32768.0 && w <= 32767.0)) throw plataforma::ErrorVB(6, QStringLiteral("Desbordamiento"));
        ancho = static_cast<int>(w);
    }
    // The cents' name the callers pass is prepared but not written: the cents read
    // as hundredths ("con 56/100").
    const QString sufijo = Sufijo ? QLatin1Char(' ') + Recortar(*Sufijo) : QString();
    Q_UNUSED(sufijo);
    Importe.remove(QLatin1Char(' '));
    const qsizetype p = Importe.indexOf(d);
    QString texto;
    if (p >= 0) {
        const QString entero = Importe.left(p);
        const QString centavos = (Importe.mid(p + d.size()) + QStringLiteral("000")).left(2);
        if (NumeroInicial(centavos) >= 1)
            texto = RecortarDerecha(EnteroEnLetras(entero) + c + QStringLiteral("con ") + centavos + QStringLiteral("/100"));
        else
            texto = RecortarDerecha(EnteroEnLetras(entero) + c);
        if (ancho != 0) texto = Ajustar(texto, ancho);
    } else {
        texto = RecortarDerecha(EnteroEnLetras(Importe) + c);
        if (ancho != 0) texto = Ajustar(texto, ancho);
        texto += QStringLiteral(" con 00/100");
    }
    return texto;
}
