#include "platform/lib/NumerosEnLetras.h"

#include <QStringList>

#include <vector>

namespace numeros_en_letras {

namespace {

const char* const kUnidades[] = {"", "un", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
const char* const kDecenas[] = {"",          "diez",    "veinte",  "treinta", "cuarenta",
                                "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
// What goes before the units in 16..99: "dieci" + "siete", "treinta y " + "un".
const char* const kPrefijos[] = {"",           "dieci",      "veinti",     "treinta y ", "cuarenta y ",
                                 "cincuenta y ", "sesenta y ", "setenta y ", "ochenta y ", "noventa y "};
const char* const kOnceAQuince[] = {"once", "doce", "trece", "catorce", "quince"};
const char* const kCentenas[] = {"",           "ciento",      "doscientos",  "trescientos", "cuatrocientos",
                                 "quinientos", "seiscientos", "setecientos", "ochocientos", "novecientos"};

// The scales of the long count: 10^6, 10^12, 10^18, ... (singular, plural).
const char* const kEscalasSingular[] = {"", "millón", "billón", "trillón", "cuatrillón", "quintillón",
                                        "sextillón", "septillón", "octillón", "nonillón", "decillón"};
const char* const kEscalasPlural[] = {"", "millones", "billones", "trillones", "cuatrillones", "quintillones",
                                      "sextillones", "septillones", "octillones", "nonillones", "decillones"};
constexpr int kEscalaMaxima = 10;  // decillones: groups of six digits 0..10

// 1..99 in one word or in "treinta y un" form.
QString DecenasEnLetras(int t, bool acentos) {
    const int d = t / 10, u = t % 10;
    if (u == 0) return QString::fromUtf8(kDecenas[d]);
    if (t >= 11 && t <= 15) return QString::fromUtf8(kOnceAQuince[t - 11]);
    if (acentos) {
        switch (t) {
        case 16: return QString::fromUtf8("dieciséis");
        case 21: return QString::fromUtf8("veintiún");
        case 22: return QString::fromUtf8("veintidós");
        case 23: return QString::fromUtf8("veintitrés");
        case 26: return QString::fromUtf8("veintiséis");
        default: break;
        }
    }
    return QString::fromUtf8(kPrefijos[d]) + QString::fromUtf8(kUnidades[u]);
}

// The words of a group of three digits (1..999) appended to `palabras`.
void GrupoEnLetras(int n, const Estilo& estilo, QStringList& palabras) {
    const int h = n / 100, t = n % 100;
    if (n == 100) {
        palabras << QStringLiteral("cien");
        return;
    }
    if (h > 0) palabras << QString::fromUtf8(kCentenas[h]);
    if (t > 0) palabras << DecenasEnLetras(t, estilo.acentos);
}

// The words of a whole number given as its digits (no leading zeros, not zero),
// appended to `palabras`. The number is cut into groups of six digits from the right:
// the units (up to 999,999), the millions, the billions (10^12) and so on. Within a
// group of six, the upper three digits are thousands ("veintiun mil"). A group of six
// worth exactly one is "un millón", "un billón"; more is "dos millones",
// "mil millones". A group of thousands worth one is "mil" at the number's top and,
// by the style, "un mil" or "mil" below it.
// `conTope`: these digits hold the number's top group (false for the lower part of
// a number longer than the scales).
void Palabras(const QString& digitos, bool conTope, const Estilo& estilo, QStringList& palabras) {
    const int maxDigitos = (kEscalaMaxima + 1) * 6;
    if (digitos.size() > maxDigitos) {
        // Beyond the last scale: that many of the last scale.
        const QString alto = digitos.left(digitos.size() - kEscalaMaxima * 6);
        QString bajo = digitos.right(kEscalaMaxima * 6);
        qsizetype z = 0;
        while (z < bajo.size() && bajo.at(z) == QLatin1Char('0')) ++z;
        bajo = bajo.mid(z);
        if (alto == QLatin1String("1")) {
            palabras << QStringLiteral("un") << QString::fromUtf8(kEscalasSingular[kEscalaMaxima]);
        } else {
            Palabras(alto, conTope, estilo, palabras);
            palabras << QString::fromUtf8(kEscalasPlural[kEscalaMaxima]);
        }
        if (!bajo.isEmpty()) Palabras(bajo, false, estilo, palabras);
        return;
    }
    // Groups of three digits from the right.
    std::vector<int> grupos;
    for (qsizetype fin = digitos.size(); fin > 0; fin -= 3) {
        const qsizetype ini = fin >= 3 ? fin - 3 : 0;
        grupos.push_back(digitos.mid(ini, fin - ini).toInt());
    }
    int tope = static_cast<int>(grupos.size()) - 1;
    while (tope > 0 && grupos[static_cast<size_t>(tope)] == 0) --tope;
    if (!conTope) tope = -1;
    auto grupo = [&](int i) { return i < static_cast<int>(grupos.size()) ? grupos[static_cast<size_t>(i)] : 0; };

    // Blocks of six digits from the top down.
    const int bloques = (static_cast<int>(grupos.size()) + 1) / 2;
    for (int k = bloques - 1; k >= 0; --k) {
        const int bajo = grupo(2 * k), alto = grupo(2 * k + 1);
        if (k > 0 && alto == 0 && bajo == 0) continue;
        if (k > 0 && alto == 0 && bajo == 1) {
            palabras << QStringLiteral("un") << QString::fromUtf8(kEscalasSingular[k]);
            continue;
        }
        if (alto != 0) {
            const bool sinUn = alto == 1 && (!estilo.unMilDebajoDelTope || 2 * k + 1 == tope);
            if (!sinUn) GrupoEnLetras(alto, estilo, palabras);
            palabras << QStringLiteral("mil");
        }
        if (bajo != 0) GrupoEnLetras(bajo, estilo, palabras);
        if (k > 0) palabras << QString::fromUtf8(kEscalasPlural[k]);
    }
}

}  // namespace

QString DigitosEnLetras(const QString& digitos, const Estilo& estilo) {
    qsizetype z = 0;
    while (z < digitos.size() && digitos.at(z) == QLatin1Char('0')) ++z;
    if (z == digitos.size()) return QStringLiteral("cero");
    QStringList palabras;
    Palabras(digitos.mid(z), true, estilo, palabras);
    return palabras.join(QLatin1Char(' '));
}

}  // namespace numeros_en_letras
