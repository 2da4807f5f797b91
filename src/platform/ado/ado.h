#pragma once
// A data-access layer shaped after ADO: a connection opened from an OLE DB style
// connection string, client-side recordsets, and the provider error collection,
// over the embedded SQLite engine or an ODBC driver (SQL Server through FreeTDS).
//
// Errors are raised as plataforma::ErrorVB with the numbers ADO raises, and the
// connection's Errors collection is filled the way the providers fill it (number,
// description, source, SQL state, native code), so the error handlers built on top
// take the branches they take against a real server.
#include "platform/error.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace ado {

using Variant = QVariant;  // an invalid QVariant is Null

// Cursor locations, types, lock types, states, command options.
constexpr int adUseServer = 2, adUseClient = 3;
constexpr int adOpenUnspecified = -1, adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2,
              adOpenStatic = 3;
constexpr int adLockUnspecified = -1, adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3,
              adLockBatchOptimistic = 4;
constexpr int adStateClosed = 0, adStateOpen = 1;
constexpr int adCmdUnspecified = -1, adCmdText = 1, adCmdTable = 2, adExecuteNoRecords = 128;
constexpr int adEditNone = 0, adEditInProgress = 1, adEditAdd = 2;
constexpr long adXactUnspecified = -1, adXactChaos = 16, adXactReadUncommitted = 256,
               adXactBrowse = 256, adXactCursorStability = 4096, adXactReadCommitted = 4096,
               adXactRepeatableRead = 65536, adXactSerializable = 1048576;
constexpr int adSchemaColumns = 4, adSchemaTables = 20;
// Which recordset an Open gives (the rule every caller follows):
// - Forward-only (adOpenForwardOnly, or adOpenUnspecified) and read-only
//   (adLockReadOnly, or adLockUnspecified): the statement is stepped as the recordset
//   moves, one row at a time, as ADO's server-side firehose cursor does. RecordCount is
//   -1, MoveFirst only stands on the first row before any MoveNext, MovePrevious and
//   MoveLast fail. The statement holds its read open until the last row is read or the
//   recordset is closed.
// - adOpenStatic (or keyset / dynamic, or any lock other than read-only): the whole
//   result is read at Open, as ADO's client cursor (adUseClient) gives it.
// A caller asks for adOpenStatic explicitly when it needs RecordCount, moves back
// (MoveFirst after MoveNext, MovePrevious, MoveLast), writes through the same
// connection to the tables it is still reading, or may roll a transaction back while
// the recordset is still being read (the embedded engine aborts reads pending at a
// ROLLBACK).
// adLeerAdelante, the option that asked for the stepped reading before it was the
// default, is still accepted and changes nothing.
constexpr int adLeerAdelante = 0x100000;

// Field types (ADO DataTypeEnum).
constexpr int adEmpty = 0, adSmallInt = 2, adInteger = 3, adSingle = 4, adDouble = 5, adCurrency = 6,
              adDate = 7, adBoolean = 11, adVariant = 12, adTinyInt = 16, adBigInt = 20,
              adBinary = 128, adChar = 129, adWChar = 130, adNumeric = 131, adDBDate = 133,
              adDBTimeStamp = 135, adVarChar = 200, adLongVarChar = 201, adVarWChar = 202,
              adLongVarWChar = 203, adVarBinary = 204, adLongVarBinary = 205;

// Error numbers raised by the layer (as a signed 32-bit VB error number).
constexpr long E_FAIL = static_cast<long>(static_cast<int32_t>(0x80004005u));
constexpr long DB_E_ERRORSINCOMMAND = static_cast<long>(static_cast<int32_t>(0x80040E14u));
constexpr long DB_E_INTEGRITYVIOLATION = static_cast<long>(static_cast<int32_t>(0x80040E2Fu));
constexpr long DB_E_NOTABLE = static_cast<long>(static_cast<int32_t>(0x80040E37u));
constexpr long DB_E_DATAOVERFLOW = static_cast<long>(static_cast<int32_t>(0x80040E57u));
constexpr long DB_E_CANTCONVERTVALUE = static_cast<long>(static_cast<int32_t>(0x80040E07u));
constexpr long adErrItemNotFound = 3265;
constexpr long adErrObjectClosed = 3704;
constexpr long adErrObjectOpen = 3705;
constexpr long adErrInvalidConnection = 3709;
constexpr long adErrNoCurrentRecord = 3021;
constexpr long adErrIllegalOperation = 3219;
constexpr long adErrFeatureNotAvailable = 3251;

// One provider error of the collection.
struct Error {
    long Number = 0;
    QString Description;
    QString Source;
    QString SQLState;
    long NativeError = 0;
};

class Errors {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    const Error& Item(int i) const { return items_.at(static_cast<size_t>(i)); }
    const Error& operator[](int i) const { return Item(i); }
    void Clear() { items_.clear(); }
    void Add(Error e) { items_.push_back(std::move(e)); }
    bool Empty() const { return items_.empty(); }

private:
    std::vector<Error> items_;
};

class Field {
public:
    QString Name;
    int Type = adVarWChar;
    long DefinedSize = 0;
    // A decimal's or numeric's digits and decimals, as ADO gives them (money: 19 and
    // 4); 0 for the other types.
    int Precision = 0;
    int NumericScale = 0;
    Variant OriginalValue;  // as read

    // The value of the recordset's current row, held by the recordset until it moves
    // to another row or changes (copy it to keep it longer).
    const Variant& Value() const {
        if (const Variant* v = ValorActual()) return *v;
        return ValorLeido();
    }
    bool IsNull() const { return Value().isNull(); }
    // The value of the current row of a recordset read forward as it moves, read where
    // its cursor holds it; null in every other case (Value then reads it, or raises
    // the error of a closed recordset or of no current row).
    inline const Variant* ValorActual() const;
    void SetValue(const Variant& v);

private:
    friend class Recordset;
    const Variant& ValorLeido() const;
    class Recordset* rs_ = nullptr;
    int index_ = 0;
};

class Connection;
using ConnectionPtr = std::shared_ptr<Connection>;

// What Recordset::Fields raises for a name that is not among the fields.
plataforma::ErrorVB ErrorCampoInexistente();
// What Recordset::Open raises when its connection is missing or closed.
plataforma::ErrorVB ErrorConexionInvalida();

// One field of a statement's first row, read without a recordset (Connection::PrimerValor).
struct PrimerDato {
    enum Estado {
        SinResultado,  // the statement returned no rows (a recordset would have stayed closed); it has run
        SinFila,       // it returned rows, none of them
        SinCampo,      // it returned a row, without a field of that name
        ConValor,      // the value, in `valor`
    };
    Estado estado = SinResultado;
    Variant valor;  // the value as the recordset's field reads it
    Field campo;    // the field's name, type and size, as the recordset gives them
};

// Field names found by their text (letter case ignored), for a list of fields.
struct IndiceCampos;

// A statement's rows read one at a time as a recordset moves (adLeerAdelante).
class CursorMotor {
public:
    virtual ~CursorMotor() = default;
    // Columns of the result (name, type, size).
    virtual const std::vector<Field>& Campos() const = 0;
    // The index of the columns' names when the cursor has one made (a statement used
    // again gives the same columns); null otherwise.
    virtual std::shared_ptr<const IndiceCampos> Indice() const { return nullptr; }
    // Reads the next row into `fila`; false past the last. Throws FalloMotor.
    virtual bool Siguiente(std::vector<Variant>& fila) = 0;
};

// A cursor that converts a value only when it is read: Siguiente moves to the next
// row without filling the row it is given, and the recordset reads through Valor.
class CursorPerezoso : public CursorMotor {
public:
    // A value of the current row (the same value when read again), held by the cursor
    // until it moves to another row.
    virtual const Variant& Valor(int indice) = 0;
};

class Recordset : public std::enable_shared_from_this<Recordset> {
public:
    Recordset();
    ~Recordset();

    // Opens the recordset on a statement. `conexion` may be null only when the
    // recordset already has an active connection.
    void Open(const QString& source, const ConnectionPtr& conexion, int cursorType = adOpenUnspecified,
              int lockType = adLockUnspecified, int options = adCmdUnspecified);
    void Close();
    void Requery();
    int State() const { return abierto_ ? adStateOpen : adStateClosed; }

    bool Eof() const;
    bool Bof() const;
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    long RecordCount() const;
    long AbsolutePosition() const;  // 1-based, -1 when at BOF/EOF

    // Fields.
    int FieldCount() const;
    Field& Fields(int indice) {
        if (abierto_ && indice >= 0 && static_cast<size_t>(indice) < campos_.size())
            return campos_[static_cast<size_t>(indice)];
        return CampoFueraDeLugar(indice);
    }
    Field& Fields(const QString& nombre);  // letter case ignored; 3265 when missing
    Field& Fields(const char* nombre);     // the same, for a name written in the code (UTF-8)
    bool HasField(const QString& nombre) const;
    Variant Value(const QString& nombre) { return Fields(nombre).Value(); }
    Variant Value(const char* nombre) { return Fields(nombre).Value(); }
    Variant Value(int indice) { return Fields(indice).Value(); }

    // Editing (dynamic / keyset cursor with an optimistic or pessimistic lock on a
    // statement that reads one table).
    void AddNew();
    void Update();
    void CancelUpdate();
    void Delete();
    int EditMode() const { return modo_; }

    QString Source() const { return source_; }
    ConnectionPtr ActiveConnection() const { return conexion_; }
    int CursorType() const { return cursorType_; }
    int LockType() const { return lockType_; }

    // Rows as read (used by the engines).
    struct Datos {
        std::vector<Field> campos;
        std::vector<std::vector<Variant>> filas;
    };

private:
    friend class Field;
    friend class Connection;
    Field& CampoFueraDeLugar(int indice);  // raises the error of a closed recordset or a missing field
    void Cargar(Datos datos);
    void CargarCursor(std::unique_ptr<CursorMotor> cursor);
    void Avanzar();
    void IndexarCampos(std::shared_ptr<const IndiceCampos> indice = nullptr);
    int IndiceCampo(QStringView nombre) const;
    int IndiceCampo(QLatin1String nombre) const;
    template <typename Texto>
    int BuscarCampo(Texto nombre, size_t clave) const;
    void ExigirAbierto() const;
    void ExigirFilaActual() const;
    void ExigirEditable() const;
    QString TablaEditable() const;

    ConnectionPtr conexion_;
    QString source_;
    int cursorType_ = adOpenForwardOnly;
    int lockType_ = adLockReadOnly;
    bool abierto_ = false;
    std::vector<Field> campos_;
    std::vector<std::vector<Variant>> filas_;
    long pos_ = 0;  // 0..n-1 current row; -1 BOF; n EOF
    int modo_ = adEditNone;
    std::vector<Variant> edicion_;
    std::vector<bool> cambiado_;
    // Field names by the hash of their case-folded text (open addressing, size a power
    // of two, -1 free): the first field of a name, letter case ignored, is the one found.
    std::shared_ptr<const IndiceCampos> indice_;
    // The last names looked up, by the address of their text: a program reads the
    // same fields by the same literals row after row (checked against the field's name
    // before use, so a reused address finds the right field too).
    struct NombreVisto {
        const void* texto = nullptr;
        int indice = -1;
    };
    mutable NombreVisto vistos_[8];
    // The field list of the last cursor read, kept at Close: a recordset opened again
    // on a statement whose cursor gives the same columns (a lookup run row after row)
    // takes it back instead of copying the columns again.
    std::vector<Field> camposGuardados_;
    std::shared_ptr<const IndiceCampos> indiceGuardado_;
    // Forward-only reading: the statement's cursor, the current row in filas_[0].
    std::unique_ptr<CursorMotor> cursor_;
    CursorPerezoso* perezoso_ = nullptr;  // the cursor, when it converts values as they are read (on a row)
    bool adelante_ = false;
    bool finCursor_ = false;
    long leidas_ = 0;
};
using RecordsetPtr = std::shared_ptr<Recordset>;

inline const Variant* Field::ValorActual() const {
    // A recordset holds a cursor that converts its values only while it is open,
    // reading forward, on a row: past the last row, closed or opened again it has none.
    if (rs_ && rs_->perezoso_) return &rs_->perezoso_->Valor(index_);
    return nullptr;
}

class Motor;

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection();
    ~Connection();
    static ConnectionPtr Crear() { return std::make_shared<Connection>(); }

    QString ConnectionString;
    int CommandTimeout = 30;
    int ConnectionTimeout = 15;
    int CursorLocation = adUseServer;
    long IsolationLevel = adXactCursorStability;

    void Open(const QString& connectionString = QString(), const QString& usuario = QString(),
              const QString& password = QString(), int opciones = -1);
    void Close();
    int State() const;

    QString DefaultDatabase() const { return defaultDatabase_; }
    void SetDefaultDatabase(const QString& nombre);

    // Runs a statement or a batch. Returns the recordset of the last statement that
    // returned rows (a closed one when none did).
    RecordsetPtr Execute(const QString& sql, long* recordsAffected = nullptr, int opciones = adCmdUnspecified);

    long BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    // Whether a transaction is open on the connection, begun with BeginTrans or by a
    // statement (BEGIN TRANSACTION) and not yet ended, whatever reads are open (the
    // server's @@TRANCOUNT > 0). Known on the embedded engine; false on the others.
    bool EnTransaccion() const;

    Errors& errors() { return errors_; }
    const Errors& errors() const { return errors_; }

    // Schema lists: adSchemaTables (TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE)
    // and adSchemaColumns (TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, DATA_TYPE,
    // CHARACTER_MAXIMUM_LENGTH, IS_NULLABLE). `criterios` as ADO: catalog, schema, table, ...
    RecordsetPtr OpenSchema(int esquema, const QStringList& criterios = {});

    // The engine behind the connection: "sqlite" or "odbc" (empty while closed).
    QString NombreMotor() const;
    // The text the engine runs for one statement: on the embedded engine the rewrite
    // with this connection's schema (query plans are checked on it).
    QString TextoMotor(const QString& sentencia);
    // The engine's own handle (sqlite3* on the embedded engine), for extensions.
    void* ManejadorNativo() const;

    // Cuts the link to the server as a network fault would: the connection still
    // reports itself open, but every operation fails with the provider's
    // "general network error" until it is closed and opened again.
    void CortarEnlace();

    // Used by recordsets: the rows of a statement, nullopt when it returned none.
    std::optional<Recordset::Datos> Consultar(const QString& sql);
    // Used by forward-only recordsets: a cursor on a statement (null when it
    // returned no rows), and its next row.
    std::unique_ptr<CursorMotor> AbrirCursor(const QString& sql);
    bool Siguiente(CursorMotor& cursor, std::vector<Variant>& fila);
    // The field `campo` (letter case ignored, the first of that name) of the first row
    // of `sql`, as a forward-only recordset opened on it reads it, without opening one:
    // the same statement run, the same value and type, the same errors (raised and in
    // Errors). The other cursors of the connection are left as they are.
    PrimerDato PrimerValor(const QString& sql, const QString& campo);

    // Opens the connection on an engine of the caller's (tests: an engine that
    // records what it is handed).
    void AbrirConMotor(std::unique_ptr<class Motor> motor, const QString& connectionString);

private:
    void ExigirAbierta() const;
    [[noreturn]] void Fallar(const Error& e);

    std::unique_ptr<class Motor> motor_;
    Errors errors_;
    QString defaultDatabase_;
    bool enlaceCortado_ = false;
};

// Builds the ODBC driver name settings used for server connection strings.
// SQL Server: $KALDORINE_ODBC_DRIVER, default "FreeTDS".
// Oracle: $KALDORINE_ODBC_ORACLE_DRIVER, default "Oracle".
QString DriverOdbcSqlServer();
QString DriverOdbcOracle();

// Parses "key=value;key=value" (keys case-insensitive, blanks around keys trimmed).
struct CadenaConexion {
    static CadenaConexion Leer(const QString& texto);
    QString Valor(const QString& clave) const;  // "" when missing
    bool Tiene(const QString& clave) const;
    std::vector<std::pair<QString, QString>> pares;
};

// Locates the file of an embedded database: "D" → <data folder>/D.sqlite, or the file
// of that folder whose name differs from it only in letter case; a name that holds a
// path separator is taken as the file's path.
QString ArchivoBaseEmbebida(const QString& nombre);
// True for "(localdb)" and "(localdb)\instance", any letter case.
bool EsServidorEmbebido(const QString& servidor);

}  // namespace ado
