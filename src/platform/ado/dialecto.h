#pragma once
// The SQL Server dialect on the embedded engine: the system writes SQL Server text
// everywhere; this module splits a batch into statements and rewrites each one into
// text SQLite runs with the same meaning, with the functions and the collation it
// registers on the SQLite handle.
#include <QString>
#include <QStringList>

struct sqlite3;

namespace ado::dialecto {

// Name of the registered collation that compares text as SQL Server's default
// collation does: letter case ignored (Unicode-aware), trailing blanks ignored.
inline constexpr const char* kColacion = "CI_AS";
// Prefix of the column constraints that stand for a declared text length; a
// violation is reported as SQL Server's truncation error (native 8152).
inline constexpr const char* kPrefijoLargo = "TRUNC_";

// Splits a batch at ";" and at the line breaks where a new statement starts,
// outside literals, [names], comments and parentheses. Empty pieces are dropped.
QStringList DividirLote(const QString& lote);

struct Traduccion {
    enum Tipo {
        Sentencia,             // run `sql`
        Nada,                  // nothing to run (SET NOCOUNT ON, isolation level, ...)
        IniciarTransaccion,    // BEGIN TRANSACTION
        ConfirmarTransaccion,  // COMMIT TRANSACTION
        DeshacerTransaccion,   // ROLLBACK TRANSACTION
        Condicional,           // IF [NOT] EXISTS (...) <entonces> [ELSE <sino>]
        Error                  // cannot be translated: `error` says why
    };
    Tipo tipo = Sentencia;
    QString sql;        // Sentencia: SQLite text. Condicional: a SELECT giving 1 or 0.
    QString entonces;   // Condicional: the statement (SQL Server text) run when 1
    QString sino;       // Condicional: the one run when 0 (may be empty)
    QString error;
};

// Rewrites one SQL Server statement for SQLite.
Traduccion TraducirSqlite(const QString& sentencia);

// A date as the embedded database stores it, "yyyy-MM-dd hh:mm:ss", from the text of
// a date literal: d/m/yyyy (day first unless `diaPrimero` is false) or yyyy-mm-dd,
// each optionally followed by a time h:mm[:ss] (and a.m./p.m. after the first
// form). Returns an empty text when the text is not a valid date.
QString FechaIso(const QString& texto, bool diaPrimero = true);

// Registers the functions and the collation on a SQLite connection.
// Returns false (and leaves a message in *error) when SQLite refuses one.
bool RegistrarExtensiones(sqlite3* db, QString* error = nullptr);

}  // namespace ado::dialecto
