// Whole-number steps wherever a table keeps them: a check and a default are computed
// when a row is written, and a step past its type refuses the row with the server's
// 8115 (nothing written); a computed column is computed when it is read (the row is
// stored, its read fails with 8115), one PERSISTED when the row is written. The same
// for ALTER TABLE ... ADD. And chains of steps holding chains in parentheses, of any
// length and depth, give the server's answer. Each case on a fresh database, through
// Execute, the static recordset and the forward-only one.
#include "platform/ado/ado.h"
#include "support/soporte.h"
#include "support/tres_lecturas.h"

#include <string>
#include <vector>

using namespace ado;
using soporte::Lectura;

namespace {

const QVariant kNulo;
QVariant Entero(qlonglong v) { return v; }

std::string Repetir(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

struct Caso {
    const char* nombre;
    std::vector<std::string> preparar;  // run first, each must work
    std::string sentencia;              // the statement looked at
    long error = 0;                     // its native error (0: none)
    std::string consulta = {};          // what stands afterwards (read)
    std::vector<int> tipos = {};        // (-1: not looked at)
    std::vector<std::vector<QVariant>> filas = {};
};

class PasosGuardados : public soporte::PruebaConCarpeta {
protected:
    void Comprobar(const Caso& c, Lectura lectura, int vez) {
        SCOPED_TRACE(std::string(c.nombre) + " — " + soporte::NombreLectura(lectura) + " — " + c.sentencia);
        auto cn = soporte::AbrirEmbebida(Ruta(QStringLiteral("p%1.sqlite").arg(vez)));
        for (const std::string& p : c.preparar) cn->Execute(QString::fromStdString(p));
        if (c.error != 0) {
            soporte::EsperarError(
                cn, QString::fromStdString(c.sentencia), lectura, c.error,
                [&](const plataforma::ErrorVB& e) {
                    if (c.error == 8115) {
                        EXPECT_EQ(e.Number, DB_E_CANTCONVERTVALUE) << e.Description.toStdString();
                    }
                },
                true);
        } else if (!c.sentencia.empty()) {
            RecordsetPtr rs = soporte::Leer(cn, QString::fromStdString(c.sentencia), lectura);
            if (c.consulta.empty()) {
                soporte::CompararFilas(rs, c.tipos, c.filas, soporte::TipoComodin::SinMirar, soporte::Comparacion::PorTipo);
                return;
            }
        }
        if (c.consulta.empty()) return;
        soporte::CompararFilas(soporte::Leer(cn, QString::fromStdString(c.consulta), lectura), c.tipos, c.filas,
                               soporte::TipoComodin::SinMirar, soporte::Comparacion::PorTipo);
    }
    void ComprobarTodas(const std::vector<Caso>& casos) {
        soporte::PorCadaLectura(casos, [&](const Caso& c, Lectura l, int vez) { Comprobar(c, l, vez); });
    }
};

// N + 0 + 0 ... (`pasos` steps, the last + `ultimo`)
std::string Cadena(const std::string& x, int pasos, const std::string& ultimo) {
    return x + Repetir(" + 0", pasos - 1) + " + " + ultimo;
}

}  // namespace

// A check computes its steps when a row is written: a step past its type refuses the
// INSERT or the UPDATE with 8115, the table as it was; a row whose steps fit is
// checked as the server checks it (a false check: 547).
TEST_F(PasosGuardados, UnaRestriccionCheck) {
    const std::string tabla = "CREATE TABLE TC (ID int NOT NULL, N int NULL, CONSTRAINT CK CHECK (N + 1 > 0))";
    const std::string columna = "CREATE TABLE TC (ID int NOT NULL, N int NULL CHECK (N + 1 > 0))";
    const std::string byte = "CREATE TABLE TC (ID int NOT NULL, B tinyint NULL, CHECK (B + B >= 0))";
    const std::string larga = "CREATE TABLE TC (ID int NOT NULL, N int NULL, CHECK (" + Cadena("N", 14, "1") + " > 0))";
    const std::string larga20 = "CREATE TABLE TC (ID int NOT NULL, B tinyint NULL, CHECK (B" + Repetir(" + B - B", 9) + " + B > 0))";
    const std::string agregada = "ALTER TABLE TC0 ADD N int NULL CONSTRAINT CK CHECK (N * 2 > 0)";
    const std::string tc0 = "CREATE TABLE TC0 (ID int NOT NULL)";
    const char* leer = "SELECT ID, N FROM TC ORDER BY ID";
    ComprobarTodas({
        {"INSERT de un paso que desborda", {tabla}, "INSERT INTO TC (ID, N) VALUES (1, 2147483647)", 8115, leer, {adInteger, adInteger}, {}},
        {"INSERT que cabe", {tabla}, "INSERT INTO TC (ID, N) VALUES (1, 2147483646)", 0, leer, {adInteger, adInteger},
         {{Entero(1), Entero(2147483646)}}},
        {"UPDATE de un paso que desborda", {tabla, "INSERT INTO TC (ID, N) VALUES (1, 5)"}, "UPDATE TC SET N = 2147483647", 8115,
         leer, {adInteger, adInteger}, {{Entero(1), Entero(5)}}},
        {"una restricción de la columna", {columna}, "INSERT INTO TC (ID, N) VALUES (1, 2147483647)", 8115, leer,
         {adInteger, adInteger}, {}},
        {"un paso de tinyint", {byte}, "INSERT INTO TC (ID, B) VALUES (1, 200)", 8115, "SELECT ID, B FROM TC", {adInteger, adTinyInt}, {}},
        {"un tinyint que cabe", {byte}, "INSERT INTO TC (ID, B) VALUES (1, 100)", 0, "SELECT ID, B FROM TC", {adInteger, adTinyInt},
         {{Entero(1), Entero(100)}}},
        {"quince pasos", {larga}, "INSERT INTO TC (ID, N) VALUES (1, 2147483647)", 8115, leer, {adInteger, adInteger}, {}},
        {"quince pasos que caben", {larga}, "INSERT INTO TC (ID, N) VALUES (1, 2147483646)", 0, leer, {adInteger, adInteger},
         {{Entero(1), Entero(2147483646)}}},
        {"veinte pasos de tinyint", {larga20}, "INSERT INTO TC (ID, B) VALUES (1, 128)", 8115, "SELECT ID, B FROM TC",
         {adInteger, adTinyInt}, {}},
        {"veinte pasos de tinyint que caben", {larga20}, "INSERT INTO TC (ID, B) VALUES (1, 127)", 0, "SELECT ID, B FROM TC",
         {adInteger, adTinyInt}, {{Entero(1), Entero(127)}}},
        {"NULL pasa", {tabla}, "INSERT INTO TC (ID, N) VALUES (1, NULL)", 0, leer, {adInteger, adInteger}, {{Entero(1), kNulo}}},
        {"falsa: 547", {tabla}, "INSERT INTO TC (ID, N) VALUES (1, -5)", 547, leer, {adInteger, adInteger}, {}},
        {"agregada con ALTER TABLE", {tc0, agregada}, "INSERT INTO TC0 (ID, N) VALUES (1, 1073741824)", 8115, "SELECT ID, N FROM TC0",
         {adInteger, adInteger}, {}},
        {"agregada con ALTER TABLE, cabe", {tc0, agregada}, "INSERT INTO TC0 (ID, N) VALUES (1, 1073741823)", 0,
         "SELECT ID, N FROM TC0", {adInteger, adInteger}, {{Entero(1), Entero(1073741823)}}},
    });
}

// A default computes its steps when a row takes it: past its type the row is refused
// with 8115 and nothing is written; one that fits is the value stored.
TEST_F(PasosGuardados, UnValorPorDefecto) {
    const std::string doce = "CREATE TABLE TD (ID int NOT NULL, N int NULL DEFAULT (" + Cadena("2147483647", 12, "1") + "))";
    const std::string cabe = "CREATE TABLE TD (ID int NOT NULL, N int NULL DEFAULT (" + Cadena("2147483646", 12, "1") + "))";
    const std::string uno = "CREATE TABLE TD (ID int NOT NULL, N int NULL DEFAULT (2147483647 + 1))";
    const std::string byte =
        "CREATE TABLE TD (ID int NOT NULL, N int NULL DEFAULT (CAST(200 AS tinyint) + CAST(0 AS tinyint) + CAST(56 AS tinyint)))";
    const char* leer = "SELECT ID, N FROM TD";
    const std::string td0 = "CREATE TABLE TD (ID int NOT NULL)";
    const std::string doce12 = Cadena("2147483647", 12, "1"), cabe12 = Cadena("2147483646", 12, "1");
    auto agregar = [](const char* nulo, const std::string& e) { return "ALTER TABLE TD ADD N int " + std::string(nulo) + " DEFAULT (" + e + ")"; };
    ComprobarTodas({
        {"doce pasos que desbordan", {doce}, "INSERT INTO TD (ID) VALUES (1)", 8115, leer, {adInteger, adInteger}, {}},
        {"doce pasos que caben", {cabe}, "INSERT INTO TD (ID) VALUES (1)", 0, leer, {adInteger, adInteger},
         {{Entero(1), Entero(2147483647)}}},
        {"un paso", {uno}, "INSERT INTO TD (ID) VALUES (1)", 8115, leer, {adInteger, adInteger}, {}},
        {"el valor dado no usa el defecto", {doce}, "INSERT INTO TD (ID, N) VALUES (1, 3)", 0, leer, {adInteger, adInteger},
         {{Entero(1), Entero(3)}}},
        {"un paso de tinyint", {byte}, "INSERT INTO TD (ID) VALUES (1)", 8115, leer, {adInteger, adInteger}, {}},
        // ALTER TABLE ... ADD: the rows there are take the default when the column is added
        {"agregada NOT NULL, cabe", {td0, "INSERT INTO TD (ID) VALUES (1)", agregar("NOT NULL", cabe12)},
         "INSERT INTO TD (ID) VALUES (2)", 0, "SELECT ID, N FROM TD ORDER BY ID", {adInteger, adInteger},
         {{Entero(1), Entero(2147483647)}, {Entero(2), Entero(2147483647)}}},
        {"agregada NOT NULL, desborda", {td0, "INSERT INTO TD (ID) VALUES (1)"}, agregar("NOT NULL", doce12), 8115,
         "SELECT * FROM TD", {adInteger}, {{Entero(1)}}},
        {"agregada NOT NULL, un paso de tinyint", {td0, "INSERT INTO TD (ID) VALUES (1)"},
         agregar("NOT NULL", "CAST(200 AS tinyint) + CAST(56 AS tinyint)"), 8115, "SELECT * FROM TD", {adInteger}, {{Entero(1)}}},
        {"agregada NOT NULL, tinyint que cabe", {td0, "INSERT INTO TD (ID) VALUES (1)", agregar("NOT NULL", "CAST(200 AS tinyint) + CAST(55 AS tinyint) - 1")},
         "INSERT INTO TD (ID) VALUES (2)", 0, "SELECT ID, N FROM TD ORDER BY ID", {adInteger, adInteger},
         {{Entero(1), Entero(254)}, {Entero(2), Entero(254)}}},
        // added NULL: the rows there stay NULL (no WITH VALUES); a row that takes the
        // default later is refused, whether the table had rows or not
        {"agregada NULL, desborda", {td0, agregar("NULL", doce12)}, "INSERT INTO TD (ID) VALUES (2)", 8115,
         "SELECT ID, N FROM TD ORDER BY ID", {adInteger, adInteger}, {}},
        {"agregada NULL a una tabla con filas, desborda", {td0, "INSERT INTO TD (ID) VALUES (1)", agregar("NULL", "2147483647 + 1")},
         "INSERT INTO TD (ID) VALUES (2)", 8115, "SELECT ID, N FROM TD ORDER BY ID", {adInteger, adInteger}, {{Entero(1), kNulo}}},
        {"agregada NULL a una tabla con filas, el valor dado", {td0, "INSERT INTO TD (ID) VALUES (1)", agregar("NULL", doce12)},
         "INSERT INTO TD (ID, N) VALUES (2, 7)", 0, "SELECT ID, N FROM TD ORDER BY ID", {adInteger, adInteger},
         {{Entero(1), kNulo}, {Entero(2), Entero(7)}}},
        {"agregada NULL a una tabla con filas, tinyint", {"CREATE TABLE TD (ID int NOT NULL, PRIMARY KEY (ID))", "INSERT INTO TD (ID) VALUES (1)",
          "ALTER TABLE TD ADD N tinyint NULL DEFAULT (CAST(200 AS tinyint) + CAST(56 AS tinyint))"},
         "INSERT INTO TD (ID) VALUES (2)", 8115, "SELECT ID, N FROM TD ORDER BY ID", {adInteger, adTinyInt}, {{Entero(1), kNulo}}},
        {"agregada NULL a una tabla con filas, no convierte", {td0, "INSERT INTO TD (ID) VALUES (1)", "ALTER TABLE TD ADD N tinyint NULL DEFAULT (300)"},
         "INSERT INTO TD (ID) VALUES (2)", 220, "SELECT ID, N FROM TD ORDER BY ID", {adInteger, adTinyInt}, {{Entero(1), kNulo}}},
        {"creada NOT NULL, desborda", {"CREATE TABLE TD (ID int NOT NULL, N int NOT NULL DEFAULT (2147483647 + 1))"},
         "INSERT INTO TD (ID) VALUES (1)", 8115, leer, {adInteger, adInteger}, {}},
        {"agregada NOT NULL, entre cero", {td0, "INSERT INTO TD (ID) VALUES (1)"}, agregar("NOT NULL", "1 / (2 - 2)"), 8134,
         "SELECT * FROM TD", {adInteger}, {{Entero(1)}}},
    });
}

// A computed column is computed when it is read: a row whose steps leave their type is
// refused by the read (8115), its other columns read. The engine also computes it when
// a row is written (an INSERT, an UPDATE of a column it reads), as the server computes
// one PERSISTED: such a row is refused with 8115 and nothing is written, PERSISTED or
// not. A row stored before the column was (ALTER TABLE ... ADD) is read as the server
// reads it.
TEST_F(PasosGuardados, UnaColumnaCalculada) {
    const std::string tabla = "CREATE TABLE TK (ID int NOT NULL, N int NULL, K AS (N + 1))";
    const std::string persistida = "CREATE TABLE TK (ID int NOT NULL, N int NULL, K AS (N + 1) PERSISTED)";
    const std::string byte = "CREATE TABLE TK (ID int NOT NULL, N tinyint NULL, K AS (N + N))";
    const std::string larga = "CREATE TABLE TK (ID int NOT NULL, N int NULL, K AS (" + Cadena("N", 17, "N") + "))";
    const std::string tk0 = "CREATE TABLE TK (ID int NOT NULL, N int NULL)";
    auto agregada = [](const std::string& e) { return "ALTER TABLE TK ADD K AS (" + e + ")"; };
    auto fila = [](const char* n) { return std::string("INSERT INTO TK (ID, N) VALUES (1, ") + n + ")"; };
    const char* leer = "SELECT ID, N FROM TK";
    ComprobarTodas({
        {"se lee: 8115", {tk0, fila("2147483647"), agregada("N + 1")}, "SELECT ID, K FROM TK", 8115},
        {"las otras columnas se leen", {tk0, fila("2147483647"), agregada("N + 1")}, leer, 0, "", {adInteger, adInteger},
         {{Entero(1), Entero(2147483647)}}},
        {"en WHERE", {tk0, fila("2147483647"), agregada("N + 1")}, "SELECT ID FROM TK WHERE K > 0", 8115},
        {"tinyint", {"CREATE TABLE TK (ID int NOT NULL, N tinyint NULL)", fila("200"), agregada("N + N")}, "SELECT K FROM TK", 8115},
        {"dieciocho pasos", {tk0, fila("1073741824"), agregada(Cadena("N", 17, "N"))}, "SELECT K FROM TK", 8115},
        {"dieciocho pasos que caben", {tk0, fila("1073741823"), agregada(Cadena("N", 17, "N"))}, "SELECT K FROM TK", 0, "", {-1},
         {{Entero(2147483646)}}},
        {"la fila que cabe", {tabla, fila("41")}, "SELECT ID, K FROM TK", 0, "", {adInteger, -1}, {{Entero(1), Entero(42)}}},
        {"al escribir", {tabla}, fila("2147483647"), 8115, leer, {adInteger, adInteger}, {}},
        {"al escribir, tinyint", {byte}, fila("200"), 8115, leer, {adInteger, adTinyInt}, {}},
        {"al escribir, dieciocho pasos", {larga}, fila("1073741824"), 8115, leer, {adInteger, adInteger}, {}},
        {"PERSISTED", {persistida}, fila("2147483647"), 8115, leer, {adInteger, adInteger}, {}},
        {"PERSISTED: UPDATE", {persistida, fila("5")}, "UPDATE TK SET N = 2147483647", 8115, "SELECT ID, N, K FROM TK",
         {adInteger, adInteger, -1}, {{Entero(1), Entero(5), Entero(6)}}},
        {"UPDATE", {tabla, fila("5")}, "UPDATE TK SET N = 2147483647", 8115, "SELECT ID, N, K FROM TK", {adInteger, adInteger, -1},
         {{Entero(1), Entero(5), Entero(6)}}},
    });
}

// A computed column has the type the server gives its expression (int, bigint, money,
// decimal(p, s), a column's), read by its name, by * and through a view; and every step
// over it is checked against that type (8115), read, stored by INSERT ... SELECT or by
// UPDATE (nothing written).
TEST_F(PasosGuardados, ColumnasCalculadasConElTipoDelServidor) {
    const std::vector<std::string> tk = {
        "CREATE TABLE TK (ID int NOT NULL, N int NULL, B bigint NULL, M money NULL, D decimal(10,2) NULL, K AS (N + 1) PERSISTED, "
        "KB AS (B * 2), KM AS (M * 2), KD AS (D + 1), KN AS (N))",
        "INSERT INTO TK (ID, N, B, M, D) VALUES (1, 2147483646, 2500000000, 1.5, 2.25)",
        "CREATE VIEW VK AS SELECT K, KB, KM, KD, KN FROM TK",
        "CREATE TABLE T3 (X bigint NULL)"};
    const std::vector<int> tipos = {adInteger, adBigInt, adCurrency, adNumeric, adInteger};
    const std::vector<QVariant> fila = {Entero(2147483647), Entero(5000000000LL), 3.0, 3.25, Entero(2147483646)};
    auto con = [&](std::vector<int> t, std::vector<QVariant> f) {
        t.insert(t.begin(), {adInteger, adInteger, adBigInt, adCurrency, adNumeric});
        f.insert(f.begin(), {Entero(1), Entero(2147483646), Entero(2500000000LL), 1.5, 2.25});
        return std::make_pair(t, f);
    };
    const auto [tiposTodas, filaTodas] = con(tipos, fila);
    ComprobarTodas({
        {"por su nombre", tk, "SELECT K, KB, KM, KD, KN FROM TK", 0, "", tipos, {fila}},
        {"por *", tk, "SELECT * FROM TK", 0, "", tiposTodas, {filaTodas}},
        {"por t.*", tk, "SELECT t.* FROM TK t", 0, "", tiposTodas, {filaTodas}},
        {"por una vista", tk, "SELECT * FROM VK", 0, "", tipos, {fila}},
        {"int + 1", tk, "SELECT K + 1 AS X FROM TK", 8115},
        {"una columna int más ella misma", tk, "SELECT KN + KN AS X FROM TK", 8115},
        {"bigint", tk, "SELECT KB * 2000000000 AS X FROM TK", 8115},
        {"money", tk, "SELECT KM * CAST(1000000000000000 AS money) AS X FROM TK", 8115},
        {"decimal(11,2) que cabe", tk, "SELECT KD * 2 AS X FROM TK", 0, "", {adNumeric}, {{6.5}}},
        {"por una vista, int + 1", tk, "SELECT K + 1 AS X FROM VK", 8115},
        {"INSERT ... SELECT", tk, "INSERT INTO T3 (X) SELECT K + 1 FROM TK", 8115, "SELECT X FROM T3", {adBigInt}, {}},
        {"UPDATE", tk, "UPDATE TK SET B = K + 1", 8115, "SELECT B FROM TK", {adBigInt}, {{Entero(2500000000LL)}}},
        {"UPDATE que cabe", tk, "UPDATE TK SET B = KB + 1", 0, "SELECT B FROM TK", {adBigInt}, {{Entero(5000000001LL)}}},
    });
}

namespace {

// X + X ... (`fuera` values) holding, at `donde` (0 first, 1 in the middle, 2 last), a
// chain in parentheses of `dentro` values that holds another so, `prof` deep: over X = 1,
// the sum of fuera + dentro * prof values.
std::string ConParentesis(int fuera, int dentro, int prof, int donde) {
    std::string anidada;
    for (int d = 0; d < prof; ++d) anidada = "(X" + Repetir(" + X", dentro - 1) + (anidada.empty() ? "" : " + " + anidada) + ")";
    std::vector<std::string> valores(static_cast<size_t>(fuera), "X");
    const size_t en = donde == 0 ? 0 : donde == 1 ? valores.size() / 2 : valores.size();
    if (!anidada.empty()) valores.insert(valores.begin() + static_cast<std::ptrdiff_t>(en), anidada);
    std::string r;
    for (const std::string& v : valores) r += (r.empty() ? "" : " + ") + v;
    return r;
}

}  // namespace

// A chain holding chains in parentheses, of any length and depth, is the server's sum
// (past the engine's 126 values of one call, however its parts fall), and in tinyint
// its 8115 past 255.
TEST_F(PasosGuardados, CadenasConParentesisDeCualquierLargo) {
    auto cn = soporte::AbrirEmbebida(Ruta(QStringLiteral("c.sqlite")));
    cn->Execute(QStringLiteral("CREATE TABLE T1 (ID int NOT NULL, X int NULL, B tinyint NULL)"));
    cn->Execute(QStringLiteral("INSERT INTO T1 (ID, X, B) VALUES (1, 1, 1)"));
    const int fueras[] = {1, 2, 100, 125, 126, 127, 150, 170, 200, 252, 253, 300, 700};
    const int dentros[] = {1, 2, 70, 90, 100, 125, 126, 127, 200, 260};
    int casos = 0;
    for (int fuera : fueras)
        for (int dentro : dentros)
            for (int prof : {1, 2, 3})
                for (int donde : {0, 1, 2}) {
                    const std::string e = ConParentesis(fuera, dentro, prof, donde);
                    const qlonglong suma = fuera + static_cast<qlonglong>(dentro) * prof;
                    // (the three reads for a part of the cases: the same rewrite)
                    const Lectura l = soporte::kTresLecturas[static_cast<size_t>(casos++ % 3)];
                    SCOPED_TRACE(std::to_string(fuera) + " + (" + std::to_string(dentro) + ") x " + std::to_string(prof) + " at " +
                                 std::to_string(donde) + " — " + soporte::NombreLectura(l));
                    const QString entero = QString::fromStdString("SELECT " + e + " AS R FROM T1");
                    try {
                        soporte::CompararFilas(soporte::Leer(cn, entero, l), {adInteger}, {{Entero(suma)}},
                                               soporte::TipoComodin::SinMirar, soporte::Comparacion::PorTipo);
                    } catch (const plataforma::ErrorVB& x) {
                        ADD_FAILURE() << x.Description.toStdString();
                    }
                    if (::testing::Test::HasFailure()) return;
                    QString byte = QString::fromStdString("SELECT " + e + " AS R FROM (SELECT B AS X FROM T1) t");
                    if (suma > 255) soporte::EsperarError(cn, byte, l, 8115, {}, true);
                    else
                        soporte::CompararFilas(soporte::Leer(cn, byte, l), {adTinyInt}, {{Entero(suma)}}, soporte::TipoComodin::SinMirar,
                                               soporte::Comparacion::PorTipo);
                    if (::testing::Test::HasFailure()) return;
                }
    // deep: a chain in parentheses 60 deep, three values each, inside a long one
    const std::string hondo = ConParentesis(300, 3, 60, 1);
    soporte::CompararFilas(soporte::Leer(cn, QString::fromStdString("SELECT " + hondo + " AS R FROM T1"), Lectura::Adelante), {adInteger},
                           {{Entero(480)}}, soporte::TipoComodin::SinMirar, soporte::Comparacion::PorTipo);
}

// A check holding a chain past the values of one call, with a chain in parentheses,
// is checked whole when a row is written.
TEST_F(PasosGuardados, UnaCadenaLargaEnUnCheck) {
    const std::string e = ConParentesis(200, 90, 2, 1);
    ComprobarTodas({
        {"cabe", {"CREATE TABLE TL (ID int NOT NULL, X int NULL, CHECK (" + e + " > 0))"}, "INSERT INTO TL (ID, X) VALUES (1, 5000000)", 0,
         "SELECT ID, X FROM TL", {adInteger, adInteger}, {{Entero(1), Entero(5000000)}}},
        {"desborda", {"CREATE TABLE TL (ID int NOT NULL, X int NULL, CHECK (" + e + " > 0))"}, "INSERT INTO TL (ID, X) VALUES (1, 6000000)",
         8115, "SELECT ID, X FROM TL", {adInteger, adInteger}, {}},
    });
}

// The function reads a chain written as this version writes it (its steps second) and
// as version 1 wrote it (its steps last), as a file's views and tables hold it before
// their upgrade.
TEST_F(PasosGuardados, LasDosFormasDeUnaCadena) {
    ComprobarTodas({
        {"los pasos segundos", {}, "SELECT kal_enteras(1, '..+i.-i', 2, 3) AS R", 0, "", {-1}, {{Entero(0)}}},
        {"los pasos al final", {}, "SELECT kal_enteras(1, 2, 3, '..+i.-i') AS R", 0, "", {-1}, {{Entero(0)}}},
        {"los pasos segundos, desborda", {}, "SELECT kal_enteras(2147483647, '..+i.-i', 2, 3) AS R", 8115},
        {"los pasos al final, desborda", {}, "SELECT kal_enteras(2147483647, 2, 3, '..+i.-i') AS R", 8115},
    });
}
