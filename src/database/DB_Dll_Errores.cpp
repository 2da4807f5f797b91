// DB_Dll: the error box with its QVERR.LOG line, and the table-synonym rewrite.
#include "database/DB_Dll.h"

#include "database/AvisoError.h"
#include "database/DB_Dll_Texto.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/lib/Caracteres.h"
#include "platform/lib/Texto1252.h"

#include <QStringList>

#include <algorithm>
#include <vector>

using plataforma::ErrorVB;

int16_t DB_Dll::TratamientoErrores(const ErrorVB& CodErr, const QVariant& Botones, const QVariant& Rutina) {
    QString archivo = gLogErr;
    if (archivo.isEmpty()) {
        QString carpeta = plataforma::Entorno::CarpetaPrograma();
        if (!carpeta.endsWith(u'/') && !carpeta.endsWith(u'\\')) carpeta += u'/';
        archivo = carpeta + QStringLiteral("QVERR.LOG");
    }
    const QString texto = aviso_error::Texto(CodErr.Number, TextoSeguro(CodErr.Description.trimmed()));
    QString rutina;
    if (Rutina.isValid()) rutina = QStringLiteral(" - ") + Rutina.toString();
    const QString titulo = aviso_error::Titulo(CodErr.Source, rutina, 5);
    const int estilo = Botones.isValid() ? Botones.toInt() : 18;
    if (CodErr.Number == 0) return 0;

    const int respuesta = plataforma::MsgBox(texto, estilo, titulo);

    const QString linea = aviso_error::LineaRegistro(rutina.trimmed(), texto.trimmed(), respuesta);
    try {
        texto1252::AgregarLinea(archivo, linea);  // a lost line does not change the answer
    } catch (const ErrorVB&) {
    }
    return static_cast<int16_t>(respuesta);
}

namespace {

struct Sinonimo {
    const char* base;
    const char* restringido;
    enum Condicion { Siempre, SalvoDeposito, SalvoFamilias } condicion;
};

// In the order in which the rewrite applies them.
constexpr Sinonimo kSinonimos[] = {
    {"MA_CUENTAS", "SS_MA_CUENTAS", Sinonimo::Siempre},
    {"V_TA_DEPOSITO", "SS_V_TA_DEPOSITO", Sinonimo::SalvoDeposito},
    {"MV_ASIENTOS", "SS_MV_ASIENTOS", Sinonimo::Siempre},
    {"V_TA_FAMILIAS", "SS_V_TA_FAMILIAS", Sinonimo::SalvoFamilias},
    {"V_TA_CAJAS", "SS_V_TA_CAJAS", Sinonimo::Siempre},
    {"AC_CUENTASDIARIO", "SS_AC_CUENTASDIARIO", Sinonimo::Siempre},
    {"AC_CUENTASDIARIO_CCOSTO", "SS_AC_CUENTAS_DIARIO_CCOSTO", Sinonimo::Siempre},
};

// Programs of the suite that read the real deposit and family views.
const QStringList& ProgramasConDepositos() {
    static const QStringList l{QStringLiteral("MERVASTO"), QStringLiteral("LUNDAVE")};
    return l;
}
const QStringList& ProgramasConFamilias() {
    static const QStringList l{QStringLiteral("TRELMANO"), QStringLiteral("VARDINEL")};
    return l;
}

// Whether `texto` may hold the name of a table the rewrite replaces (letter case
// aside, as it looks for them): each name holds a "_" between two characters, and a
// text that holds the name holds those two (case folded) around one of its "_". Most
// statements name none of them, and each look for a name, letter case aside, costs
// about as much as reading the statement many times over.
bool PuedeNombrarSinonimo(const QString& texto) {
    struct Clave {
        char16_t antes = 0, despues = 0;
    };
    // (none: a name without such a "_", which any text may hold)
    static const std::vector<Clave> claves = [] {
        std::vector<Clave> r;
        for (const Sinonimo& fila : kSinonimos) {
            const QString base = QString::fromLatin1(fila.base);
            const qsizetype i = base.indexOf(u'_');
            if (i < 1 || i + 1 >= base.size()) return std::vector<Clave>{};
            const Clave c{base[i - 1].toCaseFolded().unicode(), base[i + 1].toCaseFolded().unicode()};
            if (std::none_of(r.begin(), r.end(), [&](const Clave& o) { return o.antes == c.antes && o.despues == c.despues; }))
                r.push_back(c);
        }
        return r;
    }();
    if (claves.empty()) return true;
    const char16_t* d = reinterpret_cast<const char16_t*>(texto.constData());
    const qsizetype n = texto.size();
    auto plegada = [](char16_t c) -> char16_t {
        if (c < 0x80) return c >= u'A' && c <= u'Z' ? char16_t(c | 0x20) : c;
        return QChar::toCaseFolded(c);
    };
    auto candidata = [&](qsizetype i) {  // the "_" at i, with a character on each side
        const char16_t antes = plegada(d[i - 1]), despues = plegada(d[i + 1]);
        for (const Clave& c : claves)
            if (c.antes == antes && c.despues == despues) return true;
        return false;
    };
    for (qsizetype i = vb::PosicionAscii(texto, '_', 1); i >= 0 && i + 1 < n; i = vb::PosicionAscii(texto, '_', i + 1))
        if (candidata(i)) return true;
    return false;
}

}  // namespace

QString DB_Dll::SS_TSinonimos(QString Sentencia) const {
    using dbtexto::Reemplazar;
    if (gEsAdmin || !PuedeNombrarSinonimo(Sentencia)) return dbtexto::QuitarMarcaAdmin(std::move(Sentencia));
    if (dbtexto::Contiene(Sentencia, QStringLiteral("MV_ASIENTOS")) && !gConfidencialidad)
        return dbtexto::QuitarMarcaAdmin(std::move(Sentencia));

    QString programa;
    QString s = Sentencia;
    for (const Sinonimo& fila : kSinonimos) {
        // every text a row replaces holds its table's name: a statement without it is left as it is
        if (!s.contains(QLatin1String(fila.base), Qt::CaseInsensitive)) continue;
        if (fila.condicion != Sinonimo::Siempre && programa.isEmpty()) programa = NombrePrograma();
        if (fila.condicion == Sinonimo::SalvoDeposito &&
            ProgramasConDepositos().contains(programa, Qt::CaseInsensitive))
            continue;
        if (fila.condicion == Sinonimo::SalvoFamilias &&
            ProgramasConFamilias().contains(programa, Qt::CaseInsensitive))
            continue;
        const QString base = QString::fromLatin1(fila.base);
        const QString restringido = QString::fromLatin1(fila.restringido);
        static const char* const kAntes[] = {" ", "(", " ", "(", ","};
        static const char* const kDespues[] = {" ", " ", ".", ".", "."};
        for (int i = 0; i < 5; ++i) {
            const QString a = QString::fromLatin1(kAntes[i]), d = QString::fromLatin1(kDespues[i]);
            s = Reemplazar(s, a + base + d, a + restringido + d);
        }
        if (base == QLatin1String("MA_CUENTAS")) {
            s = Reemplazar(s, QStringLiteral("{MA_CUENTAS."), QStringLiteral("{SS_MA_CUENTAS."));
            s = Reemplazar(s, QStringLiteral("@Admin_MA_CUENTAS"), QStringLiteral("MA_CUENTAS"));
        }
    }
    return dbtexto::QuitarMarcaAdmin(s);
}
