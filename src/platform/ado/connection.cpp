/*
 * Opens and drives an ADO-style Connection over an engine chosen from the connection string. Each
 * engine failure is recorded in the connection's Errors collection and thrown as a VB error.
 * Connection keeps the engine in motor_; most operations first pass ExigirAbierta, then set the
 * command timeout and call the engine inside a catch that hands any FalloMotor to Fallar. Results
 * with rows come back either fully read into a Recordset or through a cursor, and CursorEnMemoria
 * lets a fully read result serve as a cursor. Engines given to RegistrarMotorAbierto are kept in a
 * process-wide set, so those still open at exit are closed by a Qt post routine or a static
 * destructor.
 */
#include "platform/ado/motor.h"

#include <QCoreApplication>
#include <set>

namespace ado {
namespace {

// Source given to the errors this file raises itself (wrong open or closed state, unsupported
// schema); errors relayed from an engine keep their own source.
const QString kOrigenAdo = QStringLiteral("ADODB.Connection");

plataforma::ErrorVB ErrorAdo(long numero, const QString& texto) {
    return plataforma::ErrorVB(numero, texto, kOrigenAdo);
}

// Never destroyed: a connection kept in a static past the end of main is closed by the
// static destructors, in no known order with this set, and still forgets its engine here.
std::set<Motor*>& MotoresAbiertos() {
    static auto* m = new std::set<Motor*>;
    return *m;
}

void CerrarMotoresAbiertos() {
    // Iterates over a copy, so the loop stays valid even when closing an engine reaches
    // OlvidarMotor and erases from the set; the set is emptied afterwards in any case.
    const std::set<Motor*> abiertos = MotoresAbiertos();
    for (Motor* m : abiertos) m->Cerrar();
    MotoresAbiertos().clear();
}

// The rows of a result already read, handed out one at a time.
class CursorEnMemoria : public CursorMotor {
public:
    explicit CursorEnMemoria(Recordset::Datos d) : d_(std::move(d)) {}
    const std::vector<Field>& Campos() const override { return d_.campos; }
    // Each row is moved out, so it can be handed out only once; returns false once every row has
    // been taken.
    bool Siguiente(std::vector<Variant>& fila) override {
        if (i_ >= d_.filas.size()) return false;
        fila = std::move(d_.filas[i_++]);
        return true;
    }

private:
    Recordset::Datos d_;
    size_t i_ = 0;
};

}  // namespace

std::unique_ptr<CursorMotor> Motor::AbrirCursor(const QString& sql) {
    ResultadoLote r = Ejecutar(sql);
    // A batch without rows, such as an update, gives no cursor at all rather than an empty one.
    if (!r.conFilas) return nullptr;
    return std::make_unique<CursorEnMemoria>(std::move(r.datos));
}

PrimerDato Motor::PrimerValor(const QString& sql, const QString& campo) {
    PrimerDato r;
    std::unique_ptr<CursorMotor> cursor = AbrirCursor(sql);
    // With no cursor, r keeps the state PrimerDato is built with; a cursor without a row reports
    // SinFila, and a missing field reports SinCampo.
    if (!cursor) return r;
    std::vector<Variant> fila(cursor->Campos().size());
    if (!cursor->Siguiente(fila)) {
        r.estado = PrimerDato::SinFila;
        return r;
    }
    const std::vector<Field>& campos = cursor->Campos();
    std::shared_ptr<const IndiceCampos> indice = cursor->Indice();
    // The cursor's own name index is reused only when it has one key per field; otherwise an index
    // is built from the fields for this one lookup.
    if (!indice || indice->claves.size() != campos.size()) indice = IndexarNombres(campos);
    const int i = BuscarNombre(*indice, campos, QStringView(campo));
    if (i < 0) {
        r.estado = PrimerDato::SinCampo;
        return r;
    }
    r.estado = PrimerDato::ConValor;
    const Field& f = campos[static_cast<size_t>(i)];
    r.campo.Name = f.Name;
    r.campo.Type = f.Type;
    r.campo.DefinedSize = f.DefinedSize;
    r.campo.Precision = f.Precision;
    r.campo.NumericScale = f.NumericScale;
    // A cursor that converts its values as they are read keeps the row itself.
    if (auto* perezoso = dynamic_cast<CursorPerezoso*>(cursor.get())) r.valor = perezoso->Valor(i);
    else r.valor = std::move(fila[static_cast<size_t>(i)]);
    return r;
}

void RegistrarMotorAbierto(Motor* motor) {
    static bool registrado = false;
    // The post routine can only be added once an application object exists, so each opening tries
    // again until then; it is added at most once.
    if (!registrado && QCoreApplication::instance()) {
        qAddPostRoutine(CerrarMotoresAbiertos);
        registrado = true;
    }
    // Built at the first engine's opening, after the database drivers' globals, so the
    // static destructors (std::exit, or the end of a program without an application
    // object) run it before theirs: the engines still open are closed while the
    // drivers are there, and a connection held in a static and destroyed later finds
    // its engine closed already.
    static struct CierreAlSalir {
        ~CierreAlSalir() { CerrarMotoresAbiertos(); }
    } cierre;
    MotoresAbiertos().insert(motor);
}

void OlvidarMotor(Motor* motor) { MotoresAbiertos().erase(motor); }

// The first matching rule wins: a Jet or ACE provider gets the embedded engine; an Oracle
// provider, a Driver or DSN key, or MSDASQL gets ODBC. Otherwise the server (Server, else Data
// Source) decides, so "Provider=SQLOLEDB;Data Source=x" goes to the embedded engine only when
// EsServidorEmbebido accepts x.
std::unique_ptr<Motor> CrearMotor(const CadenaConexion& c) {
    const QString proveedor = c.Valor("Provider");
    if (proveedor.contains("Jet", Qt::CaseInsensitive) || proveedor.contains("ACE.OLEDB", Qt::CaseInsensitive))
        return CrearMotorSqlite();
    if (proveedor.contains("ORACLE", Qt::CaseInsensitive)) return CrearMotorOdbc();
    if (c.Tiene("Driver") || c.Tiene("DSN") || proveedor.contains("MSDASQL", Qt::CaseInsensitive)) return CrearMotorOdbc();
    QString servidor = c.Valor("Server");
    if (servidor.isEmpty()) servidor = c.Valor("Data Source");
    if (EsServidorEmbebido(servidor)) return CrearMotorSqlite();
    return CrearMotorOdbc();
}

Connection::Connection() = default;
Connection::~Connection() {
    // Closes the engine directly rather than through Close, which throws on a connection that is
    // already closed.
    if (motor_) motor_->Cerrar();
}

// Replaces the Errors collection with this single error and then throws it. Fallar never returns,
// which is why the methods that call it inside a catch need no return after it.
void Connection::Fallar(const Error& e) {
    errors_.Clear();
    errors_.Add(e);
    throw plataforma::ErrorVB(e.Number, e.Description, e.Source);
}

void Connection::Open(const QString& cs, const QString& usuario, const QString& password, int) {
    if (motor_) throw ErrorAdo(adErrObjectOpen, "Operation is not allowed when the object is open.");
    // An empty argument falls back to the ConnectionString property; a text that is blank after
    // trimming is refused with the driver manager's IM002 error.
    const QString texto = cs.isEmpty() ? ConnectionString : cs;
    if (texto.trimmed().isEmpty())
        Fallar({E_FAIL, "[Microsoft][ODBC Driver Manager] Data source name not found and no default driver specified",
                "Microsoft OLE DB Provider for ODBC Drivers", "IM002", 0});
    const CadenaConexion cadena = CadenaConexion::Leer(texto);
    std::unique_ptr<ado::Motor> m = CrearMotor(cadena);
    // The timeout is set before opening and the isolation level after it. A failure in any of
    // these steps leaves motor_ empty, so the connection stays closed.
    try {
        m->FijarTiempoEspera(CommandTimeout);
        m->Abrir(cadena, usuario, password);
        m->FijarAislamiento(IsolationLevel);
    } catch (const FalloMotor& f) {
        Fallar(f.error);
    }
    // Only a successful open stores the engine and the text, and clears a cut link.
    motor_ = std::move(m);
    ConnectionString = texto;
    enlaceCortado_ = false;
    // The default database is the first non-empty value of Database, Initial Catalog and Data
    // Source, trimmed.
    QString db = cadena.Valor("Database");
    if (db.isEmpty()) db = cadena.Valor("Initial Catalog");
    if (db.isEmpty()) db = cadena.Valor("Data Source");
    defaultDatabase_ = db.trimmed();
}

void Connection::Close() {
    if (!motor_) throw ErrorAdo(adErrObjectClosed, "Operation is not allowed when the object is closed.");
    motor_->Cerrar();
    motor_.reset();
    enlaceCortado_ = false;
}

// Opens an engine built by the caller. No user, password, timeout or isolation level is set, and
// defaultDatabase_ is left as it was.
void Connection::AbrirConMotor(std::unique_ptr<ado::Motor> motor, const QString& cs) {
    if (motor_) throw ErrorAdo(adErrObjectOpen, "Operation is not allowed when the object is open.");
    try {
        motor->Abrir(CadenaConexion::Leer(cs), QString(), QString());
    } catch (const FalloMotor& f) {
        Fallar(f.error);
    }
    motor_ = std::move(motor);
    ConnectionString = cs;
    enlaceCortado_ = false;
}

int Connection::State() const { return motor_ ? adStateOpen : adStateClosed; }

QString Connection::NombreMotor() const { return motor_ ? motor_->Nombre() : QString(); }
QString Connection::TextoMotor(const QString& sentencia) {
    ExigirAbierta();
    return motor_->TextoMotor(sentencia);
}
void* Connection::ManejadorNativo() const { return motor_ ? motor_->Manejador() : nullptr; }
// From now on ExigirAbierta raises a general network error (08S01) and EnTransaccion reports
// false, until Close clears the flag.
void Connection::CortarEnlace() { enlaceCortado_ = true; }

void Connection::ExigirAbierta() const {
    if (!motor_) throw ErrorAdo(adErrObjectClosed, "Operation is not allowed when the object is closed.");
    if (enlaceCortado_) {
        // Fallar rewrites the Errors collection, which a const method cannot change, hence the
        // cast.
        auto* self = const_cast<Connection*>(this);
        self->Fallar({E_FAIL, "[DBNETLIB][ConnectionWrite (send()).]General network error. Check your network documentation.",
                      "Microsoft OLE DB Provider for SQL Server", "08S01", 11});
    }
}

void Connection::SetDefaultDatabase(const QString& nombre) {
    ExigirAbierta();
    // Only the ODBC engine switches database with USE. On other engines, and for a blank name, the
    // name is only recorded.
    if (motor_->Nombre() == "odbc" && !nombre.trimmed().isEmpty()) {
        QString n = nombre.trimmed();
        // Closing brackets are doubled so the name stays a single bracketed identifier: a]b
        // becomes USE [a]]b].
        n.replace("]", "]]");
        try {
            motor_->Ejecutar("USE [" + n + "]");
        } catch (const FalloMotor& f) {
            Fallar(f.error);
        }
    }
    defaultDatabase_ = nombre.trimmed();
}

RecordsetPtr Connection::Execute(const QString& sql, long* recordsAffected, int) {
    ExigirAbierta();
    motor_->FijarTiempoEspera(CommandTimeout);
    ResultadoLote r;
    try {
        r = motor_->Ejecutar(sql);
    } catch (const FalloMotor& f) {
        Fallar(f.error);
    }
    // The count is written whenever a pointer is given, whether or not the batch returned rows.
    if (recordsAffected) *recordsAffected = r.afectadas;
    auto rs = std::make_shared<Recordset>();
    // A batch without rows still returns a Recordset, but with nothing loaded and no connection
    // set.
    if (r.conFilas) {
        rs->conexion_ = shared_from_this();
        rs->source_ = sql;
        rs->cursorType_ = adOpenForwardOnly;
        rs->lockType_ = adLockReadOnly;
        rs->Cargar(std::move(r.datos));
    }
    return rs;
}

std::optional<Recordset::Datos> Connection::Consultar(const QString& sql) {
    ExigirAbierta();
    motor_->FijarTiempoEspera(CommandTimeout);
    try {
        ResultadoLote r = motor_->Ejecutar(sql);
        // A batch without rows gives nullopt, which a caller can tell apart from a result with
        // zero rows.
        if (!r.conFilas) return std::nullopt;
        return std::move(r.datos);
    } catch (const FalloMotor& f) {
        Fallar(f.error);
    }
}

std::unique_ptr<CursorMotor> Connection::AbrirCursor(const QString& sql) {
    ExigirAbierta();
    motor_->FijarTiempoEspera(CommandTimeout);
    try {
        return motor_->AbrirCursor(sql);
    } catch (const FalloMotor& f) {
        Fallar(f.error);
    }
}

PrimerDato Connection::PrimerValor(const QString& sql, const QString& campo) {
    ExigirAbierta();
    motor_->FijarTiempoEspera(CommandTimeout);
    try {
        return motor_->PrimerValor(sql, campo);
    } catch (const FalloMotor& f) {
        Fallar(f.error);
    }
}

bool Connection::Siguiente(CursorMotor& cursor, std::vector<Variant>& fila) {
    ExigirAbierta();
    try {
        // Each row fetch goes through the same open-and-not-cut check as every other call.
        return cursor.Siguiente(fila);
    } catch (const FalloMotor& f) {
        Fallar(f.error);
    }
}

long Connection::BeginTrans() {
    ExigirAbierta();
    try {
        motor_->IniciarTransaccion();
    } catch (const FalloMotor& f) {
        Fallar(f.error);
    }
    // Always returns 1, whatever the engine did.
    return 1;
}

// Returns false for a closed or cut connection without asking the engine.
bool Connection::EnTransaccion() const { return motor_ && !enlaceCortado_ && motor_->TransaccionAbierta(); }

void Connection::CommitTrans() {
    ExigirAbierta();
    try {
        motor_->ConfirmarTransaccion();
    } catch (const FalloMotor& f) {
        Fallar(f.error);
    }
}

void Connection::RollbackTrans() {
    ExigirAbierta();
    try {
        motor_->DeshacerTransaccion();
    } catch (const FalloMotor& f) {
        Fallar(f.error);
    }
}

RecordsetPtr Connection::OpenSchema(int esquema, const QStringList& criterios) {
    ExigirAbierta();
    // Criteria are read by position: index 2 filters the table name, and index 3 filters the table
    // type or, for columns, the column name. A missing or empty criterion matches everything, and
    // comparisons ignore case.
    auto criterio = [&](int i) { return i < criterios.size() ? criterios[i] : QString(); };
    auto coincide = [](const QString& c, const QString& v) { return c.isEmpty() || c.compare(v, Qt::CaseInsensitive) == 0; };
    Recordset::Datos d;
    auto campo = [&](const QString& n, int t) {
        Field f;
        f.Name = n;
        f.Type = t;
        d.campos.push_back(f);
    };
    try {
        if (esquema == adSchemaTables) {
            for (auto n : {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"}) campo(n, adVarWChar);
            for (auto& [nombre, tipo] : motor_->Tablas()) {
                if (!coincide(criterio(2), nombre) || !coincide(criterio(3), tipo)) continue;
                // The catalog is the default database, and the schema is dbo for every table.
                d.filas.push_back({Variant(defaultDatabase_), Variant(QStringLiteral("dbo")), Variant(nombre), Variant(tipo)});
            }
        } else if (esquema == adSchemaColumns) {
            for (auto n : {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME"}) campo(n, adVarWChar);
            campo("ORDINAL_POSITION", adInteger);
            campo("IS_NULLABLE", adBoolean);
            campo("DATA_TYPE", adInteger);
            campo("CHARACTER_MAXIMUM_LENGTH", adInteger);
            for (auto& [nombre, tipo] : motor_->Tablas()) {
                if (!coincide(criterio(2), nombre)) continue;
                int pos = 0;
                for (auto& c : motor_->Columnas(nombre)) {
                    // The position counts every column before the name filter, so a filtered row
                    // still shows the column's place in the table.
                    ++pos;
                    if (!coincide(criterio(3), c.nombre)) continue;
                    const bool texto = c.tipo == adVarChar || c.tipo == adVarWChar || c.tipo == adChar || c.tipo == adWChar ||
                                       c.tipo == adLongVarChar;
                    d.filas.push_back({Variant(defaultDatabase_), Variant(QStringLiteral("dbo")), Variant(nombre),
                                       Variant(c.nombre), Variant(pos), Variant(c.nulos), Variant(c.tipo),
                                       texto ? Variant(static_cast<qlonglong>(c.largo)) : Variant()});
                }
            }
        } else {
            // This ErrorVB is not a FalloMotor, so the catch below lets it pass and the Errors
            // collection is left unchanged.
            throw plataforma::ErrorVB(adErrFeatureNotAvailable, "Current provider does not support the requested schema.",
                                      kOrigenAdo);
        }
    } catch (const FalloMotor& f) {
        Fallar(f.error);
    }
    auto rs = std::make_shared<Recordset>();
    // Schema recordsets are static and, unlike those from Execute, always linked to the
    // connection, even when they have no rows.
    rs->conexion_ = shared_from_this();
    rs->cursorType_ = adOpenStatic;
    rs->Cargar(std::move(d));
    return rs;
}

}  // namespace ado
