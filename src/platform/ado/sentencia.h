#pragma once
// The rewrite of one statement as a whole: what kind of statement it is (a query, a
// change of rows or of the schema, a transaction, an option, IF), and its rewrite for
// the embedded engine, or why there is none.
#include "platform/ado/esquema.h"
#include "platform/ado/valores.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace ado::dialecto {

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
    // Sentencia: SQLite text. Condicional: a SELECT giving 1 or 0. Error with a refused
    // value (errorNativo): the rewrite without it, when there is one, which the engine
    // prepares first (a name it does not find is the server's error, not the value).
    QString sql;
    QString entonces;   // Condicional: the statement (SQL Server text) run when 1
    QString sino;       // Condicional: the one run when 0 (may be empty)
    QString error;
    // Error: the server's own error number and SQL state when it refuses a value it
    // cannot convert (0: a statement the embedded engine cannot run).
    int errorNativo = 0;
    QString estado;
    // The values of the parameters ?1, ?2 ... of `sql` (a connection's rewrite turns
    // the literals compared with or going into a column into parameters, so that the
    // same statement with other values is the same prepared statement).
    QStringList parametros;
    // How each of `parametros` is read (empty: all as texts): a number is bound as one.
    std::vector<Lectura> lecturas;
    // `sql` in UTF-8 when the rewrite kept it so (a statement of a known form): the
    // engine takes it as it is.
    QByteArray sqlUtf8;
    // The fingerprint of the schema it was worked out under (Esquema::huella).
    std::uint64_t huella = 0;
    // The provider type (adInteger, adVarWChar, adDBTimeStamp, ...) of each column of the
    // rows the statement returns, worked out from the declared types and the expressions;
    // adEmpty where not known. Empty when the statement returns no rows or nothing is known.
    std::vector<int> tipos;
    // ALTER TABLE ... ADD of a NULL column whose default the engine takes only into a
    // table without rows (a step or conversion that fails when a row takes it): the ADD
    // without that default. Into a table with rows the engine runs this one, and the
    // table's definition is then given the column as `sql` writes it (its rows there
    // read NULL, as the server leaves them).
    QString agregadaSinDefecto;
};

// Rewrites one SQL Server statement for SQLite.
//
// What it rewrites: TOP n / TOP (n) / DISTINCT TOP n (also in subqueries and UNION
// members) into LIMIT n at the end of that SELECT, TOP 100 PERCENT dropped; table
// hints WITH (NOLOCK ...) and (NOLOCK); dbo., database.dbo. and database..
// prefixes; [names] into "names"; N'...' into '...'; each literal by the type of what
// it meets (the statement is read into a tree and typed as the server types it): a
// date the server's forms read day first ('yyyy-mm-dd hh:mm:ss'), a number, or the
// text as written (a select list, a text function, a text column); one the server
// would not convert fails with the server's error (241, 242, 244, 245, 248, 8114, 235;
// a branch's value when a row reaches it); one that meets a value whose type is not
// known is a date when it looks like one
// (d/m/yyyy [h:mm[:ss]], yyyy-mm-dd[Thh:mm:ss]); text literals compared with something
// (and the left side of IN (...)) carry COLLATE CI_AS; ISNULL → ifnull; LEFT/RIGHT →
// kal_left/kal_right; CONVERT / CAST into kal_texto (styles), kal_fecha, CAST ... AS
// INTEGER / REAL, round(...) or kal_a for decimal and money; DATEADD/DATEDIFF/DATEPART →
// kal_dateadd/kal_datediff/kal_datepart; @@IDENTITY, SCOPE_IDENTITY() →
// last_insert_rowid(); CURRENT_TIMESTAMP → getdate(); "+" → "||" between texts, kept
// between numbers, kal_suma / kal_resta otherwise; a value going into a column kept as
// the column keeps it (kal_convertir, kal_a, kal_minuto); the branches of CASE,
// COALESCE, IIF, ISNULL and the columns of a UNION's members converted to the
// expression's type (kal_a); DELETE t → DELETE
// FROM t; INSERT t → INSERT INTO t; UPDATE t ... FROM X t → UPDATE X AS t; TRUNCATE
// TABLE → DELETE FROM; CREATE TABLE / VIEW / INDEX, ALTER TABLE ADD / DROP COLUMN,
// DROP TABLE / VIEW / INDEX.
// Variables, temporary tables, procedures, cursors, loops, SELECT INTO and the
// like give an Error that says what is not supported.
// Without a schema (`esquema` null) no column's type is known.
// Always worked out: the connection's Traductor keeps what it rewrote.
Traduccion TraducirSqlite(const QString& sentencia, const Esquema* esquema = nullptr);


namespace interno {
class Lista;
// The rewrite of a statement's tokens; a failure is an Error rewrite.
Traduccion TraducirLista(Lista& L);
}  // namespace interno

}  // namespace ado::dialecto
