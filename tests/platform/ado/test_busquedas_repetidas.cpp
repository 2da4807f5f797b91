// A lookup run row after row with another value: the forward-only recordset (which
// reuses the last statement's rewrite when only a plain literal changed, and the
// statement's bound values) gives the rows the whole rewrite gives, for every kind of
// value and column; a recordset opened again on other columns shows those; the
// rewrite learns a table made by another connection once no read holds the old
// schema any more.
#include "platform/ado/ado.h"
#include "support/soporte.h"

#include <gtest/gtest.h>

namespace {

class BusquedasRepetidas : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        cn = soporte::AbrirEmbebida(Ruta("repetidas.sqlite"));
        cn->Execute("CREATE TABLE MOV (ID int IDENTITY(1,1) PRIMARY KEY, TC varchar(4) NOT NULL, NUMERO char(13) NOT NULL, "
                    "FECHA datetime NULL, OBS varchar(30) NULL, IMPORTE money NULL)");
        const char* filas[] = {
            "INSERT INTO MOV (TC, NUMERO, FECHA, OBS, IMPORTE) VALUES ('OC', '000100000101A', '15/03/2024', 'uno', 10)",
            "INSERT INTO MOV (TC, NUMERO, FECHA, OBS, IMPORTE) VALUES ('OC', '000100000102A', '16/03/2024', '14/03/2024', 20)",
            "INSERT INTO MOV (TC, NUMERO, FECHA, OBS, IMPORTE) VALUES ('IR', '000100000101A', '17/03/2024', 'Muñoz', 30)",
            "INSERT INTO MOV (TC, NUMERO, FECHA, OBS, IMPORTE) VALUES ('IR', '20240315', '20/03/2024', 'O''Brien', 40)",
            "INSERT INTO MOV (TC, NUMERO, FECHA, OBS, IMPORTE) VALUES ('oc', '000100000103A', NULL, 'dos palabras', 50)",
            "INSERT INTO MOV (TC, NUMERO, FECHA, OBS, IMPORTE) VALUES ('OC', '2024-03-15', '15/03/2024 10:30', '', 60)",
        };
        for (const char* f : filas) cn->Execute(f);
    }

    // Every row of a statement as text, through the given cursor (a statement the
    // server refuses: its error number, as the only row).
    QStringList Filas(const QString& sql, int cursor) {
        auto rs = std::make_shared<ado::Recordset>();
        try {
            rs->Open(sql, cn, cursor, ado::adLockReadOnly);
        } catch (const plataforma::ErrorVB&) {
            return {QStringLiteral("error %1").arg(cn->errors().Count() ? cn->errors()[0].NativeError : 0)};
        }
        QStringList r;
        if (rs->State() != ado::adStateOpen) return r;
        for (; !rs->Eof(); rs->MoveNext()) {
            QStringList celdas;
            for (int i = 0; i < rs->FieldCount(); ++i) celdas << rs->Fields(i).Value().toString();
            r << celdas.join('|');
        }
        rs->Close();
        return r;
    }

    ado::ConnectionPtr cn;
};

// Each form run with values of every kind, one after the other, as a list's rows run
// their lookups: the forward-only reading (the statement reused) gives the rows the
// client recordset gives (each text rewritten whole).
TEST_F(BusquedasRepetidas, CadaValorDaLasFilasDeLaReescrituraCompleta) {
    struct Forma {
        const char* antes;
        const char* despues;
    };
    const Forma formas[] = {
        // a text column, trimmed, with a further condition
        {"SELECT TOP 1 * FROM MOV with(nolock)  WHERE LTRIM(RTRIM(TC)) ='OC'  AND  NUMERO ='", "'"},
        // a date column
        {"SELECT ID FROM MOV WHERE FECHA = '", "' ORDER BY ID"},
        // a text column compared with a date-looking value
        {"SELECT ID, OBS FROM MOV WHERE OBS = '", "' ORDER BY ID"},
        // the value in the select list, and a pattern
        {"SELECT '", "' AS X, COUNT(*) AS N FROM MOV WHERE OBS LIKE '%o%'"},
        {"SELECT ID FROM MOV WHERE OBS LIKE '", "%' ORDER BY ID"},
        // a value that is no column's: text compared with an expression
        {"SELECT ID FROM MOV WHERE UPPER(TC) + NUMERO = '", "' ORDER BY ID"},
    };
    const char* valores[] = {"000100000101A", "000100000102A", "uno", "OC000100000101A", "14/03/2024", "15/03/2024",
                             "2024-03-15",    "20240315",      "Muñoz", "O''Brien", "dos palabras", "",
                             "000100000103A", "d",             "X_1"};
    for (const Forma& f : formas) {
        for (const char* v : valores) {
            const QString sql = QString::fromUtf8(f.antes) + QString::fromUtf8(v) + QString::fromUtf8(f.despues);
            SCOPED_TRACE(sql.toStdString());
            const QStringList cliente = Filas(sql, ado::adOpenStatic);
            EXPECT_EQ(Filas(sql, ado::adOpenForwardOnly), cliente);
        }
    }
    // A date-looking text into a text column is found as written; compared with a
    // date column it is the date.
    EXPECT_EQ(Filas("SELECT ID FROM MOV WHERE OBS = 'uno'", ado::adOpenForwardOnly), QStringList{"1"});
    EXPECT_EQ(Filas("SELECT ID FROM MOV WHERE OBS = '14/03/2024'", ado::adOpenForwardOnly), QStringList{"2"});
    EXPECT_EQ(Filas("SELECT ID FROM MOV WHERE FECHA = '16/03/2024' ORDER BY ID", ado::adOpenForwardOnly), QStringList{"2"});
    EXPECT_EQ(Filas("SELECT ID FROM MOV WHERE FECHA = '15/03/2024' ORDER BY ID", ado::adOpenForwardOnly), QStringList{"1"});
    // The server's compact forms of a date, and a text that is none, which it refuses.
    EXPECT_EQ(Filas("SELECT ID FROM MOV WHERE FECHA = '20240316' ORDER BY ID", ado::adOpenForwardOnly), QStringList{"2"});
    EXPECT_EQ(Filas("SELECT ID FROM MOV WHERE FECHA = 'uno' ORDER BY ID", ado::adOpenForwardOnly), QStringList{"error 241"});
}

// A text literal compared with a text column is bound as it is written, the next
// value of its form straight from the literal: every way of writing one (doubled
// quotes anywhere, N'...', empty, blanks at the end, letters beyond ASCII, what looks
// like a comment) gives, after each of the others, the rows its whole rewrite gives.
TEST_F(BusquedasRepetidas, CadaLiteralDeTextoEscritoDaSusFilas) {
    cn->Execute("CREATE TABLE LIT (ID int NOT NULL PRIMARY KEY, V varchar(30) NULL)");
    const char* guardados[] = {"a'", "'", "'a", "x", "ABC", "ñandú", "", "a'b'c", "--", "/*"};
    int id = 1;
    for (const char* v : guardados)
        cn->Execute(QStringLiteral("INSERT INTO LIT (ID, V) VALUES (%1, '%2')")
                        .arg(id++)
                        .arg(QString::fromUtf8(v).replace(QLatin1Char('\''), QLatin1String("''"))));
    struct Caso {
        const char* literal;
        const char* filas;  // the row found, as "ID|V" (none: empty)
    };
    const Caso casos[] = {
        {"'a'''", "1|a'"},    {"''''", "2|'"},         {"'''a'", "3|'a"},         {"'x  '", "4|x"},
        {"'abc'", "5|ABC"},   {"N'ñandú'", "6|ñandú"}, {"'ñandú'", "6|ñandú"},    {"''", "7|"},
        {"N''", "7|"},        {"N'a'''", "1|a'"},      {"'a''b''c'", "8|a'b'c"},  {"'--'", "9|--"},
        {"'/*'", "10|/*"},    {"'no está'", ""},
    };
    // each literal after every other one: the list forward, then backward
    std::vector<const Caso*> orden;
    for (const Caso& c : casos) orden.push_back(&c);
    for (auto it = std::rbegin(casos); it != std::rend(casos); ++it) orden.push_back(&*it);
    for (const Caso* c : orden) {
        const QString sql = QStringLiteral("SELECT ID, V FROM LIT WHERE V = ") + QString::fromUtf8(c->literal) +
                            QStringLiteral(" ORDER BY ID");
        SCOPED_TRACE(sql.toStdString());
        const QStringList esperadas = *c->filas ? QStringList{QString::fromUtf8(c->filas)} : QStringList{};
        EXPECT_EQ(Filas(sql, ado::adOpenStatic), esperadas);
        EXPECT_EQ(Filas(sql, ado::adOpenForwardOnly), esperadas);
        const ado::PrimerDato d = cn->PrimerValor(sql, QStringLiteral("V"));
        if (esperadas.isEmpty()) {
            EXPECT_EQ(d.estado, ado::PrimerDato::SinFila);
        } else {
            EXPECT_EQ(d.estado, ado::PrimerDato::ConValor);
            EXPECT_EQ(d.valor.toString(), esperadas.front().section(QLatin1Char('|'), 1));
        }
    }
}

// Plain values (letters, digits, "_", blanks) one after the other against columns of
// every kind: numbers, money, bit, dates and text, compared and inserted. Digits
// first (so the statement with another plain value reuses the last rewrite), then
// values a date or number column could read otherwise: each gives what the whole
// rewrite gives, the same rows, the same error, the same stored value.
TEST_F(BusquedasRepetidas, ValoresLlanosContraColumnasDeCadaTipo) {
    cn->Execute("CREATE TABLE TIPOS (ID int NOT NULL PRIMARY KEY, N int NULL, M money NULL, B bit NULL, "
                "F datetime NULL, T varchar(20) NULL)");
    cn->Execute("INSERT INTO TIPOS VALUES (1, 12, 12, 1, '15/03/2024', '12')");
    cn->Execute("INSERT INTO TIPOS VALUES (2, 13, 13.5, 0, '16/03/2024', 'AB')");
    cn->Execute("INSERT INTO TIPOS VALUES (3, 20240315, 0, NULL, '20/03/2024 10:30', '20240315')");
    cn->Execute("INSERT INTO TIPOS VALUES (4, NULL, NULL, 1, NULL, '15 mar 2024')");
    const char* formas[][2] = {
        {"SELECT ID FROM TIPOS WHERE N = '", "' ORDER BY ID"},
        {"SELECT ID FROM TIPOS WHERE M = '", "' ORDER BY ID"},
        {"SELECT ID FROM TIPOS WHERE B = '", "' ORDER BY ID"},
        {"SELECT ID FROM TIPOS WHERE F = '", "' ORDER BY ID"},
        {"SELECT ID FROM TIPOS WHERE F > '", "' ORDER BY ID"},
        {"SELECT ID FROM TIPOS WHERE T = '", "' ORDER BY ID"},
        {"SELECT ID FROM TIPOS WHERE N IN (12, '", "') ORDER BY ID"},
        {"SELECT ID FROM TIPOS WHERE F BETWEEN '", "' AND '31/12/2099' ORDER BY ID"},
        {"SELECT ID FROM TIPOS WHERE T = '12' AND N = '", "' ORDER BY ID"},
    };
    const char* valores[] = {"12", "13", "20240315", "240315", "AB", "0", "1", "true", "15 mar 2024",
                             "March 15 2024", "12", "x_1 y", "13"};
    for (const auto& f : formas) {
        for (const char* v : valores) {
            const QString sql = QString::fromUtf8(f[0]) + QString::fromUtf8(v) + QString::fromUtf8(f[1]);
            SCOPED_TRACE(sql.toStdString());
            QStringList cliente, adelante;
            QString errorCliente, errorAdelante;
            try {
                cliente = Filas(sql, ado::adOpenStatic);
            } catch (const plataforma::ErrorVB& e) {
                errorCliente = e.Description;
            }
            try {
                adelante = Filas(sql, ado::adOpenForwardOnly);
            } catch (const plataforma::ErrorVB& e) {
                errorAdelante = e.Description;
            }
            EXPECT_EQ(adelante, cliente);
            EXPECT_EQ(errorAdelante, errorCliente);
        }
    }
    // Values going into each kind of column, one statement after the other, through a
    // forward-only open and through Execute (the whole rewrite): the same value stored,
    // or the same error.
    int id = 10;
    for (const char* v : valores) {
        for (const char* columna : {"N", "M", "B", "F", "T"}) {
            SCOPED_TRACE(std::string(columna) + " <- " + v);
            auto insertar = [&](int clave, bool abriendo) {
                const QString sql =
                    QStringLiteral("INSERT INTO TIPOS (ID, %1) VALUES (%2, '%3')").arg(columna).arg(clave).arg(QString::fromUtf8(v));
                try {
                    if (abriendo) {
                        auto rs = std::make_shared<ado::Recordset>();
                        rs->Open(sql, cn, ado::adOpenForwardOnly, ado::adLockReadOnly);
                    } else {
                        cn->Execute(sql);
                    }
                } catch (const plataforma::ErrorVB& e) {
                    return e.Description;
                }
                return QString();
            };
            EXPECT_EQ(insertar(id, true), insertar(id + 1000, false));
            const QString leer = QStringLiteral("SELECT %1 FROM TIPOS WHERE ID IN (%2, %3) ORDER BY ID").arg(columna).arg(id).arg(id + 1000);
            const QStringList guardados = Filas(leer, ado::adOpenStatic);
            if (guardados.size() == 2) {
                EXPECT_EQ(guardados[0], guardados[1]);
            }
            ++id;
        }
    }
}

// Two lookups taking turns, each with its own values, and a bad one between them:
// each keeps its own values and the failure reaches the caller.
TEST_F(BusquedasRepetidas, BusquedasAlternadasYUnaQueFalla) {
    for (int i = 1; i <= 3; ++i) {
        const QString numero = QStringLiteral("00010000010%1A").arg(i);
        EXPECT_EQ(Filas("SELECT ID FROM MOV WHERE TC = 'OC' AND NUMERO = '" + numero + "' ORDER BY ID", ado::adOpenForwardOnly),
                  Filas("SELECT ID FROM MOV WHERE TC = 'OC' AND NUMERO = '" + numero + "' ORDER BY ID", ado::adOpenStatic));
        EXPECT_EQ(Filas("SELECT OBS FROM MOV WHERE NUMERO = '" + numero + "' AND TC = 'IR'", ado::adOpenForwardOnly),
                  i == 1 ? QStringList{"Muñoz"} : QStringList{});
        EXPECT_EQ(Filas("SELECT NADA FROM MOV WHERE NUMERO = '" + numero + "'", ado::adOpenForwardOnly), QStringList{"error 207"});
    }
}

// One recordset opened again and again: on the same statement, on one with other
// columns of the same count, and on the same text after its table changed.
TEST_F(BusquedasRepetidas, UnRecordsetReabiertoMuestraLasColumnasDeCadaSentencia) {
    auto rs = std::make_shared<ado::Recordset>();
    auto abrir = [&](const QString& sql) { rs->Open(sql, cn, ado::adOpenForwardOnly, ado::adLockReadOnly); };
    abrir("SELECT TC, NUMERO FROM MOV WHERE ID = 1");
    rs->Close();
    abrir("SELECT TC, NUMERO FROM MOV WHERE ID = 3");
    EXPECT_EQ(rs->Value("TC").toString(), "IR");
    rs->Close();
    abrir("SELECT OBS, IMPORTE FROM MOV WHERE ID = 3");
    ASSERT_EQ(rs->FieldCount(), 2);
    EXPECT_EQ(rs->Fields(0).Name, "OBS");
    EXPECT_EQ(rs->Fields(1).Name, "IMPORTE");
    EXPECT_EQ(rs->Fields(1).Type, ado::adCurrency);
    EXPECT_FALSE(rs->HasField("TC"));
    EXPECT_EQ(rs->Value("OBS").toString(), "Muñoz");
    rs->Close();
    EXPECT_FALSE(rs->HasField("OBS"));
    cn->Execute("DROP TABLE MOV");
    cn->Execute("CREATE TABLE MOV (ID int NULL, TC datetime NULL, NUMERO int NULL)");
    cn->Execute("INSERT INTO MOV VALUES (1, '02/01/2025', 7)");
    abrir("SELECT TC, NUMERO FROM MOV WHERE ID = 1");
    EXPECT_EQ(rs->Fields("TC").Type, ado::adDBTimeStamp);
    EXPECT_EQ(rs->Fields("NUMERO").Type, ado::adInteger);
    EXPECT_EQ(rs->Value("TC").toDateTime(), QDateTime(QDate(2025, 1, 2), QTime(0, 0)));
    rs->Close();
}

// Another connection makes a table while this one reads: once the read is over, this
// connection's rewrite knows the new table's text column (a date-looking text is
// compared as written).
TEST_F(BusquedasRepetidas, LaTablaDeOtraConexionSeConoceAlTerminarLaLectura) {
    auto lectura = std::make_shared<ado::Recordset>();
    lectura->Open("SELECT ID FROM MOV ORDER BY ID", cn, ado::adOpenForwardOnly, ado::adLockReadOnly);
    ASSERT_FALSE(lectura->Eof());
    ado::ConnectionPtr otra = soporte::AbrirEmbebida(Ruta("repetidas.sqlite"));
    otra->Execute("CREATE TABLE NUEVA (CLAVE varchar(20) NULL)");
    otra->Execute("INSERT INTO NUEVA (CLAVE) VALUES ('14/03/2024')");
    // Lookups while the read goes on.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Filas("SELECT OBS FROM MOV WHERE NUMERO = '00010000010" + QString::number(i + 1) + "A' AND TC = 'OC'",
                        ado::adOpenForwardOnly)
                      .size(),
                  1);
    while (!lectura->Eof()) lectura->MoveNext();
    lectura->Close();
    EXPECT_EQ(Filas("SELECT CLAVE FROM NUEVA WHERE CLAVE = '14/03/2024'", ado::adOpenForwardOnly), QStringList{"14/03/2024"});
    otra->Close();
}

}  // namespace

// A text longer than the forms a connection keeps is worked out each time, its
// literals still its parameters: each long value goes in and is found whole, by
// Execute, a forward-only read and a client read.
TEST_F(BusquedasRepetidas, TextosLargosDanSusValores) {
    cn->Execute("CREATE TABLE LARGO (ID int NOT NULL PRIMARY KEY, T text NOT NULL, F datetime NOT NULL)");
    const QString valores[] = {QString(9000, QLatin1Char('a')), QString(9000, QLatin1Char('b')) + QStringLiteral("''c"),
                               QStringLiteral("corto")};
    int id = 1;
    for (const QString& v : valores) {
        SCOPED_TRACE(id);
        const QString relleno = QStringLiteral("/*") + QString(9000, QLatin1Char(' ')) + QStringLiteral("*/");
        cn->Execute(QStringLiteral("INSERT INTO LARGO (ID, T, F) VALUES (%1, '%2', '15/03/2024') %3").arg(id).arg(v, relleno));
        const QString buscada = QStringLiteral("SELECT ID, F FROM LARGO WHERE T = '%1' %2").arg(v, relleno);
        const QStringList esperadas{QStringLiteral("%1|2024-03-15T00:00:00.000").arg(id)};
        EXPECT_EQ(Filas(buscada, ado::adOpenForwardOnly), esperadas);
        EXPECT_EQ(Filas(buscada, ado::adOpenStatic), esperadas);
        EXPECT_EQ(cn->PrimerValor(buscada, "ID").valor.toInt(), id);
        ++id;
    }
}
