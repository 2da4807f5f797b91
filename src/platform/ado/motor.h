#pragma once
// The engines behind ado::Connection. Internal to the data-access layer, but public
// so tests can run a connection on an engine of their own.
#include "platform/ado/ado.h"

#include <functional>

namespace ado {

// A failure of the engine, already shaped as a provider error.
struct FalloMotor {
    Error error;
};

// Outcome of one batch.
struct ResultadoLote {
    bool conFilas = false;       // some statement returned rows
    Recordset::Datos datos;      // rows of the first statement that returned rows
    long afectadas = -1;         // rows changed (-1 when no statement changed rows)
};

class Motor {
public:
    virtual ~Motor() = default;
    virtual QString Nombre() const = 0;
    // Opens the engine; throws FalloMotor.
    virtual void Abrir(const CadenaConexion& cadena, const QString& usuario, const QString& password) = 0;
    virtual void Cerrar() = 0;
    // Runs a statement or a batch; the first failing statement stops it (FalloMotor).
    virtual ResultadoLote Ejecutar(const QString& lote) = 0;
    virtual void IniciarTransaccion() = 0;
    virtual void ConfirmarTransaccion() = 0;
    virtual void DeshacerTransaccion() = 0;
    virtual void FijarTiempoEspera(int /*segundos*/) {}
    virtual void FijarAislamiento(long /*nivel*/) {}
    virtual void* Manejador() const { return nullptr; }
    // Whether a transaction begun on the connection (by the caller or by a statement)
    // is still open, on whichever of the engine's own connections it runs. Engines
    // that cannot tell answer false.
    virtual bool TransaccionAbierta() const { return false; }
    // (table name, "TABLE" or "VIEW")
    virtual std::vector<std::pair<QString, QString>> Tablas() = 0;
    // Column list of one table, in order, with the provider's type code and size.
    struct Columna {
        QString nombre;
        int tipo = adVarWChar;
        long largo = 0;
        bool nulos = true;
    };
    virtual std::vector<Columna> Columnas(const QString& tabla) = 0;
    // A cursor on a statement that returns rows, stepped as the caller moves; null
    // when the statement returned none (it has run). This one reads the rows whole.
    virtual std::unique_ptr<CursorMotor> AbrirCursor(const QString& sql);
    // One field of the first row of `sql` (Connection::PrimerValor). This one opens a
    // cursor and reads it as a forward-only recordset does.
    virtual PrimerDato PrimerValor(const QString& sql, const QString& campo);
    // The text the engine runs for one statement (its dialect's rewrite).
    virtual QString TextoMotor(const QString& sentencia) { return sentencia; }
};

// Engines still open when the application object goes, or when the static destructors
// run, are closed then: the database drivers' own globals do not outlive either, and a
// connection held by a program-wide object would otherwise be closed after them. The
// set of open engines is never destroyed, so such a connection closed later still
// forgets its engine there.
void RegistrarMotorAbierto(Motor* motor);
void OlvidarMotor(Motor* motor);

// Field names by the hash of their case-folded text (open addressing, size a power
// of two, -1 free): the first field of a name, letter case ignored, is the one found.
struct IndiceCampos {
    std::vector<int> indices;
    std::vector<size_t> claves;  // each field's hash
};
std::shared_ptr<const IndiceCampos> IndexarNombres(const std::vector<Field>& campos);
// The index of the field named `nombre` in `campos` (indexed by `indice`), found as
// Recordset::Fields finds it; -1 when there is none.
int BuscarNombre(const IndiceCampos& indice, const std::vector<Field>& campos, QStringView nombre);

// Tests: a function the embedded engine calls after a statement has been rewritten
// against the schema it looked at and prepared, just before the statement starts to
// run (another connection may change the database there). Empty: none.
void FijarAntesDeCorrer(std::function<void()> gancho);

// Builds the engine for a connection string (embedded SQLite or ODBC).
std::unique_ptr<Motor> CrearMotor(const CadenaConexion& cadena);

// Engines.
std::unique_ptr<Motor> CrearMotorSqlite();
std::unique_ptr<Motor> CrearMotorOdbc();

// Provider type code and size for a declared column type ("VARCHAR(30)", "DATETIME" ...).
void TipoDeclarado(const QString& declarado, int* tipo, long* largo);
// The digits and decimals of a declared decimal, numeric or money (decimal: 18 and 0
// when not written; money 19 and 4, smallmoney 10 and 4); 0 and 0 for other types.
void DecimalesDeclarados(const QString& declarado, int* precision, int* escala);

}  // namespace ado
