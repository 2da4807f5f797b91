#pragma once
// The SQL Server text of what the rewrite stored in a database file, kept in the file,
// and the file brought up to date when an older rewrite wrote it (formato.h): a file
// answers as one made now, whatever build made it.
//
// Each CREATE TABLE, ALTER TABLE and CREATE VIEW the layer runs is kept, in the order it
// ran, in the table kal_fuentes (orden, objeto, clase, texto) of the same file, in the
// same transaction; a DROP forgets the object's. When a file of an older version is
// opened, inside one transaction that holds the write lock: a copy of the file is made
// beside it (archivo.respaldo-v<version>), the tables are made again from their texts in
// a database in memory and each table whose columns, keys and collations stay the same
// gets its new definition (defaults, checks, computed columns: the rows, rowids and
// indexes are not touched; indexes of computed columns are built again), the views are
// dropped and written again from their texts in their order, and the version is
// written; the copy is removed once that has committed. Anything that fails rolls the
// whole back and leaves the file as it was (and the copy removed): the file is then read
// as its version wrote it, and the program says so once.
#include <QString>

#include <functional>
#include <vector>

struct sqlite3;

namespace ado::dialecto {

inline constexpr const char* kTablaFuentes = "kal_fuentes";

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
    Actualizada,  // brought up to date now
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
// of an up-to-date version costs one read of its header. `adoptadas`: the texts of the
// statements that made the file, for a file that keeps none (the demo company, from its
// own scripts): kept for the objects the file has, inside the same transaction; every
// table and view of the file must be among them.
Apertura PrepararVersion(sqlite3* db, const QString& ruta, bool actualizar = true,
                         const std::vector<Fuente>* adoptadas = nullptr);

// Says `mensaje` of the file `ruta` once in the run (the program's log: the standard
// error): later calls for the same file say nothing. False when it was said before.
bool AvisarUnaVez(const QString& ruta, const QString& mensaje);

// Tests: a function called during an upgrade, once the stored objects are written
// again and before the version is written and the transaction commits. Empty: none.
void FijarDuranteActualizacion(std::function<void()> gancho);

}  // namespace ado::dialecto
