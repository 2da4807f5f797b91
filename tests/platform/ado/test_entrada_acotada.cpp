// Statements of any size: one nested deeper than the data layer reads is refused with
// the server's error 191 (the program goes on, nothing is written), on the main
// thread and on a secondary one; long IN lists, UNIONs and parentheses cost work in
// proportion to their length (counted, not timed); an IN list longer than the
// engine's parameter limit still runs.
#include "platform/ado/ado.h"
#include "platform/ado/arbol.h"
#include "platform/ado/dialecto.h"
#include "platform/ado/lexico.h"
#include "support/soporte.h"

#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

using namespace ado;

namespace {

QString Repetir(const QString& s, int n) {
    QString r;
    r.reserve(s.size() * n);
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

// A statement nested `n` deep in one of the ways a statement nests.
struct Anidada {
    const char* nombre;
    std::function<QString(int)> sentencia;
    int profundidad;  // how deep the case refused nests
    int porNivel = 1;  // the levels of the layer's reading each nesting takes
};

const std::vector<Anidada>& Anidadas() {
    static const std::vector<Anidada> casos = {
        {"parentesis", [](int n) { return "SELECT " + Repetir("(", n) + "1" + Repetir(")", n) + " AS X"; }, 20000},
        {"abs", [](int n) { return "SELECT " + Repetir("ABS(", n) + "1" + Repetir(")", n) + " AS X"; }, 20000},
        {"tablas_derivadas",
         [](int n) { return Repetir("SELECT X FROM (", n) + "SELECT 1 AS X" + Repetir(") d", n); }, 20000, 2},
        {"subconsultas", [](int n) { return Repetir("SELECT (", n) + "SELECT 1" + Repetir(") AS X", n); }, 20000, 2},
        {"not", [](int n) { return "SELECT 1 AS X FROM T WHERE " + Repetir("NOT ", n) + "ID = 7"; }, 100000},
        {"signos", [](int n) { return "SELECT " + Repetir("- ", n) + "1 AS X"; }, 100000},
        {"case", [](int n) { return "SELECT " + Repetir("CASE WHEN 1 = 1 THEN ", n) + "1" + Repetir(" END", n) + " AS X"; }, 20000},
        {"en_from", [](int n) { return "SELECT ID AS X FROM " + Repetir("(", n) + "T" + Repetir(")", n); }, 20000},
        {"condicion_de_if",
         [](int n) { return "IF " + Repetir("NOT ", n) + "EXISTS (SELECT 1 FROM T) SELECT 1 AS X"; }, 100000},
        {"insert",
         [](int n) { return "INSERT INTO T (ID, N, V) VALUES (9, " + Repetir("(", n) + "1" + Repetir(")", n) + ", 'x')"; }, 20000},
        {"update", [](int n) { return "UPDATE T SET V = 'y' WHERE " + Repetir("NOT ", n) + "ID = 7"; }, 100000},
        {"delete", [](int n) { return "DELETE FROM T WHERE ID IN (" + Repetir("ABS(", n) + "1" + Repetir(")", n) + ")"; }, 20000},
    };
    return casos;
}

enum class Lectura { Execute, Estatico, Adelante };
const Lectura kLecturas[] = {Lectura::Execute, Lectura::Estatico, Lectura::Adelante};
const char* NombreLectura(Lectura l) {
    return l == Lectura::Execute ? "Execute" : l == Lectura::Estatico ? "estático" : "sólo hacia adelante";
}

RecordsetPtr Leer(const ConnectionPtr& cn, const QString& sql, Lectura l) {
    if (l == Lectura::Execute) return cn->Execute(sql);
    auto rs = std::make_shared<Recordset>();
    rs->Open(sql, cn, l == Lectura::Estatico ? adOpenStatic : adOpenForwardOnly, adLockReadOnly);
    return rs;
}

// What a table of the test holds, as one text (what a refused statement must leave).
QString Contenido(const ConnectionPtr& cn) {
    QString r;
    for (RecordsetPtr rs = cn->Execute(QStringLiteral("SELECT ID, N, V FROM T ORDER BY ID")); !rs->Eof(); rs->MoveNext())
        r += QStringLiteral("%1|%2|%3;").arg(rs->Fields(0).Value().toString(), rs->Fields(1).Value().toString(),
                                               rs->Fields(2).Value().toString());
    return r;
}

class EntradaAcotada : public soporte::PruebaConCarpeta {
protected:
    ConnectionPtr Abrir(const QString& nombre) {
        auto cn = soporte::AbrirEmbebida(Ruta(nombre));
        cn->Execute(QStringLiteral("CREATE TABLE T (ID int NOT NULL PRIMARY KEY, N int NULL, V varchar(20) NULL)"));
        cn->Execute(QStringLiteral("INSERT INTO T (ID, N, V) VALUES (7, 5, 'v7')"));
        return cn;
    }

    // Each case refused with 191 through each kind of read, the table as it was; the
    // same statement nested a little (as the program's statements nest) answers.
    void Comprobar(const ConnectionPtr& cn) {
        const QString antes = Contenido(cn);
        for (const Anidada& c : Anidadas()) {
            for (Lectura l : kLecturas) {
                SCOPED_TRACE(std::string(c.nombre) + " — " + NombreLectura(l));
                try {
                    Leer(cn, c.sentencia(c.profundidad), l);
                    ADD_FAILURE() << "not refused";
                } catch (const plataforma::ErrorVB& e) {
                    ASSERT_GT(cn->errors().Count(), 0);
                    EXPECT_EQ(cn->errors()[0].NativeError, 191) << e.Description.toStdString();
                    EXPECT_EQ(e.Number, DB_E_ERRORSINCOMMAND);
                    EXPECT_EQ(e.Description, QStringLiteral("Some part of your SQL statement is nested too deeply. Rewrite "
                                                            "the query or break it up into smaller queries."));
                }
                EXPECT_EQ(Contenido(cn), antes);
            }
        }
        // (the engine itself reads no deeper than some ten levels of some of these)
        for (const Anidada& c : Anidadas()) {
            SCOPED_TRACE(std::string(c.nombre) + " nested 10 deep");
            const QString sql = c.sentencia(10);
            try {
                if (sql.startsWith(QLatin1String("SELECT")) || sql.startsWith(QLatin1String("IF"))) {
                    for (Lectura l : kLecturas) {
                        if (l != Lectura::Execute && sql.startsWith(QLatin1String("IF"))) continue;
                        RecordsetPtr rs = Leer(cn, sql, l);
                        ASSERT_EQ(rs->State(), adStateOpen) << NombreLectura(l);
                        ASSERT_FALSE(rs->Eof()) << NombreLectura(l);
                        const long esperado = QByteArray(c.nombre) == "en_from" ? 7 : 1;
                        EXPECT_EQ(rs->Fields(QStringLiteral("X")).Value().toLongLong(), esperado) << NombreLectura(l);
                    }
                } else {
                    cn->Execute(sql);
                }
            } catch (const plataforma::ErrorVB& e) {
                ADD_FAILURE() << e.Description.toStdString();
            }
        }
    }

    // The layer's own reading (the tree, the types, the rules) of each case as deep as
    // it reads, and one level more: refused with 191.
    static void Leidas() {
        for (const Anidada& c : Anidadas()) {
            SCOPED_TRACE(c.nombre);
            const int hondo = (dialecto::interno::kAnidamientoMaximo - 4) / c.porNivel;
            const dialecto::Traduccion t = dialecto::TraducirSqlite(c.sentencia(hondo));
            EXPECT_NE(t.tipo, dialecto::Traduccion::Error) << t.error.toStdString();
            const dialecto::Traduccion u = dialecto::TraducirSqlite(c.sentencia(dialecto::interno::kAnidamientoMaximo / c.porNivel + 1));
            EXPECT_EQ(u.tipo, dialecto::Traduccion::Error);
            EXPECT_EQ(u.errorNativo, 191) << u.error.toStdString();
        }
    }
};

// The layer reads 200 levels and refuses the 201st: parentheses, NOT and signs each
// take one, the statement's own reading two (its query and the expression).
TEST_F(EntradaAcotada, ElLimiteDeAnidamientoEsDeDoscientosNiveles) {
    const struct {
        const char* nombre;
        std::function<QString(int)> sentencia;
        int hondo;  // the deepest it reads
    } casos[] = {
        {"parentesis", [](int n) { return "SELECT " + Repetir("(", n) + "1" + Repetir(")", n) + " AS X"; }, 198},
        {"not", [](int n) { return "SELECT 1 AS X FROM T WHERE " + Repetir("NOT ", n) + "ID = 7"; }, 198},
        {"signos", [](int n) { return "SELECT " + Repetir("- ", n) + "1 AS X"; }, 198},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const dialecto::Traduccion t = dialecto::TraducirSqlite(c.sentencia(c.hondo));
        EXPECT_NE(t.tipo, dialecto::Traduccion::Error) << t.error.toStdString();
        const dialecto::Traduccion u = dialecto::TraducirSqlite(c.sentencia(c.hondo + 1));
        EXPECT_EQ(u.tipo, dialecto::Traduccion::Error);
        EXPECT_EQ(u.errorNativo, 191) << u.error.toStdString();
    }
}

TEST_F(EntradaAcotada, LoAnidadoDeMasSeRechazaConElError191) {
    Comprobar(Abrir(QStringLiteral("a.sqlite")));
    Leidas();
}

// A thread of the program's own, with a stack of its own (smaller than the main
// thread's): what nests too deeply is refused there too, nothing read deeper.
TEST_F(EntradaAcotada, EnOtroHiloTambien) {
    const QString ruta = Ruta(QStringLiteral("h.sqlite"));
    Abrir(QStringLiteral("h.sqlite"))->Close();
    bool hecho = false;
    QThread* hilo = QThread::create([&] {
        auto cn = soporte::AbrirEmbebida(ruta);
        Comprobar(cn);
        cn->Close();
        Leidas();
        hecho = true;
    });
    hilo->setStackSize(1024 * 1024);
    hilo->start();
    ASSERT_TRUE(hilo->wait(QDeadlineTimer(240000)));
    delete hilo;
    EXPECT_TRUE(hecho);
}

// A long "+" chain under a function's parenthesis: the types are worked out without
// going as deep as the chain is long; the engine's own limit on an expression's depth
// is the server's 191.
TEST_F(EntradaAcotada, UnaCadenaLargaDeSumasNoAgotaLaPila) {
    auto cn = Abrir(QStringLiteral("s.sqlite"));
    const QString sql = "SELECT ABS(" + Repetir("N + ", 100000) + "1) AS X FROM T";
    for (Lectura l : kLecturas) {
        SCOPED_TRACE(NombreLectura(l));
        try {
            Leer(cn, sql, l);
            ADD_FAILURE() << "not refused";
        } catch (const plataforma::ErrorVB&) {
            ASSERT_GT(cn->errors().Count(), 0);
            EXPECT_EQ(cn->errors()[0].NativeError, 191);
        }
    }
    RecordsetPtr rs = cn->Execute("SELECT ABS(" + Repetir("N + ", 200) + "1) AS X FROM T");
    EXPECT_EQ(rs->Fields(0).Value().toLongLong(), 1001);
}

// --- The work of a long statement grows with its length

// The work of reading one statement (its first time: nothing kept from before).
std::uint64_t Trabajo(const ConnectionPtr& cn, const QString& sql, long* filas = nullptr) {
    const std::uint64_t antes = dialecto::TrabajoDeLectura();
    RecordsetPtr rs = cn->Execute(sql);
    if (filas) *filas = rs->State() == adStateOpen && !rs->Eof() ? rs->Fields(0).Value().toLongLong() : -1;
    return dialecto::TrabajoDeLectura() - antes;
}

QString ListaDeTextos(int n) {
    QString r = QStringLiteral("SELECT COUNT(*) FROM T WHERE V IN (");
    for (int i = 0; i < n; ++i) r += (i ? QStringLiteral(", 'v") : QStringLiteral("'v")) + QString::number(i) + QLatin1Char('\'');
    return r + QLatin1Char(')');
}

// The engine's work of preparing the rewrite of `sql` as the connection on the file
// `ruta` rewrites it: the instructions of its program (EXPLAIN), and for each parameter
// read by a numbered mark ("?123", which the engine's program names), the marks it
// looked that one up among (its number: each one after those before it).
std::uint64_t TrabajoDelMotor(const QString& ruta, const QString& sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(ruta.toUtf8().constData(), &db), SQLITE_OK);
    dialecto::RegistrarExtensiones(db);
    dialecto::Traductor traductor;
    traductor.FijarEsquema(std::make_shared<const dialecto::Esquema>(dialecto::LeerEsquema(db)));
    const dialecto::Traduccion t = traductor.Traducir(sql);
    EXPECT_EQ(t.tipo, dialecto::Traduccion::Sentencia) << t.error.toStdString();
    sqlite3_stmt* st = nullptr;
    std::uint64_t trabajo = 0;
    EXPECT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN " + t.sql).toUtf8().constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        ++trabajo;
        const char* op = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        if (op && std::strcmp(op, "Variable") == 0 && sqlite3_column_type(st, 5) != SQLITE_NULL)
            trabajo += static_cast<std::uint64_t>(sqlite3_column_int64(st, 2));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return trabajo;
}

// A list of 10,000 texts compared with a text column (each one a parameter of the
// rewrite), then of 20,000 and 40,000: four times the literals, at most about four
// times the work, the layer's reading and the engine's preparing. (Numbered parameter
// marks, each looked up among those before it, made the engine's sixteen.)
TEST_F(EntradaAcotada, UnaListaInLargaCuestaEnProporcionASuLargo) {
    auto cn = Abrir(QStringLiteral("l.sqlite"));
    const QString ruta = Ruta(QStringLiteral("l.sqlite"));
    long filas = 0;
    std::uint64_t t[3] = {}, motor[3] = {};
    for (int k = 0; k < 3; ++k) {
        const QString sql = ListaDeTextos(10000 << k);
        t[k] = Trabajo(cn, sql, &filas);
        EXPECT_EQ(filas, 1);
        motor[k] = TrabajoDelMotor(ruta, sql);
    }
    EXPECT_GT(t[0], 10000U);
    EXPECT_GT(motor[0], 10000U);
    EXPECT_LE(t[1], t[0] * 5 / 2) << t[0] << " " << t[1];
    EXPECT_LE(t[2], t[0] * 5) << t[0] << " " << t[2];
    EXPECT_LE(motor[1], motor[0] * 5 / 2) << motor[0] << " " << motor[1];
    EXPECT_LE(motor[2], motor[0] * 5) << motor[0] << " " << motor[2];
}

// The members of a UNION are typed once each (the type of each column worked out
// once for all of them), and each one's TOP is looked at once.
TEST_F(EntradaAcotada, LosMiembrosDeUnaUnionSeTipanUnaVezCadaUno) {
    auto miembros = [](int n) {
        QString r = QStringLiteral("SELECT TOP 1 ID, '20240101' AS F FROM T");
        for (int i = 1; i < n; ++i) r += QStringLiteral(" UNION ALL SELECT TOP 1 %1, '20240101'").arg(i);
        return r;
    };
    auto trabajo = [](const QString& sql) {
        const std::uint64_t antes = dialecto::TrabajoDeLectura();
        const dialecto::Traduccion t = dialecto::TraducirSqlite(sql);
        EXPECT_EQ(t.tipo, dialecto::Traduccion::Sentencia) << t.error.toStdString();
        return dialecto::TrabajoDeLectura() - antes;
    };
    const std::uint64_t t10 = trabajo(miembros(10000));
    const std::uint64_t t40 = trabajo(miembros(40000));
    EXPECT_GT(t10, 10000U);
    EXPECT_LE(t40, t10 * 5) << t10 << " " << t40;
    // and the engine's program of the whole
    auto cn = Abrir(QStringLiteral("u.sqlite"));
    const std::uint64_t m10 = TrabajoDelMotor(Ruta(QStringLiteral("u.sqlite")), miembros(10000));
    const std::uint64_t m40 = TrabajoDelMotor(Ruta(QStringLiteral("u.sqlite")), miembros(40000));
    EXPECT_GT(m10, 10000U);
    EXPECT_LE(m40, m10 * 5) << m10 << " " << m40;
}

// Parentheses nested about as deep as the engine reads them, around a long list: looking for table hints reads each parenthesis only as far
// as its first token that is no hint, not to its closing one.
TEST_F(EntradaAcotada, LasSugerenciasSeBuscanSinLeerHastaElCierre) {
    auto cn = Abrir(QStringLiteral("p.sqlite"));
    auto sentencia = [](int profundidad, int n) {
        QString lista;
        for (int i = 0; i < n; ++i) lista += (i ? QStringLiteral(", ") : QString()) + QString::number(i);
        return "SELECT COUNT(*) FROM T WITH (NOLOCK) WHERE " + Repetir("(", profundidad) + "ID IN (" + lista + ")" +
               Repetir(")", profundidad);
    };
    long filas = 0;
    const std::uint64_t llano = Trabajo(cn, sentencia(1, 20000), &filas);
    EXPECT_EQ(filas, 1);
    const std::uint64_t hondo = Trabajo(cn, sentencia(80, 20000), &filas);
    EXPECT_EQ(filas, 1);
    EXPECT_LE(hondo, llano * 2) << llano << " " << hondo;
}

// More values than the engine takes as parameters (32,766): the statement still runs,
// through every kind of read.
TEST_F(EntradaAcotada, UnaListaInMasLargaQueElLimiteDeParametrosSeEjecuta) {
    auto cn = Abrir(QStringLiteral("m.sqlite"));
    const QString sql = ListaDeTextos(40000);
    for (Lectura l : kLecturas) {
        RecordsetPtr rs = Leer(cn, sql, l);
        ASSERT_FALSE(rs->Eof()) << NombreLectura(l);
        EXPECT_EQ(rs->Fields(0).Value().toLongLong(), 1) << NombreLectura(l);
    }
    // and changes what it names
    QString borrar = QStringLiteral("DELETE FROM T WHERE V IN ('v7'");
    for (int i = 0; i < 40000; ++i) borrar += QStringLiteral(", 'w%1'").arg(i);
    long afectadas = 0;
    cn->Execute(borrar + QLatin1Char(')'), &afectadas);
    EXPECT_EQ(afectadas, 1);
    EXPECT_TRUE(cn->Execute(QStringLiteral("SELECT ID FROM T"))->Eof());
}

// A UNION of more members than the embedded engine takes in one compound SELECT (500)
// answers as the server answers: the rows of its members, read left to right (a UNION
// removes the duplicates of all that comes before it, a UNION ALL keeps them), in the
// order of the ORDER BY of the whole, with the first member's names and types; also as
// a derived table and into an INSERT.
TEST_F(EntradaAcotada, UnaUnionDeMasMiembrosQueLosDelMotorDaSusFilas) {
    auto cn = Abrir(QStringLiteral("u.sqlite"));
    cn->Execute(QStringLiteral("CREATE TABLE T2 (ID int NULL, V varchar(20) NULL)"));
    using Fila = std::pair<int, QString>;
    // Member 0 reads the table (7, 'v7'); member k > 0 is (k % 97, 'w' + that number).
    auto filaDe = [](int k) { return k == 0 ? Fila{7, "v7"} : Fila{k % 97, QStringLiteral("w%1").arg(k % 97)}; };
    struct Forma {
        const char* nombre;
        std::function<bool(int, int)> distinto;  // whether the operator before member k (of n) removes duplicates
    };
    const Forma formas[] = {
        {"UNION ALL", [](int, int) { return false; }},
        {"UNION", [](int, int) { return true; }},
        {"mezcla", [](int k, int n) { return k % 7 == 0 && k < n * 2 / 3; }},
        {"un UNION al final", [](int k, int n) { return k == n - 1; }},
    };
    for (int n : {600, 10000}) {
        for (const Forma& f : formas) {
            SCOPED_TRACE(testing::Message() << n << " miembros, " << f.nombre);
            QString uniones = QStringLiteral("SELECT ID, V FROM T");
            std::vector<Fila> esperadas{filaDe(0)};
            for (int k = 1; k < n; ++k) {
                const bool distinto = f.distinto(k, n);
                const Fila fila = filaDe(k);
                uniones += QString::fromLatin1(distinto ? " UNION SELECT %1, '%2'" : " UNION ALL SELECT %1, '%2'").arg(fila.first).arg(fila.second);
                esperadas.push_back(fila);
                if (distinto) {
                    std::sort(esperadas.begin(), esperadas.end());
                    esperadas.erase(std::unique(esperadas.begin(), esperadas.end()), esperadas.end());
                }
            }
            std::sort(esperadas.begin(), esperadas.end(), [](const Fila& a, const Fila& b) {
                return a.first != b.first ? a.first > b.first : a.second < b.second;
            });
            const QString sql = uniones + QStringLiteral(" ORDER BY ID DESC, V");
            // The field types a UNION of three such members gives.
            RecordsetPtr corta = cn->Execute(QString::fromLatin1(f.distinto(1, 3) ? "SELECT ID, V FROM T UNION SELECT 1, 'w1'"
                                                                                  : "SELECT ID, V FROM T UNION ALL SELECT 1, 'w1'") +
                                             QString::fromLatin1(f.distinto(2, 3) ? " UNION SELECT 2, 'w2'" : " UNION ALL SELECT 2, 'w2'"));
            const int tipoId = corta->Fields(0).Type, tipoV = corta->Fields(1).Type;
            for (Lectura l : kLecturas) {
                SCOPED_TRACE(NombreLectura(l));
                RecordsetPtr rs;
                try {
                    rs = Leer(cn, sql, l);
                } catch (const plataforma::ErrorVB& e) {
                    FAIL() << e.Description.toStdString();
                }
                ASSERT_EQ(rs->FieldCount(), 2);
                EXPECT_EQ(rs->Fields(0).Name, QStringLiteral("ID"));
                EXPECT_EQ(rs->Fields(1).Name, QStringLiteral("V"));
                EXPECT_EQ(rs->Fields(0).Type, tipoId);
                EXPECT_EQ(rs->Fields(1).Type, tipoV);
                EXPECT_EQ(rs->Fields(0).Type, adInteger);
                std::vector<Fila> leidas;
                for (; !rs->Eof(); rs->MoveNext()) leidas.emplace_back(rs->Fields(0).Value().toInt(), rs->Fields(1).Value().toString());
                EXPECT_EQ(leidas, esperadas);
            }
            const QString cuenta = "SELECT COUNT(*) AS X FROM (" + uniones + ") d";
            EXPECT_EQ(cn->Execute(cuenta)->Fields(0).Value().toLongLong(), static_cast<long long>(esperadas.size()));
            long escritas = 0;
            cn->Execute("INSERT INTO T2 (ID, V) " + uniones, &escritas);
            EXPECT_EQ(escritas, static_cast<long>(esperadas.size()));
            EXPECT_EQ(cn->Execute(QStringLiteral("SELECT COUNT(*) FROM T2"))->Fields(0).Value().toLongLong(),
                      static_cast<long long>(esperadas.size()));
            cn->Execute(QStringLiteral("DELETE FROM T2"));
        }
    }
}

}  // namespace
