#pragma once
// The SQL Server text of what the rewrite stored in a database file, kept in the file,
// and the file brought up to date when an older rewrite wrote it (formato.h): a file
// answers as one made now, whatever build made it.
//
// Each CREATE TABLE, ALTER TABLE and CREATE VIEW the layer runs is kept, in the order it
// ran, in the table kal_fuentes (orden, objeto, clase, texto) of the same file, in the
// same transaction; a DROP forgets the object's.
//
// When a file of an older version is opened (by the program's first connection, the
// file writable):
//  - Each kept text must be, as its tree reads it, the CREATE TABLE, ALTER TABLE or
//    CREATE VIEW of the object it is kept for (kal_fuentes is an ordinary table anyone
//    may change): anything else refuses the upgrade before the write lock is taken, and
//    nothing at all is written (the file is refused so at every open). A text longer
//    than kLargoFuente is not read as SQL at all: it refuses the upgrade at once, and
//    that refusal is remembered (below). The texts are checked once, before the lock;
//    under it they are read again and checked only when another program changed them.
//  - Under the write lock (BEGIN IMMEDIATE), everything that can refuse the upgrade runs
//    first, reading only: the file's tables made again in a database in memory (those
//    with kept texts from them, the others as the engine keeps them), each table whose
//    definition differs checked to keep its columns, keys and collations, its rows
//    checked against the new definition's checks (below), and each view written there
//    from its text. The schema of that database is read once, then each object again
//    as a statement makes it: the work grows with the file's texts, not their square. Then, in the same transaction, each such table gets its new
//    definition (rows, rowids and indexes untouched; indexes of computed columns built
//    again), the views are dropped and created again from the texts worked out in
//    memory (an authorizer lets each statement create that view only), and the version
//    is written. No second file is written: the one transaction is the guarantee, a cut
//    leaves the file old or new. A file found up to date under the lock is left alone,
//    whoever asks (the demo tool included).
//  - The row check: for each check of the new definition, `NOT (check)` over every row,
//    by rowid. A row whose check is false refuses the upgrade (the UTF-16 length check
//    kal_largo, any other). A row whose check raises the server's overflow error 8115 (a
//    whole-number step an earlier rewrite did not check, which the checks now raise)
//    does not stop it when the row's other checks hold: it is kept as it is, as the
//    server's WITH NOCHECK keeps it (an UPDATE that writes its checked columns again is
//    refused), and the program names the table once. Any other error refuses the
//    upgrade. (The step checks a stored expression calls, kal_entera, kal_enteras and
//    the conversions, raise it with the server's text, "Arithmetic overflow error
//    converting ...", which ErrorDeMensaje knows as 8115: a new step check must raise
//    that, and the row check tells it so from a check that is false.)
//  - What fails under the lock rolls everything back. A refusal of the upgrade's own
//    checks (a row a new check does not admit or whose check raises an error other than
//    8115, a table whose columns would change, a text the layer no longer rewrites, a
//    kept text past kLargoFuente) is remembered in the file, in a short transaction of
//    its own, in the table kal_intento (one row: version, the kVersionCapa of the build
//    that tried; compilacion, its build id; esquema, a fingerprint of the file's schema
//    (sqlite_master but the engine's own objects and the record's); motivo, the reason;
//    tabla, the table it concerns or ''), with triggers kal_intento_<n> on kal_fuentes
//    and on that table that empty it on any write. A failure of the engine (a read or
//    write error, a full disk, no memory, an interrupt, a busy or locked file, a damaged
//    page), and any failure of the writing once every check passed, is not remembered:
//    the next open tries again. The next opens find a remembered refusal and read the
//    file as its version wrote it, saying why once, costing one read of that table: it
//    is tried again only by a build of another version or build id, once the file has
//    changed (its schema, its kept texts or that table), or when the demo tool asks
//    (`reintentar`, `adoptadas`). A successful upgrade drops kal_intento and its
//    triggers, each only when it is the one the program made (its exact definition): a
//    company's own object of such a name is left alone (and, when it holds the name
//    kal_intento, a refusal cannot be remembered, which the message says).
//  - Every text of the file a message shows (a reason, a name) is cleaned of control
//    characters and line breaks and cut to a bounded length (TextoMostrable).
//  - Copies `<file>.respaldo-v<version>` an earlier build's upgrade left beside the file
//    (and their -journal) are removed when the file is of this version, only when each
//    is a regular file (lstat: not a link) of the company file's owner with one name,
//    holding an SQLite file of an older version (its header read here with O_NOFOLLOW,
//    not through the engine), removed by unlinkat in its folder; otherwise named once.
#include <QString>

#include <functional>
#include <vector>

struct sqlite3;

namespace ado::dialecto {

inline constexpr const char* kTablaFuentes = "kal_fuentes";
// What the file remembers of an upgrade that failed (see above).
inline constexpr const char* kTablaIntento = "kal_intento";
// The longest kept text the upgrade reads (in characters): a longer one refuses it
// before it is read as SQL.
inline constexpr qsizetype kLargoFuente = 256 * 1024;

// One statement kept: the table or view it made or changed (its name as the engine
// keeps it), "table" or "view", and its SQL Server text.
struct Fuente {
    QString objeto;
    QString clase;
    QString texto;
};

// Keeps the SQL Server text `original` of a schema statement that has just run on `db`
// as `sqlite` (the rewrite's text), inside the transaction it ran in: CREATE TABLE,
// ALTER TABLE and CREATE VIEW are kept, a DROP TABLE or DROP VIEW forgets what was kept
// of its object, anything else keeps nothing. False, with the engine's message, when
// the text cannot be written.
bool GuardarFuente(sqlite3* db, const QString& original, const QString& sqlite, QString* error);

// The statements kept in the file, in the order they ran (none when it keeps none).
std::vector<Fuente> LeerFuentes(sqlite3* db);

// The version of the rewrite the file's stored objects were written by (its header's
// user_version): one read of the header. -1 when it cannot be read.
int VersionDeArchivo(sqlite3* db);

// What opening a file found of its version.
enum class EstadoVersion {
    Actual,       // written by this version (or empty: it is now this version's)
    Actualizada,  // brought up to date now (`mensaje`: the tables whose rows were kept as they are)
    Anterior,     // of an older version, read as it is (no texts kept, or read only)
    Fallida,      // of an older version, whose upgrade failed: left as it was
    Posterior     // of a newer version: not to be read
};
struct Apertura {
    EstadoVersion estado = EstadoVersion::Actual;
    int version = 0;  // the file's, as found
    QString mensaje;  // what the program says of it (Anterior, Fallida, Posterior), in Spanish
    // The file keeps the texts of the statements that change its schema from now on.
    bool guardaFuentes() const { return estado == EstadoVersion::Actual || estado == EstadoVersion::Actualizada; }
};

// Checks the version of the file `ruta` open on `db` (the registered functions on it)
// and, when it is older and `actualizar`, brings it up to date as said above; a file
// of an up-to-date version costs one read of its header (and, the first time in the
// run, a look for the copies an earlier build left beside it). `adoptadas`: the texts of the
// statements that made the file, for a file that keeps none (the demo company, from its
// own scripts): kept for the objects the file has, inside the same transaction; every
// table and view of the file must be among them. `reintentar` (or `adoptadas`): an
// upgrade the file remembers as failed is tried again.
Apertura PrepararVersion(sqlite3* db, const QString& ruta, bool actualizar = true,
                         const std::vector<Fuente>* adoptadas = nullptr, bool reintentar = false);

// Says `mensaje` of the file `ruta` once in the run (the program's log: the standard
// error): later calls for the same file say nothing. False when it was said before.
bool AvisarUnaVez(const QString& ruta, const QString& mensaje);

// The engine's failure `codigo` (an extended result code) in Spanish for the common ones
// (a full disk, a read or write error, a busy or locked file, a read-only or damaged
// file, no memory, an interrupt, a file that cannot be opened); any other with the
// engine's own text `texto` (an error a registered function raised: the server's text).
QString MensajeMotor(int codigo, const char* texto);

// What the program says of an error `mensaje` a registered function raised on `db` for
// a number no rewrite writes ("<function>: <value> is not a valid <kind> code", or a
// chain's steps that do not match): in Spanish, the views and tables of the file whose
// stored text holds that call, damaged. Empty when the error is not one of those or no
// stored object holds the call (the statement's own text does).
QString MensajeDeObjetoDanado(sqlite3* db, const QString& mensaje);

// `texto` as a message may show it: each control character (C0, DEL, C1 with U+0085),
// U+2028 and U+2029 replaced by a space, and cut to `largo` characters (an ellipsis
// marks the cut).
QString TextoMostrable(QStringView texto, qsizetype largo);

// Tests: a function called during an upgrade, once the stored objects are written
// again and before the version is written and the transaction commits. Empty: none.
void FijarDuranteActualizacion(std::function<void()> gancho);

// Tests: a failure of the engine at a step of the upgrade. The function is called at
// each read of the row check (LecturaDeComprobacion) and once everything is written,
// before the commit (Escritura); a code other than SQLITE_OK fails that step as the
// engine would with it. Empty: none.
enum class PasoDeActualizacion { LecturaDeComprobacion, Escritura };
void FijarFalloDeMotor(std::function<int(PasoDeActualizacion)> gancho);

}  // namespace ado::dialecto
