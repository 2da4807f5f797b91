#pragma once
// The SQL Server dialect on the embedded engine: the system writes SQL Server text
// everywhere; this module splits a batch into statements and rewrites each one into
// text SQLite runs with the same meaning, with the functions and the collation it
// registers on the SQLite handle.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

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

// How a literal is read, by the type of what it meets: as the text written (a text,
// or nothing: a select list, a text function), as a date when it looks like one (what
// it meets has a type that is not known), or converted as the server converts a text
// into a date or a number (refused with the server's error when it is none).
enum class Lectura : std::uint8_t { Texto, FechaSiParece, Fecha, Entero, Decimal, Moneda, Flotante, Bit };
// Whether a reading gives a number.
constexpr bool EsLecturaNumerica(Lectura l) { return l >= Lectura::Entero; }

// The server's refusal of a conversion: its error number, SQL state and message.
struct ErrorConversion {
    int nativo = 0;
    QString estado;
    QString mensaje;
};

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
};

// A parameter of a statement's rewrite as the statement gives it: its literal as
// written (part of the text it was read from) and how the literal is read.
struct ParametroEscrito {
    QStringView escrito;
    Lectura lectura = Lectura::Texto;
};
// The value such a parameter takes (as `Traduccion::parametros` holds it): false, with
// the server's error, when the literal does not convert into what it meets.
bool ValorDeParametro(const ParametroEscrito& p, QString* valor, ErrorConversion* error = nullptr);
// A literal's contents (from its opening quote) converted as `lectura` reads them: the
// value as the engine keeps it (a date as "yyyy-MM-dd hh:mm:ss", a number as its digits).
bool ConvertirLiteral(QStringView escrito, Lectura lectura, QString* valor, ErrorConversion* error = nullptr);
// The same for a text (a value, no literal).
bool ConvertirTexto(QStringView texto, Lectura lectura, QString* valor, ErrorConversion* error = nullptr);
// A text read as the server reads it into a datetime (day first): "yyyy-MM-dd hh:mm:ss",
// or 0 with the error (241: no date; 242: a date out of range).
int LeerFechaServidor(QStringView texto, QString* iso);

// The declared kind of each column of the database's tables and views, read once per
// connection (and again after a change of the schema), so the rewrite treats a
// literal as the server would: text into or compared with a text column stays the
// text as written, with a date column it is read as a date.
enum class ClaseColumna : std::uint8_t {
    Otra,   // numbers, binaries, and view columns computed from expressions (no declared type)
    Texto,  // char, varchar, nchar, nvarchar, text, ntext
    Fecha   // datetime, smalldatetime, date
};
struct Esquema {
    struct Columna {
        QString nombre;  // upper case
        ClaseColumna clase = ClaseColumna::Otra;
        bool identidad = false;  // the table's IDENTITY column (not given by INSERT without a column list)
        std::int8_t escala = -1;  // decimal and money: the decimals its values are kept with
        bool minuto = false;      // smalldatetime: kept to the minute
        int tipo = 0;             // the provider type of its declared type (adEmpty: none)
    };
    // By the table's or view's name in upper case, the columns in order.
    QHash<QString, std::vector<Columna>> tablas;
    // A fingerprint of the definitions it was read from: two schemas that differ have
    // different ones, whatever their version numbers (a change rolled back, another
    // connection's change).
    std::uint64_t huella = 0;
    const std::vector<Columna>* Tabla(const QString& nombreMayusculas) const {
        auto it = tablas.constFind(nombreMayusculas);
        return it == tablas.constEnd() ? nullptr : &*it;
    }
};
// Reads the declared kinds of every table's and view's columns of a SQLite database
// (a view column gives the type of the table column it names; an expression has none).
Esquema LeerEsquema(sqlite3* db);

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
// Without a schema (`esquema` null) a literal is read by its look alone: one that
// looks like a date is a date.
// Always worked out: the connection's Traductor keeps what it rewrote.
Traduccion TraducirSqlite(const QString& sentencia, const Esquema* esquema = nullptr);

struct LoteLeido;

// The rewrite of one connection: its schema, and what it has already rewritten, by
// the form of the text (its tokens with each literal's contents left out): a text of
// a known form is read into tokens once, its literals become the parameters of the
// form's rewrite, and nothing else is worked out again. Bounded, least recently used
// first out.
class Traductor {
public:
    Traductor();
    ~Traductor();
    Traductor(const Traductor&) = delete;
    Traductor& operator=(const Traductor&) = delete;

    // The schema the rewrite reads (null: none). A rewrite kept is used only under the
    // schema it was made under (the same fingerprint); those of another are forgotten.
    void FijarEsquema(std::shared_ptr<const Esquema> esquema);
    // Forgets what was rewritten (after a change of the schema).
    void Olvidar();

    // A batch split into statements, each one then rewritten on demand.
    class Lote {
    public:
        int Cantidad() const;
        const QString& Texto(int i) const;  // the statement's SQL Server text
        // The batch's text, and where statement i lies in it (start and length; its
        // text is that part, trimmed): for its messages, nothing cut out before.
        const QString& TextoLote() const;
        std::pair<qsizetype, qsizetype> Lugar(int i) const;
        Traduccion Traducir(int i);         // its rewrite
        // The same rewrite without copying it: the rewrite of the statement's form,
        // held while the Lote is, and its parameters as written in `parametros` (emptied
        // first, its room kept). The values of the rewrite's parameters ?1, ?2 ... are
        // the rewrite's own `parametros` (most often none) followed by those of
        // `parametros` (ValorDeParametro), which Traducir gives in one list.
        const Traduccion& TraducirEscritos(int i, std::vector<ParametroEscrito>& parametros);
    private:
        friend class Traductor;
        Traductor* dueno_ = nullptr;
        std::shared_ptr<LoteLeido> lote_;
        mutable QStringList textos_;  // made when first asked for
    };
    Lote Dividir(const QString& lote);
    // One statement (a batch of several is worked out whole, as TraducirSqlite does).
    Traduccion Traducir(const QString& sentencia);
    // How many splits and statement rewrites were worked out, not taken from the cache.
    std::uint64_t Calculadas() const { return calculadas_; }
    // Every statement worked out anew with its literals written in its text (none made
    // a parameter, nothing kept): what the kept rewrites are checked against.
    void FijarEnLinea(bool enLinea);

private:
    struct Datos;
    std::unique_ptr<Datos> d_;
    std::shared_ptr<const Esquema> esquema_;
    std::uint64_t calculadas_ = 0;
};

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
