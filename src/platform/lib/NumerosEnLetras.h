#pragma once
// Whole numbers spelled out in Spanish words, of any length: groups of three digits
// ("ciento veintitres"), thousands ("dos mil"), and the scales of the long count of
// six digits each ("un millón", "dos billones", ... up to "decillones"; a number
// longer than that is spelled as so many decillones).
//
// Two forms are written: the amounts printed on vouchers and receipts
// ("veintiun", "dieciseis", "dos millones un mil") and the library's form
// ("veintiún", "dieciséis", "dos millones mil"). Their differences are the
// options of Estilo.
#include <QString>

namespace numeros_en_letras {

struct Estilo {
    // The words of 16 to 29 with their written accents ("dieciséis", "veintiún",
    // "veintidós", "veintitrés", "veintiséis"); without them "dieciseis", "veintiun", ...
    bool acentos = false;
    // A group of thousands worth one below the number's top keeps its "un"
    // ("dos millones un mil"); without this it is "mil" wherever it stands
    // ("dos millones mil"). At the top it is always "mil" (1,000 is "mil",
    // 1,000,000,000 "mil millones").
    bool unMilDebajoDelTope = true;
};

// The form of the amounts in words of vouchers and receipts.
constexpr Estilo EstiloImportes{false, true};
// The library's form.
constexpr Estilo EstiloBiblioteca{true, false};

// The words of a whole number given as its decimal digits ("1234567", leading zeros
// allowed), blanks single and trimmed; "cero" when there are no digits or only zeros.
// Anything but ASCII digits is not expected in `digitos`.
QString DigitosEnLetras(const QString& digitos, const Estilo& estilo);

}  // namespace numeros_en_letras
