#pragma once
// A company file through the engine's own interface, as another program opens it (the
// layer's functions and collation registered).
#include "platform/ado/funciones.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace soporte {

class Crudo {
public:
    explicit Crudo(const QString& archivo) {
        sqlite3_open(QFile::encodeName(archivo).constData(), &db_);
        sqlite3_busy_timeout(db_, 60000);
        ado::dialecto::RegistrarExtensiones(db_);
    }
    ~Crudo() { sqlite3_close(db_); }
    Crudo(const Crudo&) = delete;
    Crudo& operator=(const Crudo&) = delete;
    // Runs `sql`: its error message (empty: it ran).
    QString Ejecutar(const QString& sql) {
        char* error = nullptr;
        const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
        QString r = rc == SQLITE_OK ? QString() : QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        return r;
    }
    // Each row of `sql`: its values (and each value's storage class, when `clases`) joined by '|'.
    QStringList Filas(const QString& sql, bool clases = false) {
        QStringList r;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db_) << ": " << sql.toStdString();
            return r;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList f;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                QString v = sqlite3_column_type(st, i) == SQLITE_NULL
                                ? QStringLiteral("NULL")
                                : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
                if (clases) v += QStringLiteral(" (%1)").arg(sqlite3_column_type(st, i) == SQLITE_FLOAT ? "real" : "otro");
                f << v;
            }
            r << f.join(QLatin1Char('|'));
        }
        sqlite3_finalize(st);
        return r;
    }
    QString Valor(const QString& sql) { return Filas(sql).value(0); }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace soporte
