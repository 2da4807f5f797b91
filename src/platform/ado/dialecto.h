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
// Results are kept by the batch's text (a bounded cache), as are TraducirSqlite's.
QStringList DividirLote(const QString& lote);
// The same, always worked out (benchmarks measure the rewrite itself with them).
QStringList DividirLoteSinCache(const QString& lote);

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
//
// What it rewrites: TOP n / TOP (n) / DISTINCT TOP n (also in subqueries and UNION
// members) into LIMIT n at the end of that SELECT, TOP 100 PERCENT dropped; table
// hints WITH (NOLOCK ...) and (NOLOCK); dbo., database.dbo. and database..
// prefixes; [names] into "names"; N'...' into '...'; date literals d/m/yyyy
// [h:mm[:ss]] and yyyy-mm-dd[Thh:mm:ss] into 'yyyy-mm-dd hh:mm:ss' (dd/mm/yy stays
// text); text literals compared with something (and the left side of IN (...))
// carry COLLATE CI_AS; ISNULL → ifnull; LEFT/RIGHT → kal_left/kal_right;
// CONVERT / CAST into kal_texto (styles), kal_fecha, CAST ... AS INTEGER / REAL,
// round(...) for decimal and money; DATEADD/DATEDIFF/DATEPART → kal_dateadd/
// kal_datediff/kal_datepart; @@IDENTITY, SCOPE_IDENTITY() → last_insert_rowid();
// CURRENT_TIMESTAMP → getdate(); "+" → "||" when an operand is known text, kept
// between known numbers, kal_suma / kal_resta otherwise; DELETE t → DELETE FROM t;
// INSERT t → INSERT INTO t; TRUNCATE TABLE → DELETE FROM; CREATE TABLE / VIEW /
// INDEX, ALTER TABLE ADD / DROP COLUMN, DROP TABLE / VIEW / INDEX.
// Variables, temporary tables, procedures, cursors, loops, SELECT INTO and the
// like give an Error that says what is not supported.
Traduccion TraducirSqlite(const QString& sentencia);
Traduccion TraducirSqliteSinCache(const QString& sentencia);

// A date as the embedded database stores it, "yyyy-MM-dd hh:mm:ss", from the text of
// a date literal: d/m/yyyy (day first unless `diaPrimero` is false) or yyyy-mm-dd,
// each optionally followed by a time h:mm[:ss] (and a.m./p.m. after the first
// form). Returns an empty text when the text is not a valid date.
QString FechaIso(const QString& texto, bool diaPrimero = true);

// Registers the functions and the collation on a SQLite connection: getdate (the
// workstation clock of plataforma::Entorno), len, charindex, substring, upper,
// lower, replace, str, space, replicate, ascii, year, month, day, fn_solo_fecha,
// object_id, the kal_* helpers named above, like (letter case ignored beyond
// ASCII, [a-z] and [^...] classes, trailing blanks of the value ignored) and the
// collation CI_AS. Double-quoted text is always a name on the connection.
// Returns false (and leaves a message in *error) when SQLite refuses one.
bool RegistrarExtensiones(sqlite3* db, QString* error = nullptr);

// Makes joins on CI_AS keys give the rows the collation says match (called by
// RegistrarExtensiones): the engine's Bloom filter of automatic indexes is turned off.
void ProtegerUnionesConColacion(sqlite3* db);

}  // namespace ado::dialecto
