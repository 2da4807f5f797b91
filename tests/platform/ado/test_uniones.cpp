// Joins on text keys that the collation holds equal (letter case, trailing blanks)
// find their rows on every plan the engine picks: through an automatic index built
// for the join, and through a real index.
#include "platform/ado/ado.h"
#include "platform/ado/dialecto.h"
#include "support/soporte.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class Uniones : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        cn = soporte::AbrirEmbebida(Ruta("uniones.sqlite"));
        // A fitted type and article against the stored ones; enough rows that the
        // planner builds an automatic index for the join.
        cn->Execute("CREATE TABLE TIPOS (TC varchar(4) NOT NULL, DESCRIPCION varchar(30) NULL)");
        cn->Execute("CREATE TABLE MOVS (ID int IDENTITY(1,1) PRIMARY KEY, TC char(4) NOT NULL, IDARTICULO varchar(10) NOT NULL)");
        cn->Execute("CREATE TABLE ARTS (IDARTICULO varchar(10) NOT NULL, DESCRIPCION varchar(30) NULL)");
        cn->BeginTrans();
        for (int i = 0; i < 60; ++i) {
            cn->Execute(QStringLiteral("INSERT INTO TIPOS VALUES ('T%1', 'Tipo %1')").arg(i));
            cn->Execute(QStringLiteral("INSERT INTO ARTS VALUES ('art%1', 'Artículo %1')").arg(i));
            cn->Execute(QStringLiteral("INSERT INTO MOVS (TC, IDARTICULO) VALUES ('T%1  ', 'ART%1 ')").arg(i));
        }
        cn->Execute("INSERT INTO TIPOS VALUES ('FC', 'Factura')");
        cn->Execute("INSERT INTO MOVS (TC, IDARTICULO) VALUES ('FC  ', 'ART2 ')");
        cn->CommitTrans();
    }

    QString Uno(const QString& sql) {
        auto rs = cn->Execute(sql);
        if (rs->State() != ado::adStateOpen || rs->Eof()) return QStringLiteral("<ninguna>");
        return rs->Fields(0).Value().isNull() ? QStringLiteral("NULL") : rs->Fields(0).Value().toString();
    }

    QString Plan(const QString& sql) {
        auto* db = static_cast<sqlite3*>(cn->ManejadorNativo());
        const QByteArray u = "EXPLAIN QUERY PLAN " + ado::dialecto::TraducirSqlite(sql).sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        QString r;
        if (sqlite3_prepare_v2(db, u.constData(), -1, &st, nullptr) != SQLITE_OK) r = QString::fromUtf8(sqlite3_errmsg(db));
        while (st && sqlite3_step(st) == SQLITE_ROW) r += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) + '\n';
        sqlite3_finalize(st);
        return r;
    }

    ado::ConnectionPtr cn;
};

TEST_F(Uniones, ClavesConBlancosFinalesYOtraCajaSeEncuentranConYSinIndice) {
    const struct {
        const char* sql;
        const char* esperado;
    } casos[] = {
        {"SELECT COUNT(T.DESCRIPCION) FROM MOVS M LEFT JOIN TIPOS T ON T.TC = M.TC", "61"},
        {"SELECT T.DESCRIPCION FROM MOVS M LEFT OUTER JOIN TIPOS T ON T.TC = M.TC WHERE M.TC = 'FC'", "Factura"},
        {"SELECT COUNT(*) FROM MOVS M INNER JOIN TIPOS T ON T.TC = M.TC", "61"},
        {"SELECT COUNT(*) FROM MOVS M INNER JOIN ARTS A ON A.IDARTICULO = M.IDARTICULO", "61"},
        {"SELECT COUNT(A.DESCRIPCION) FROM MOVS M LEFT JOIN ARTS A ON A.IDARTICULO = M.IDARTICULO", "61"},
        {"SELECT COUNT(*) FROM MOVS M WHERE EXISTS (SELECT 1 FROM TIPOS T WHERE T.TC = M.TC)", "61"},
        {"SELECT COUNT(*) FROM MOVS M WHERE NOT EXISTS (SELECT 1 FROM ARTS A WHERE A.IDARTICULO = M.IDARTICULO)", "0"},
        {"SELECT COUNT(*) FROM MOVS M WHERE M.TC IN (SELECT TC FROM TIPOS)", "61"},
    };
    for (const bool conIndices : {false, true}) {
        if (conIndices) {
            cn->Execute("CREATE INDEX IX_TIPOS ON TIPOS (TC)");
            cn->Execute("CREATE INDEX IX_ARTS ON ARTS (IDARTICULO)");
        } else {
            // the plan this run is about: an index the engine builds for the join
            EXPECT_TRUE(Plan(casos[0].sql).contains("AUTOMATIC")) << Plan(casos[0].sql).toStdString();
        }
        for (const auto& c : casos) EXPECT_EQ(Uno(c.sql), c.esperado) << c.sql << (conIndices ? " (con índices)" : "");
    }
}

}  // namespace
