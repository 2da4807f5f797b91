// The rewrite of a connection and its cache of forms: a statement rewrites through
// the cache, after others of its form with other literal values, exactly as it does
// worked out alone (the same SQL, parameters, column types, errors), and the second
// time it is asked for it is taken from the cache. The input is a statement or batch
// (the seeds are the program's own); its literals are filled with other values, taken
// from a list of the values that matter to the rewrite and from the input itself.
#include "comun.h"
#include "demo/demo.h"
#include "platform/ado/dialecto.h"
#include "platform/ado/lexico.h"

#include <QFile>

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

using namespace ado::dialecto;

namespace {

// The demo company's schema: the tables and views the program's statements name.
std::shared_ptr<const Esquema> EsquemaDemo() {
    static const std::shared_ptr<const Esquema> e = [] {
        fuzz::IniciarQt();
        const QString ruta = fuzz::Archivo(nullptr, 0, QStringLiteral("demo.sqlite"));
        QFile::remove(ruta);
        const QString error = demo::CrearBaseDemo(ruta);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "demo: %s\n", qPrintable(error));
            std::abort();
        }
        sqlite3* db = nullptr;
        sqlite3_open_v2(ruta.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        auto r = std::make_shared<Esquema>(LeerEsquema(db));
        sqlite3_close(db);
        return r;
    }();
    return e;
}

const char* const kValores[] = {"",         " ",          "abc",        "it''s",        "31/12/2024",    "1/2/2024 10:30",
                                "20241231", "20241231 10:30", "2024-12-31T10:30:00", "2024-12-31", "15/03/24 10:30", "12",
                                "1.50",     "0001",       "%x%",        "[a-c]%",       "ñandú",         "OC",
                                "9990%",    "000100000001A", "2024-02-30", "31/12/1752",  "x'' OR ''1''=''1"};

// The text with each literal's contents replaced: a value of the list or a piece of the
// input (quotes doubled), chosen by `semilla`; and each number written with its digits
// alone with other digits in their places (most often a number of the same type).
QString OtrosValores(const QString& texto, const std::vector<Token>& tokens, std::uint64_t semilla, QStringView entrada) {
    QString r;
    qsizetype desde = 0;
    for (const Token& t : tokens) {
        if (t.clase == Clase::Numero && ClaseDeNumero(QStringView(texto).mid(t.ini, t.largo)) != 0) {
            r += QStringView(texto).mid(desde, t.ini - desde);
            for (qsizetype k = t.ini; k < t.fin(); ++k) {
                semilla = semilla * 6364136223846793005ULL + 1442695040888963407ULL;
                r += texto[k] == QLatin1Char('.') ? QChar(u'.') : QChar(static_cast<char16_t>(u'0' + (semilla >> 33) % 10));
            }
            desde = t.fin();
            continue;
        }
        if (t.clase != Clase::Cadena || (t.marcas & kAbierto)) continue;
        const qsizetype comilla = t.ini + ((t.marcas & kNacional) ? 1 : 0);
        r += QStringView(texto).mid(desde, comilla + 1 - desde);
        semilla = semilla * 6364136223846793005ULL + 1442695040888963407ULL;
        const std::uint64_t x = semilla >> 33;
        if (x % 4 == 0 && !entrada.isEmpty()) {
            const qsizetype a = static_cast<qsizetype>((x / 4) % static_cast<std::uint64_t>(entrada.size()));
            r += entrada.mid(a, 12).toString().replace(QLatin1Char('\''), QLatin1String("''"));
        } else {
            r += QString::fromUtf8(kValores[(x / 4) % (sizeof(kValores) / sizeof(kValores[0]))]);
        }
        r += QLatin1Char('\'');
        desde = t.fin();
    }
    r += QStringView(texto).mid(desde);
    return r;
}

[[noreturn]] void Diferencia(const QString& texto, const char* que, const QString& a, const QString& b) {
    std::fprintf(stderr, "\n%s differs for:\n%s\ncache: %s\nalone: %s\n", que, qPrintable(texto), qPrintable(a), qPrintable(b));
    std::abort();
}

// Whether `escrita` is `conParametros` with each parameter ?N written in its place as a
// literal holding the parameter's value (quoted, or a number as it is).
bool ConSusValoresEscritos(const Traduccion& conParametros, const Traduccion& escrita) {
    const QString& p = conParametros.sql;
    const QString& e = escrita.sql;
    qsizetype i = 0, j = 0;
    bool comillas = false;
    while (i < p.size()) {
        const QChar c = p[i];
        if (c == QLatin1Char('\'')) comillas = !comillas;
        if (comillas || c != QLatin1Char('?') || i + 1 >= p.size() || !p[i + 1].isDigit()) {
            if (j >= e.size() || e[j] != c) return false;
            ++i, ++j;
            continue;
        }
        qsizetype k = i + 1;
        while (k < p.size() && p[k].isDigit()) ++k;
        const int n = p.mid(i + 1, k - i - 1).toInt();
        if (n < 1 || n > conParametros.parametros.size()) return false;
        const QString& valor = conParametros.parametros[n - 1];
        // the literal written at j: 'text' (with '' for ') or a number
        QString leido;
        if (j < e.size() && e[j] == QLatin1Char('N') && j + 1 < e.size() && e[j + 1] == QLatin1Char('\'')) ++j;
        if (j < e.size() && e[j] == QLatin1Char('\'')) {
            ++j;
            while (j < e.size()) {
                if (e[j] == QLatin1Char('\'')) {
                    if (j + 1 < e.size() && e[j + 1] == QLatin1Char('\'')) {
                        leido += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                leido += e[j++];
            }
            if (j >= e.size()) return false;
            ++j;
        } else {
            while (j < e.size() && (e[j].isDigit() || e[j] == QLatin1Char('.') || e[j] == QLatin1Char('-') ||
                                    e[j] == QLatin1Char('+') || e[j] == QLatin1Char('e') || e[j] == QLatin1Char('E')))
                leido += e[j++];
            bool ok1 = false, ok2 = false;
            const double x = leido.toDouble(&ok1), y = valor.toDouble(&ok2);
            if (ok1 && ok2 && x == y) leido = valor;
        }
        if (leido != valor) return false;
        i = k;
    }
    return j == e.size();
}

void Igual(const QString& texto, const Traduccion& a, const Traduccion& b) {
    if (a.tipo != b.tipo) Diferencia(texto, "the kind", QString::number(a.tipo), QString::number(b.tipo));
    // A statement refused for a value fails alike both ways; the text kept beside the
    // refusal (to tell a missing name first) is not what runs.
    if (!a.error.isEmpty() && a.error == b.error) return;
    // A form whose values one of its rows may refuse is worked out anew with its values
    // written in (so that the refusal comes with its row): the same statement as the
    // one with parameters, each value in its place.
    const bool escritos = a.parametros.isEmpty() != b.parametros.isEmpty() &&
                          (a.parametros.isEmpty() ? ConSusValoresEscritos(b, a) : ConSusValoresEscritos(a, b));
    if (a.sql != b.sql && !escritos) Diferencia(texto, "the SQL", a.sql, b.sql);
    if (a.parametros != b.parametros && !escritos) Diferencia(texto, "the parameters", a.parametros.join('|'), b.parametros.join('|'));
    if (a.entonces != b.entonces || a.sino != b.sino) Diferencia(texto, "the branches", a.entonces + a.sino, b.entonces + b.sino);
    if (a.error != b.error) Diferencia(texto, "the error", a.error, b.error);
    if (a.tipos != b.tipos) Diferencia(texto, "the column types", QString::number(a.tipos.size()), QString::number(b.tipos.size()));
}

// The text through the connection's cache and worked out alone; then again, from the cache.
void Comparar(Traductor& conexion, const QString& texto) {
    Traductor sola;
    sola.FijarEsquema(EsquemaDemo());
    Traductor::Lote a = conexion.Dividir(texto);
    Traductor::Lote b = sola.Dividir(texto);
    if (a.Cantidad() != b.Cantidad()) Diferencia(texto, "the split", QString::number(a.Cantidad()), QString::number(b.Cantidad()));
    std::vector<Traduccion> primeras;
    for (int i = 0; i < a.Cantidad(); ++i) {
        if (a.Texto(i) != b.Texto(i)) Diferencia(texto, "a statement's text", a.Texto(i), b.Texto(i));
        primeras.push_back(a.Traducir(i));
        Igual(texto, primeras.back(), b.Traducir(i));
    }
    const std::uint64_t antes = conexion.Calculadas();
    Traductor::Lote c = conexion.Dividir(texto);
    for (int i = 0; i < c.Cantidad(); ++i) Igual(texto, c.Traducir(i), primeras[static_cast<size_t>(i)]);
    if (conexion.Calculadas() != antes) Diferencia(texto, "the second reading (not from the cache)", QString(), QString());
}

}  // namespace

// The demo company is made once, before the inputs (it takes longer than one input may).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EsquemaDemo();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
    if (n > 4000) return 0;
    static Traductor* conexion = [] {
        auto* t = new Traductor;
        t->FijarEsquema(EsquemaDemo());
        return t;
    }();
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(n));
    Comparar(*conexion, texto);
    std::vector<Token> tokens;
    Lexear(texto, tokens);
    std::uint64_t semilla = 1469598103934665603ULL;
    for (size_t k = 0; k < n; ++k) semilla = (semilla ^ datos[k]) * 1099511628211ULL;
    for (int vez = 0; vez < 4; ++vez) Comparar(*conexion, OtrosValores(texto, tokens, semilla + static_cast<std::uint64_t>(vez), texto));
    return 0;
}
