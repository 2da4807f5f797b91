// The embedded engine: SQLite, opened through QtSql, run through the SQLite C API on
// the handle QtSql opened (declared column types, extended error codes, row counts),
// with the SQL Server dialect translated statement by statement.
#include "platform/ado/actualizacion.h"
#include "platform/ado/dialecto.h"
#include "platform/ado/lectura_sqlite.h"
#include "platform/ado/motor.h"
#include "platform/ado/sentencias_sqlite.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace ado {
namespace {

using namespace sqlite;

QAtomicInt gSecuencia;

std::function<void()>& AntesDeCorrer() {
    static std::function<void()> gancho;
    return gancho;
}
inline void LlamarAntesDeCorrer() {
    if (AntesDeCorrer()) [[unlikely]]
        AntesDeCorrer()();
}

// A database that is not there: which file was looked for, and how the demo
// company is made.
QString MensajeBaseFaltante(const QString& nombre, const QString& ruta) {
    const QString nativa = QDir::toNativeSeparators(ruta);
    return QStringLiteral("No se encontró la base de datos \"") + nombre + QStringLiteral("\": no existe el archivo ") +
           nativa + QStringLiteral(". La base de demostración se crea con: kaldorine-demo \"") + nativa +
           QStringLiteral("\" (scripts/run.sh la crea si falta).");
}

class MotorSqlite : public Motor {
public:
    MotorSqlite() {
        // The open reads over, the second connection's held read goes too.
        cursores_.AlVaciarse([this] {
            if (otra_) otra_->SoltarFijada();
        });
    }
    ~MotorSqlite() override { Cerrar(); }
    QString Nombre() const override { return QStringLiteral("sqlite"); }

    void Abrir(const CadenaConexion& cadena, const QString&, const QString&) override {
        QString archivo;
        if (cadena.Tiene("Data Source") && !cadena.Tiene("Database")) archivo = cadena.Valor("Data Source");
        else archivo = cadena.Valor("Database");
        if (archivo.trimmed().isEmpty()) archivo = cadena.Valor("Initial Catalog");
        if (archivo.trimmed().isEmpty())
            throw FalloMotor{ErrorProveedor(E_FAIL, 4060, "42000", "Cannot open database \"\". No database name was given.")};
        ruta_ = ArchivoBaseEmbebida(archivo);
        const bool crear = cadena.Valor("Crear") == "1";
        // (checks of the kept rewrites run the same statements with their literals in the text)
        traductor_.FijarEnLinea(cadena.Valor("Literales En Linea") == "1");
        if (!crear && !QFileInfo::exists(ruta_))
            throw FalloMotor{ErrorProveedor(E_FAIL, 4060, "42000", MensajeBaseFaltante(archivo.trimmed(), ruta_))};
        // A file, or a folder, this user may not write: opened for reading only (the engine
        // keeps its log and its shared memory beside the file, and a write would fail at
        // every statement), said once; when the engine cannot read it so either (a file in
        // the log's mode, whose shared memory it cannot make there), as it stands now,
        // unless a log holding changes not yet in it is beside it (read so, they would be
        // missed).
        const bool soloLectura = QFileInfo::exists(ruta_) && !Escribible(ruta_);
        AbrirArchivo(soloLectura ? Modo::Lectura : Modo::Normal);
        if (soloLectura && !SeLee() && QFileInfo(ruta_ + QStringLiteral("-wal")).size() == 0) {
            CerrarArchivo();
            AbrirArchivo(Modo::Inmutable);
        }
        if (soloLectura && !segunda_)
            dialecto::AvisarUnaVez(ruta_ + QStringLiteral(" (solo lectura)"),
                                   QStringLiteral("No tiene permiso para escribir en la base de datos \"%1\" o en su carpeta: se abre solo "
                                                  "para consultar, y no se podrán guardar cambios en ella.")
                                       .arg(QDir::toNativeSeparators(ruta_)));
        QString err;
        if (!dialecto::RegistrarExtensiones(db_, &err))
            throw FalloMotor{ErrorProveedor(E_FAIL, 0, "HY000", "The embedded engine refused an extension: " + err)};
        sqlite3_busy_timeout(db_, tiempo_ * 1000);
        {
            // What the rewrite stored in the file, of the version this one writes, before
            // anything is written: a file of an older version is brought up to date (by
            // the first connection), one of a newer version is not touched nor read.
            const dialecto::Apertura version = dialecto::PrepararVersion(db_, ruta_, !segunda_);
            if (version.estado == dialecto::EstadoVersion::Posterior) {
                db_ = nullptr;  // (closed as it is: nothing written on the way out)
                Cerrar();
                throw FalloMotor{ErrorProveedor(E_FAIL, 948, "42000", version.mensaje)};
            }
            if (!version.mensaje.isEmpty() && !segunda_) dialecto::AvisarUnaVez(ruta_, version.mensaje);
            guardaFuentes_ = version.guardaFuentes();
        }
        EjecutarDirecto("PRAGMA journal_mode=WAL");
        cadena_ = cadena;
        {
            Sentencia modo;
            wal_ = modo.Preparar(db_, "PRAGMA journal_mode") == SQLITE_OK && sqlite3_step(modo.get()) == SQLITE_ROW &&
                   qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(modo.get(), 0)), "wal") == 0;
        }
        EjecutarDirecto("PRAGMA foreign_keys=ON");
        if (!segunda_) ReunirEstadisticas();  // (a second connection leaves them to the first)
        profundidad_ = 0;
        if (!segunda_) RegistrarMotorAbierto(this);  // (a second connection is closed by the first)
    }

    enum class Modo { Normal, Lectura, Inmutable };

    // Whether this user may write the file `ruta` and its folder.
    static bool Escribible(const QString& ruta) {
        const QFileInfo f(ruta);
        return ::faccessat(AT_FDCWD, QFile::encodeName(f.absolutePath()).constData(), W_OK, AT_EACCESS) == 0 &&
               ::faccessat(AT_FDCWD, QFile::encodeName(f.absoluteFilePath()).constData(), W_OK, AT_EACCESS) == 0;
    }

    // Opens the file of ruta_ as `modo` says: db_ is its handle.
    void AbrirArchivo(Modo modo) {
        nombre_ = QStringLiteral("kal_sqlite_%1").arg(gSecuencia.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre_);
        QString opciones = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(tiempo_ * 1000);
        if (modo == Modo::Inmutable) {
            db.setDatabaseName(QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(ruta_, "/")) +
                               QStringLiteral("?immutable=1"));
            opciones += QStringLiteral(";QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI");
        } else {
            db.setDatabaseName(ruta_);
            if (modo == Modo::Lectura) opciones += QStringLiteral(";QSQLITE_OPEN_READONLY");
        }
        db.setConnectOptions(opciones);
        if (!db.open()) {
            QString t = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(nombre_);
            nombre_.clear();
            throw FalloMotor{ErrorProveedor(E_FAIL, 4060, "42000", "Cannot open database: " + t)};
        }
        QVariant h = db.driver()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) db_ = *static_cast<sqlite3* const*>(h.constData());
        if (!db_) {
            CerrarArchivo();
            throw FalloMotor{ErrorProveedor(E_FAIL, 0, "HY000", "The embedded engine gave no handle.")};
        }
    }
    void CerrarArchivo() {
        db_ = nullptr;
        {
            QSqlDatabase db = QSqlDatabase::database(nombre_, false);
            if (db.isOpen()) db.close();
        }
        QSqlDatabase::removeDatabase(nombre_);
        nombre_.clear();
    }
    // Whether the engine reads the open file (its schema).
    bool SeLee() {
        Sentencia st;
        return st.Preparar(db_, "SELECT count(*) FROM sqlite_master") == SQLITE_OK && sqlite3_step(st.get()) == SQLITE_ROW;
    }

    void Cerrar() override {
        OlvidarMotor(this);
        if (otra_) {
            otra_->Cerrar();
            otra_.reset();
        }
        const std::vector<CursorSqlite*> abiertos = cursores_.Abiertos();
        for (CursorSqlite* c : abiertos) c->CerrarPorMotor();
        sentencias_.Vaciar();
        fijada_.Finalizar();
        fijadaActiva_ = false;
        versionSt_.Finalizar();
        for (Sentencia* st : {&empezarLectura_, &empezarEscritura_, &confirmar_, &deshacer_, &verEsquema_}) st->Finalizar();
        archivo_ = nullptr;
        regionLeida_ = nullptr;
        cabeceraValida_ = false;
        versionConCabecera_ = false;
        esquemaLeido_ = false;
        esquemaEnTransaccion_ = false;
        huellaLeida_ = 0;
        traductor_.FijarEsquema(nullptr);
        if (!nombre_.isEmpty()) {
            // Statistics of the tables this connection's statements used, refreshed
            // where they have grown apart from the data (cheap when nothing changed).
            if (db_ && !segunda_ && sqlite3_get_autocommit(db_) && !sqlite3_db_readonly(db_, "main")) {
                sqlite3_busy_timeout(db_, 0);
                EjecutarDirecto("PRAGMA optimize");
            }
            db_ = nullptr;
            {
                QSqlDatabase db = QSqlDatabase::database(nombre_, false);
                if (db.isOpen()) db.close();
            }
            QSqlDatabase::removeDatabase(nombre_);
            nombre_.clear();
        }
        profundidad_ = 0;
    }

    void FijarTiempoEspera(int segundos) override {
        const int tiempo = segundos <= 0 ? 3600 : segundos;
        if (tiempo == tiempo_) return;  // the handle has it already (each statement sets it again)
        tiempo_ = tiempo;
        if (db_) sqlite3_busy_timeout(db_, tiempo_ * 1000);
        if (otra_) otra_->FijarTiempoEspera(segundos);
    }

    void FijarAislamiento(long nivel) override {
        aislamiento_ = nivel;
        if (db_) EjecutarDirecto(nivel == adXactReadUncommitted ? "PRAGMA read_uncommitted=1" : "PRAGMA read_uncommitted=0");
        if (otra_) otra_->FijarAislamiento(nivel);
    }

    void* Manejador() const override { return db_; }

    ResultadoLote Ejecutar(const QString& lote) override {
        if (MotorSqlite* m = Destino(); m != this) return m->Ejecutar(lote);
        ResultadoLote r;
        AsegurarEsquema();
        dialecto::Traductor::Lote piezas = traductor_.Dividir(lote);
        // A statement's literals are bound as written, each read as its rewrite reads it
        // (its values not made texts first). (The list's room is kept between batches,
        // taken out while this one runs.)
        std::vector<dialecto::ParametroEscrito> escritos = std::move(escritosLote_);
        for (int i = 0; i < piezas.Cantidad(); ++i) {
            const dialecto::Traduccion& t = piezas.TraducirEscritos(i, escritos);
            if (t.tipo == dialecto::Traduccion::Sentencia) EjecutarSentencia(piezas.Texto(i), t, r, 0, &escritos);
            else if (SinValores(t.tipo)) EjecutarSentencia(piezas.Texto(i), t, r, 0);  // (nothing of it but its kind is read)
            else EjecutarSentencia(piezas.Texto(i), piezas.Traducir(i), r, 0);
        }
        escritosLote_ = std::move(escritos);
        return r;
    }

    // A rewrite that runs nothing of its own: a transaction's begin or end, or nothing.
    static bool SinValores(dialecto::Traduccion::Tipo tipo) {
        return tipo == dialecto::Traduccion::Nada || tipo == dialecto::Traduccion::IniciarTransaccion ||
               tipo == dialecto::Traduccion::ConfirmarTransaccion || tipo == dialecto::Traduccion::DeshacerTransaccion;
    }

    bool TransaccionAbierta() const override { return EnTransaccion() || OtraEnTransaccion(); }

    void IniciarTransaccion() override {
        if (OtraEnTransaccion()) return otra_->IniciarTransaccion();
        MaterializarCursores();
        if (profundidad_ == 0) {
            DirectaOFallo(empezarEscritura_, "BEGIN IMMEDIATE");
            ++escrituras_;
            // Nobody has committed anything since the schema's version was last read
            // outside any transaction or read (the WAL index's header is as it was
            // then, and the transaction holds the write lock now): the transaction
            // sees that version, which its statements need not read again.
            CabeceraIndice cabecera;
            if (esquemaLeido_ && versionConCabecera_ && wal_ && CabeceraActual(cabecera) && cabecera == cabeceraVersion_)
                escrituraVista_ = escrituras_;
        }
        ++profundidad_;
    }
    void ConfirmarTransaccion() override {
        if (OtraEnTransaccion()) return otra_->ConfirmarTransaccion();
        if (profundidad_ == 0)
            throw FalloMotor{ErrorProveedor(DB_E_ERRORSINCOMMAND, 3902, "25000",
                                            "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.")};
        MaterializarCursores();
        if (profundidad_ == 1) {
            DirectaOFallo(confirmar_, "COMMIT");
            esquemaEnTransaccion_ = false;  // what was read in it stands
        }
        --profundidad_;
    }
    void DeshacerTransaccion() override {
        if (OtraEnTransaccion()) return otra_->DeshacerTransaccion();
        if (profundidad_ == 0 && sqlite3_get_autocommit(db_))
            throw FalloMotor{ErrorProveedor(DB_E_ERRORSINCOMMAND, 3903, "25000",
                                            "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.")};
        MaterializarCursores();
        if (!sqlite3_get_autocommit(db_)) DirectaOFallo(deshacer_, "ROLLBACK");
        profundidad_ = 0;
        // A change of the schema made in the transaction is undone, and the schema's
        // version number with it: a schema read in the transaction is read again now.
        // (One read before it stands: the next statement looks at the version as
        // always, for what other connections change.)
        if (esquemaLeido_ && esquemaEnTransaccion_) {
            esquemaLeido_ = false;
            AsegurarEsquema();
        }
    }

    std::vector<std::pair<QString, QString>> Tablas() override {
        if (MotorSqlite* m = Destino(true); m != this) return m->Tablas();
        std::vector<std::pair<QString, QString>> r;
        // (the kept texts of the schema's statements, and what the file remembers of a
        // failed upgrade, are the layer's own, not the company's)
        Recordset::Datos d = Consultar(QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN ('table','view') AND "
                                                      "name NOT LIKE 'sqlite_%' AND name NOT IN ('%1', '%2') ORDER BY name")
                                           .arg(QLatin1String(dialecto::kTablaFuentes), QLatin1String(dialecto::kTablaIntento)));
        for (auto& f : d.filas) r.emplace_back(f[0].toString(), f[1].toString().toUpper());
        return r;
    }

    std::vector<Columna> Columnas(const QString& tabla) override {
        if (MotorSqlite* m = Destino(true); m != this) return m->Columnas(tabla);
        std::vector<Columna> r;
        QString t = tabla;
        t.replace('\'', QLatin1String("''"));
        Recordset::Datos d = Consultar("SELECT name, type, \"notnull\" FROM pragma_table_info('" + t + "') ORDER BY cid");
        for (auto& f : d.filas) {
            Columna c;
            c.nombre = f[0].toString();
            TipoDeclarado(f[1].toString(), &c.tipo, &c.largo);
            c.nulos = f[2].toInt() == 0;
            r.push_back(c);
        }
        return r;
    }

    std::unique_ptr<CursorMotor> AbrirCursor(const QString& sql) override {
        if (MotorSqlite* m = Destino(true); m != this) return m->AbrirCursor(sql);
        Preparada p;
        switch (Preparar(sql, p)) {
            case Camino::Lote: return Motor::AbrirCursor(sql);
            case Camino::Vacia: return nullptr;
            case Camino::Sentencia: break;
        }
        LlamarAntesDeCorrer();
        // The first read of the connection begins its view of the database now (a held
        // read has begun it already).
        if (cursores_.Vacio() && !fijadaActiva_) cabeceraValida_ = CabeceraActual(cabecera_);
        // The statement is stepped to its first row as the cursor is made: when SQLite
        // prepared it again then, the schema changed since the rewrite looked at it.
        const int antes = Repreparaciones(p.st.get());
        sqlite3_stmt* const st = p.st.get();
        auto cursor = std::make_unique<CursorSqlite>(db_, std::move(p.st), p.Sql(), p.Original(), &cursores_, &sentencias_,
                                                     std::move(p.columnas), std::move(p.ligados), reserva_);
        if (Repreparada(st, antes)) {
            cursor.reset();
            AsegurarEsquema();
            return AbrirCursor(sql);
        }
        return cursor;
    }

    // The statement's first row stepped to and read as a cursor reads it, without one:
    // the statement goes back to the cache at once, the open cursors are not touched.
    PrimerDato PrimerValor(const QString& sql, const QString& campo) override {
        if (MotorSqlite* m = Destino(true); m != this) return m->PrimerValor(sql, campo);
        Preparada p;
        switch (Preparar(sql, p)) {
            case Camino::Lote: return Motor::PrimerValor(sql, campo);
            case Camino::Vacia: return PrimerDato{};
            case Camino::Sentencia: break;
        }
        struct Fin {
            CacheSentencias& cache;
            Preparada& p;
            ~Fin() { cache.Devolver(p.Sql(), std::move(p.st), std::move(p.columnas), std::move(p.ligados)); }
        } fin{sentencias_, p};
        sqlite3_stmt* st = p.st.get();
        const auto& columnas = *p.columnas;
        PrimerDato r;
        LlamarAntesDeCorrer();
        const int antes = Repreparaciones(st);
        const int rc = sqlite3_step(st);
        if (Repreparada(st, antes)) {
            // Run against another schema than the rewrite's: again, rewritten for it.
            sqlite3_reset(st);
            AsegurarEsquema();
            return PrimerValor(sql, campo);
        }
        if (rc != SQLITE_ROW) {
            if (rc != SQLITE_DONE) throw FalloMotor{MapearError(db_, rc, p.Original().Texto())};
            r.estado = PrimerDato::SinFila;
            return r;
        }
        // A lookup run row after row asks the same statement for the same field.
        if (campoVisto_.indice != columnas.indice || campoVisto_.nombre != campo)
            campoVisto_ = {columnas.indice, campo, BuscarNombre(*columnas.indice, columnas.campos, QStringView(campo))};
        const int i = campoVisto_.posicion;
        if (i < 0) {
            r.estado = PrimerDato::SinCampo;
            return r;
        }
        const size_t k = static_cast<size_t>(i);
        r.estado = PrimerDato::ConValor;
        r.campo.Name = columnas.campos[k].Name;
        r.campo.Type = columnas.campos[k].Type;
        r.campo.DefinedSize = columnas.campos[k].DefinedSize;
        r.campo.Precision = columnas.campos[k].Precision;
        r.campo.NumericScale = columnas.campos[k].NumericScale;
        CacheFechas& fechas = fechasPrimerValor_;
        if (columnas.sinDeclarar[k]) r.campo.Type = TipoDeValorLeido(st, i, fechas);
        // The text read last goes into the same memory, once its reader has let it go.
        LeerValor(st, i, r.campo.Type, valorVisto_, fechas, true);
        r.valor = valorVisto_;
        if (valorVisto_.metaType() != QMetaType::fromType<QString>() ||
            static_cast<const QString*>(valorVisto_.constData())->size() > 1024)
            valorVisto_ = Variant();  // only a short text's memory is kept
        if (columnas.largoDeValores[k]) {
            if (r.campo.Type != adEmpty) {
                r.campo.DefinedSize = LargoDeTipo(r.campo.Type) ? LargoDeTipo(r.campo.Type) : LargoDeValor(r.valor);
            } else {
                // NULL without a known type: typed as a forward-only read types it, by
                // the first row after it that holds a value (the rows are not read).
                r.campo.Type = adVarWChar;
                r.campo.DefinedSize = 1;
                while (sqlite3_step(st) == SQLITE_ROW) {
                    const int tipo = TipoDeValorLeido(st, i, fechas);
                    if (tipo == adEmpty) continue;
                    Variant v;
                    LeerValor(st, i, tipo, v, fechas);
                    r.campo.Type = tipo;
                    r.campo.DefinedSize = LargoDeTipo(tipo) ? LargoDeTipo(tipo) : LargoDeValor(v);
                    break;
                }
            }
        }
        return r;
    }

    QString TextoMotor(const QString& sentencia) override {
        AsegurarEsquema();
        const dialecto::Traduccion t = traductor_.Traducir(sentencia);
        return t.tipo == dialecto::Traduccion::Sentencia ? t.sql : QString();
    }

    // One SQLite statement, rows read.
    Recordset::Datos Consultar(const QString& sql) {
        ResultadoLote r;
        Paso(sql, sql, r, {}, nullptr, nullptr, 0, false);
        return std::move(r.datos);
    }

private:
    // Where a statement runs. While a read of this connection is open outside a
    // transaction, the connection sees the database as it was when the read began;
    // the server's clients open another connection for a statement then, and see what
    // others have committed since. So does this one: the statement runs on a second
    // connection to the same file, opened the first time it is needed and kept (itself
    // handing a statement on to a third while one of its own reads is open). A
    // transaction begun there goes on there until it ends; inside one of this
    // connection's, every statement stays here. (Without WAL a reader would hold
    // writers back: the reads are then let go before a write, as before.)
    // `lectura`: the statement only reads (a cursor, a first value, the schema lists):
    // while nobody has committed anything since the open reads began, this
    // connection's view is the database as it is now, and the statement runs here.
    // On the second connection such a statement runs in a read held open there while
    // the first one's reads are open, begun again when someone has committed since
    // (Fijar): one lookup after another does not begin and end a read of its own each.
    MotorSqlite* Destino(bool lectura = false) {
        if (OtraEnTransaccion()) return otra_->Destino();
        if (cursores_.Vacio() || !wal_ || EnTransaccion()) {
            if (segunda_ && lectura && cursores_.Vacio() && wal_ && !EnTransaccion()) Fijar();
            else if (!lectura) SoltarFijada();
            return this;
        }
        if (lectura && SinCambios()) return this;
        if (!otra_) {
            auto otra = std::make_unique<MotorSqlite>();
            otra->segunda_ = true;
            otra->tiempo_ = tiempo_;
            otra->Abrir(cadena_, QString(), QString());
            if (aislamiento_ == adXactReadUncommitted) otra->FijarAislamiento(aislamiento_);
            otra_ = std::move(otra);
        }
        return otra_->Destino(lectura);
    }

    // The second connection's held read: a statement of the engine's own stepped to its
    // row and left so, which keeps the connection's view of the database as it was
    // then; begun again (the view brought up to date) when anything has been committed
    // since. Without it (the WAL index unreadable, the read refused) each statement
    // reads as it runs. Let go before anything else runs here (a write, a transaction,
    // a batch) and when the first connection's reads are over.
    void Fijar() {
        if (fijadaActiva_) {
            if (SinCambios()) return;
            SoltarFijada();
        }
        // (the header read before the read begins: a commit in between makes the read
        // newer than the header, and only begins it again once more)
        if (!(cabeceraValida_ = CabeceraWal(cabecera_))) return;
        if (!fijada_ && fijada_.Preparar(db_, "PRAGMA schema_version", -1, SQLITE_PREPARE_PERSISTENT) != SQLITE_OK) return;
        if (sqlite3_step(fijada_.get()) != SQLITE_ROW) {
            sqlite3_reset(fijada_.get());
            return;
        }
        fijadaActiva_ = true;
        ++fijaciones_;
    }
    void SoltarFijada() {
        if (!fijadaActiva_) return;
        sqlite3_reset(fijada_.get());
        fijadaActiva_ = false;
    }
    bool EnTransaccion() const { return profundidad_ > 0 || (db_ && !sqlite3_get_autocommit(db_)); }

    // The header of the database's WAL index as it stands, as the engine's VFS maps it
    // (the part every commit changes: its count of transactions, its last frame and its
    // checksums). False when it cannot be read.
    using CabeceraIndice = std::array<std::uint64_t, 6>;
    static void CopiarCabecera(const volatile void* region, CabeceraIndice& cabecera) {
        std::atomic_thread_fence(std::memory_order_acquire);
        const volatile std::uint64_t* p = static_cast<const volatile std::uint64_t*>(region);
        for (size_t k = 0; k < cabecera.size(); ++k) cabecera[k] = p[k];
    }
    bool CabeceraWal(CabeceraIndice& cabecera) {
        // (the file stays the connection's own while it is open)
        if (!archivo_ && (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &archivo_) != SQLITE_OK || !archivo_)) {
            archivo_ = nullptr;
            return false;
        }
        if (!archivo_->pMethods || archivo_->pMethods->iVersion < 2 || !archivo_->pMethods->xShmMap) return false;
        void volatile* region = nullptr;
        if (archivo_->pMethods->xShmMap(archivo_, 0, 32768, 0, &region) != SQLITE_OK || !region) return false;
        regionLeida_ = region;
        CopiarCabecera(region, cabecera);
        return true;
    }
    // The header as it stands now, where it was read before (mapped while the
    // connection is open).
    bool CabeceraActual(CabeceraIndice& cabecera) {
        if (!regionLeida_) return CabeceraWal(cabecera);
        CopiarCabecera(regionLeida_, cabecera);
        return true;
    }
    // Whether nothing has been committed to the database since this connection's open
    // reads began (a header read half written counts as a change).
    // (The index's memory, mapped when they began, stays mapped while they are open.)
    bool SinCambios() {
        CabeceraIndice ahora;
        return cabeceraValida_ && CabeceraActual(ahora) && ahora == cabecera_;
    }
    // A transaction held by the second connection, or by a third it handed a statement
    // on to while a read of its own was open.
    bool OtraEnTransaccion() const { return otra_ && otra_->TransaccionAbierta(); }

    // A statement bound and ready to step, taken out of the cache.
    struct Preparada {
        Sentencia st;
        // Its SQLite text: the rewrite's own (held by the batch), or one made for it.
        const QByteArray* rescrita = nullptr;
        QByteArray propia;
        const QByteArray& Sql() const { return rescrita ? *rescrita : propia; }
        ColumnasPtr columnas;
        Ligados ligados;
        // The batch it was read from: its text, for the messages of its errors.
        dialecto::Traductor::Lote lote;
        TextoEscrito Original() const {
            const auto [desde, largo] = lote.Lugar(0);
            return TextoEscrito{lote.TextoLote(), desde, largo};
        }
    };
    enum class Camino {
        Sentencia,  // one statement that reads, in the Preparada
        Vacia,      // nothing to run
        Lote,       // it runs as Execute runs it: a batch, a condition, a change of the
                    // schema, a statement without columns or one that writes
    };
    // One statement of the server's dialect is stepped as it is read; a batch or a
    // condition runs whole, as Execute runs it. The rewrite is read where the batch
    // holds it, its parameters bound from the literals as written.
    Camino Preparar(const QString& sql, Preparada& p) {
        AsegurarEsquema();
        p.lote = traductor_.Dividir(sql);
        dialecto::Traductor::Lote& partes = p.lote;
        if (partes.Cantidad() != 1) return Camino::Lote;
        const dialecto::Traduccion& t = partes.TraducirEscritos(0, escritos_);
        if (t.tipo != dialecto::Traduccion::Sentencia || EsCambioDeEsquema(t.sql)) return Camino::Lote;
        if (t.sqlUtf8.isEmpty()) p.propia = t.sql.toUtf8();
        else p.rescrita = &t.sqlUtf8;
        // (one that writes runs as Execute runs it: prepared once the open reads are let go)
        if (Escribe(p.Sql())) return Camino::Lote;
        int rc = sentencias_.Tomar(db_, p.Sql(), &p.st, &p.columnas, &p.ligados);
        if (rc != SQLITE_OK) throw FalloMotor{MapearError(db_, rc, p.Original().Texto())};
        if (!p.st) return Camino::Vacia;
        dialecto::ErrorConversion conversion;
        if ((rc = Enlazar(p.st.get(), t.parametros, p.ligados, escritos_, &t.lecturas, &conversion)) != SQLITE_OK) {
            sentencias_.Devolver(p.Sql(), std::move(p.st), std::move(p.columnas), std::move(p.ligados));
            // (a value the server would not convert: refused where a row reaches it, as
            // Execute runs the statement)
            if (conversion.nativo != 0) return Camino::Lote;
            throw FalloMotor{MapearError(db_, rc, p.Original().Texto())};
        }
        if (sqlite3_column_count(p.st.get()) == 0 || !sqlite3_stmt_readonly(p.st.get())) {
            sentencias_.Devolver(p.Sql(), std::move(p.st), std::move(p.columnas), std::move(p.ligados));
            return Camino::Lote;  // no rows, or it writes: it runs as any statement
        }
        p.columnas = ColumnasDe(p.st.get(), std::move(p.columnas), &t.tipos, t.huella);
        return Camino::Sentencia;
    }

    // A database without planner statistics gets them when it is opened, so that
    // its statements pick their indexes from the first run; a sample of each index
    // is enough. Another workstation holding the write lock is not waited for: the
    // next opening gathers them.
    void ReunirEstadisticas() {
        if (sqlite3_db_readonly(db_, "main")) return;
        bool hay = false;
        {
            Sentencia st;
            if (st.Preparar(db_, "SELECT 1 FROM sqlite_master WHERE name = 'sqlite_stat1'") == SQLITE_OK)
                hay = sqlite3_step(st.get()) == SQLITE_ROW;
        }
        sqlite3_busy_timeout(db_, 0);
        if (!hay) {
            EjecutarDirecto("PRAGMA analysis_limit=1000");
            EjecutarDirecto("ANALYZE");
            EjecutarDirecto("PRAGMA analysis_limit=0");
        }
        sqlite3_busy_timeout(db_, tiempo_ * 1000);
    }

    void EjecutarDirecto(const char* sql, bool fallar = false) {
        char* err = nullptr;
        int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
        if (err) sqlite3_free(err);
        if (rc != SQLITE_OK && fallar) throw FalloMotor{MapearError(db_, rc, QString::fromUtf8(sql))};
    }

    // The open reads' rows into memory (their snapshot let go). True when the schema the
    // rewrite read turns out to have changed meanwhile: what was rewritten is rewritten again.
    bool SoltarLecturas() {
        if (cursores_.Vacio() && !fijadaActiva_) return false;
        MaterializarCursores();
        return vistoLeyendo_ && AsegurarEsquema();
    }

    // (the held read, if any, goes too)
    void MaterializarCursores() {
        SoltarFijada();
        if (cursores_.Vacio()) return;
        const std::vector<CursorSqlite*> abiertos = cursores_.Abiertos();
        for (CursorSqlite* c : abiertos) c->Materializar();
    }

    // The schema the rewrite reads: once per connection, again after a change of it
    // (through this connection, or another one: the database's schema version). While
    // a statement of the connection reads, the version is the one of that read's
    // snapshot: a statement that writes looks again once the reads are let go
    // (Paso). True when the schema read before was replaced.
    bool AsegurarEsquema(bool cambiado = false) {
        if (!db_) return false;
        // A statement has been reading since the last look, made while it read (or the
        // same held read has been open): the connection is still in that read
        // transaction and sees the same schema.
        const bool leyendo = !cursores_.Vacio() || fijadaActiva_;
        if (esquemaLeido_ && !cambiado && vistoLeyendo_ && leyendo && cursores_.Vaciados() == vaciadosVistos_ &&
            fijaciones_ == fijacionesVistas_)
            return false;
        // Inside a transaction of this connection that writes, looked at since it began:
        // it holds the database's write lock, so only its own statements change the
        // schema (and they look again, `cambiado`).
        const bool escribiendo = escrituras_ > 0 && !sqlite3_get_autocommit(db_);
        if (esquemaLeido_ && !cambiado && escribiendo && escrituraVista_ == escrituras_) return false;
        // Outside a transaction, nothing read: nobody has committed anything since the
        // version was last read so (the WAL index's header is as it was then), so the
        // version is the same, without a read of the database of its own. (The header
        // is read first: a commit between the two only makes the next look read again.)
        CabeceraIndice cabecera{};
        const bool suelta = wal_ && !leyendo && sqlite3_get_autocommit(db_) && CabeceraActual(cabecera);
        if (esquemaLeido_ && !cambiado && suelta && versionConCabecera_ && cabecera == cabeceraVersion_) return false;
        int version = VersionEsquema();
        escrituraVista_ = escribiendo ? escrituras_ : 0;
        versionConCabecera_ = suelta;
        cabeceraVersion_ = cabecera;
        vistoLeyendo_ = leyendo;
        vaciadosVistos_ = cursores_.Vaciados();
        fijacionesVistas_ = fijaciones_;
        if (esquemaLeido_ && version == versionEsquema_) return false;
        const bool antes = esquemaLeido_;
        // The version and the schema read in one read transaction (outside one, each
        // statement reading it would see the database as it is at that moment).
        const bool propia =
            sqlite3_get_autocommit(db_) && !leyendo && Directa(empezarLectura_, "BEGIN") == SQLITE_OK;
        std::shared_ptr<dialecto::Esquema> esquema;
        try {
            if (propia) version = VersionEsquema();
            esquema = std::make_shared<dialecto::Esquema>(dialecto::LeerEsquema(db_));
        } catch (...) {
            if (propia) Directa(deshacer_, "ROLLBACK");
            throw;
        }
        if (propia) Directa(confirmar_, "COMMIT");
        const bool otro = esquema->huella != huellaLeida_;
        // A statement prepared under another schema tells that schema's columns until it
        // is stepped: none of them is kept.
        if (otro) sentencias_.Vaciar();
        huellaLeida_ = esquema->huella;
        traductor_.FijarEsquema(std::move(esquema));
        versionEsquema_ = version;
        esquemaLeido_ = true;
        esquemaEnTransaccion_ = !sqlite3_get_autocommit(db_);
        return antes && otro;
    }
    // The same, a failure raised as the provider's error.
    void DirectaOFallo(Sentencia& st, const char* sql) {
        if (const int rc = Directa(st, sql); rc != SQLITE_OK) throw FalloMotor{MapearError(db_, rc, QString::fromLatin1(sql))};
    }
    // Runs one of the engine's own statements (prepared once): SQLite's result code.
    int Directa(Sentencia& st, const char* sql) {
        if (!st && st.Preparar(db_, sql, -1, SQLITE_PREPARE_PERSISTENT) != SQLITE_OK) return sqlite3_errcode(db_);
        const int rc = sqlite3_step(st.get());
        sqlite3_reset(st.get());
        return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
    }
    // Whether SQLite prepared the statement again by itself (the schema it runs against
    // is not the one it was prepared under) since it had been so `antes` times.
    static bool Repreparada(sqlite3_stmt* st, int antes) {
        return sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0) != antes;
    }
    static int Repreparaciones(sqlite3_stmt* st) { return sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0); }

    int VersionEsquema() {
        if (!versionSt_ && versionSt_.Preparar(db_, "PRAGMA schema_version", -1, SQLITE_PREPARE_PERSISTENT) != SQLITE_OK)
            return -1;
        int v = -1;
        if (sqlite3_step(versionSt_.get()) == SQLITE_ROW) v = sqlite3_column_int(versionSt_.get(), 0);
        sqlite3_reset(versionSt_.get());
        return v;
    }
    // CREATE, ALTER or DROP, by the rewrite's first word (its first letter tells most
    // statements apart at once).
    static bool EsCambioDeEsquema(const QString& sql) {
        if (sql.isEmpty()) return false;
        switch (sql.front().unicode() | 0x20) {
            case 'c': return sql.startsWith(QLatin1String("CREATE "), Qt::CaseInsensitive);
            case 'a': return sql.startsWith(QLatin1String("ALTER "), Qt::CaseInsensitive);
            case 'd': return sql.startsWith(QLatin1String("DROP "), Qt::CaseInsensitive);
            default: return false;
        }
    }

    // A statement with a value the server would not convert that also names a column or
    // table the database does not have, or a column two sources hold: the server refuses
    // the name, when it compiles the statement, before it converts any value. The
    // rewrite without the value tells.
    void NombresAntesQueValores(const QString& original, const dialecto::Traduccion& t) {
        if (t.sql.isEmpty()) return;
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = t.sql.toUtf8();
        const int rc = sqlite3_prepare_v2(db_, sql.constData(), static_cast<int>(sql.size()), &st, nullptr);
        sqlite3_finalize(st);
        if (rc == SQLITE_OK) return;
        Error e = MapearError(db_, rc, original);
        if (e.NativeError == 207 || e.NativeError == 208 || e.NativeError == 209) throw FalloMotor{std::move(e)};
    }

    // `escritos`: the values of the literals of a statement of a known form, bound after
    // the rewrite's own parameters (a value that does not convert: worked out anew).
    void EjecutarSentencia(const QString& original, const dialecto::Traduccion& t, ResultadoLote& r, int nivel,
                           const std::vector<dialecto::ParametroEscrito>* escritos = nullptr) {
        switch (t.tipo) {
            case dialecto::Traduccion::Nada: return;
            case dialecto::Traduccion::IniciarTransaccion: IniciarTransaccion(); return;
            case dialecto::Traduccion::ConfirmarTransaccion: ConfirmarTransaccion(); return;
            case dialecto::Traduccion::DeshacerTransaccion: DeshacerTransaccion(); return;
            case dialecto::Traduccion::Error:
                if (t.errorNativo != 0) {
                    // A value refused by the types of a schema an open read's snapshot still
                    // shows: read against the schema as it is now first.
                    if (SoltarLecturas()) return EjecutarSentencia(original, traductor_.Traducir(original), r, nivel);
                    NombresAntesQueValores(original, t);
                    throw FalloMotor{ErrorDeConversion({t.errorNativo, t.estado, t.error})};
                }
                throw FalloMotor{ErrorProveedor(DB_E_ERRORSINCOMMAND, 0, "42000",
                                                "The embedded engine cannot run this statement: " + t.error)};
            case dialecto::Traduccion::Condicional: {
                if (nivel > 16)
                    throw FalloMotor{ErrorProveedor(DB_E_ERRORSINCOMMAND, 0, "42000", "Conditions nested too deep.")};
                // What the condition decides is written: it reads the database as it is
                // now, not as an open read's snapshot holds it.
                if (SoltarLecturas()) return EjecutarSentencia(original, traductor_.Traducir(original), r, nivel);
                ResultadoLote c;
                if (!Paso(t.sql, original, c)) return EjecutarSentencia(original, traductor_.Traducir(original), r, nivel);
                const bool si = !c.datos.filas.empty() && !c.datos.filas[0].empty() && c.datos.filas[0][0].toLongLong() != 0;
                const QString& rama = si ? t.entonces : t.sino;
                if (!rama.trimmed().isEmpty()) {
                    dialecto::Traductor::Lote piezas = traductor_.Dividir(rama);
                    for (int i = 0; i < piezas.Cantidad(); ++i) EjecutarSentencia(piezas.Texto(i), piezas.Traducir(i), r, nivel + 1);
                }
                return;
            }
            case dialecto::Traduccion::Sentencia: {
                // A column added with a default the engine takes only into a table
                // without rows: added without it, then given it (see Paso).
                const bool sinDefecto = !t.agregadaSinDefecto.isEmpty();
                struct Agregada {
                    const dialecto::Traduccion** p;
                    ~Agregada() { *p = nullptr; }
                } agregada{&agregada_};
                if (sinDefecto) agregada_ = &t;
                // Rewritten against a schema another connection has changed since: again.
                if (!Paso(sinDefecto ? t.agregadaSinDefecto : t.sql, original, r, t.parametros, &t.tipos, &t.lecturas, t.huella, true,
                          escritos, sinDefecto ? nullptr : &t.sqlUtf8))
                    return EjecutarSentencia(original, traductor_.Traducir(original), r, nivel);
            }
                // A new table, column or view: the rewrite reads the schema again.
                if (EsCambioDeEsquema(t.sql)) AsegurarEsquema(true);
                return;
        }
    }

    // Prepares and steps one SQLite statement. False, with nothing run (nothing left
    // written, no row handed out), when the schema the statement would run against is
    // not the one its rewrite read: a statement that writes looks at the schema again
    // once the open reads are let go and inside the transaction it runs in; one that
    // reads finds out when SQLite prepares it again by itself as it starts.
    // `reescrita`: `sql` is the rewrite of `original` (false: the engine's own text,
    // run as it is). `escritos`: literals bound after `parametros` (one that does not
    // convert: false, nothing run, for the statement to be worked out anew); `utf8`:
    // `sql` in UTF-8, when the rewrite keeps it so.
    bool Paso(const QString& sql, const QString& original, ResultadoLote& r, const QStringList& parametros = {},
              const std::vector<int>* tipos = nullptr, const std::vector<dialecto::Lectura>* lecturas = nullptr,
              std::uint64_t huella = 0, bool reescrita = true,
              const std::vector<dialecto::ParametroEscrito>* escritos = nullptr, const QByteArray* utf8 = nullptr) {
        const bool conUtf8 = utf8 && !utf8->isEmpty();
        const QByteArray propio = conUtf8 ? QByteArray() : sql.toUtf8();
        const QByteArray& u = conUtf8 ? *utf8 : propio;
        // A statement that writes is prepared once the open reads are let go: against
        // the schema as it is now, not as their snapshot holds it.
        if ((Escribe(u) || EsCambioDeEsquema(sql)) && SoltarLecturas()) return false;
        Sentencia st;
        ColumnasPtr columnas;
        Ligados ligados;
        int rc = sentencias_.Tomar(db_, u, &st, &columnas, &ligados);
        if (rc != SQLITE_OK) throw FalloMotor{MapearError(db_, rc, original)};
        if (!st) return true;  // blank
        struct Fin {
            CacheSentencias& cache;
            const QByteArray& sql;
            Sentencia& s;
            ColumnasPtr& columnas;
            Ligados& ligados;
            ~Fin() { cache.Devolver(sql, std::move(s), std::move(columnas), std::move(ligados)); }
        } fin{sentencias_, u, st, columnas, ligados};
        sqlite3_stmt* const sentencia = st.get();
        {
            dialecto::ErrorConversion conversion;
            static const std::vector<dialecto::ParametroEscrito> ninguno;
            if ((rc = Enlazar(sentencia, parametros, ligados, escritos ? *escritos : ninguno, lecturas, &conversion)) != SQLITE_OK) {
                if (conversion.nativo != 0 && escritos) return false;
                throw FalloMotor{MapearError(db_, rc, original)};
            }
        }
        // (a change of the schema returns no rows, whatever the engine's own checks of
        // the rows it changes leave in its columns)
        const int ncol = EsCambioDeEsquema(sql) ? 0 : sqlite3_column_count(sentencia);
        const bool soloLectura = sqlite3_stmt_readonly(sentencia);
        if (!soloLectura) {
            MaterializarCursores();
            // The schema was last looked at while a read was open (since let go, here
            // or when a transaction began): its snapshot may have hidden a change.
            if (vistoLeyendo_ && AsegurarEsquema()) return false;
        }
        LlamarAntesDeCorrer();
        // A statement that writes outside a transaction runs in one of its own, which
        // holds the database's write lock from before the schema is looked at again to
        // the statement's end: no other connection changes the schema in between.
        struct Transaccion {
            MotorSqlite* m;
            sqlite3_stmt* st;
            bool abierta = false;
            ~Transaccion() {
                if (!abierta) return;
                sqlite3_reset(st);
                m->Directa(m->deshacer_, "ROLLBACK");
            }
        } propia{this, sentencia};
        if (!soloLectura && sqlite3_get_autocommit(db_) && (CuentaFilas(u) || EsCambioDeEsquema(sql))) {
            if ((rc = Directa(empezarEscritura_, "BEGIN IMMEDIATE")) != SQLITE_OK) throw FalloMotor{MapearError(db_, rc, original)};
            ++escrituras_;
            propia.abierta = true;
            if (AsegurarEsquema() && reescrita) return false;
        }
        Recordset::Datos d;
        CacheFechas fechas;
        std::vector<size_t> faltan;  // columns without a known type, NULL on every row so far
        if (ncol > 0) {
            columnas = ColumnasDe(sentencia, std::move(columnas), tipos, huella);
            d.campos = columnas->campos;
            for (size_t k = 0; k < d.campos.size(); ++k)
                if (columnas->sinDeclarar[k]) faltan.push_back(k);
        }
        const int repreparaciones = Repreparaciones(sentencia);
        rc = sqlite3_step(sentencia);
        if (soloLectura && reescrita && Repreparada(sentencia, repreparaciones)) {
            // Run against another schema than the rewrite's: again, rewritten for it.
            sqlite3_reset(sentencia);
            AsegurarEsquema();
            return false;
        }
        for (; rc == SQLITE_ROW; rc = sqlite3_step(sentencia)) {
            // Such a column takes the type of its first value, before the row is read:
            // each of its values is read as that type.
            if (!faltan.empty())
                for (auto it = faltan.begin(); it != faltan.end();) {
                    const int tipo = TipoDeValorLeido(sentencia, static_cast<int>(*it), fechas);
                    if (tipo == adEmpty) {
                        ++it;
                        continue;
                    }
                    d.campos[*it].Type = tipo;
                    it = faltan.erase(it);
                }
            d.filas.emplace_back();
            LeerFila(sentencia, d.campos, d.filas.back(), fechas);
        }
        if (rc != SQLITE_DONE) {
            Error e = MapearError(db_, rc, original, sentencia);
            // A change of the schema that failed may leave it in the schema the engine
            // has loaded though not in the file (an ALTER TABLE ... ADD whose default
            // broke the new column's check, inside a transaction: the next INSERT without
            // a column list would count the column). A read of the schema table loads it
            // again from the file.
            if (EsCambioDeEsquema(sql)) Directa(verEsquema_, "SELECT 1 FROM sqlite_master WHERE 0");
            throw FalloMotor{std::move(e)};
        }
        if (agregada_ && reescrita && EsCambioDeEsquema(sql)) DarDefectoAgregado(*agregada_, original);
        // A change of the schema keeps its SQL Server text in the file, in its transaction.
        if (reescrita && guardaFuentes_ && EsCambioDeEsquema(sql)) {
            QString error;
            if (!dialecto::GuardarFuente(db_, original, sql, &error))
                throw FalloMotor{ErrorProveedor(E_FAIL, 0, "HY000", "The statement's text could not be kept: " + error)};
        }
        for (size_t k : faltan) d.campos[k].Type = adVarWChar;  // NULL all through
        // The size the server would give a column without a declared one: its type's,
        // or for text the longest value.
        for (size_t k = 0; ncol > 0 && k < d.campos.size(); ++k) {
            if (!columnas->largoDeValores[k]) continue;
            long largo = LargoDeTipo(d.campos[k].Type);
            if (largo == 0) {
                largo = 1;
                for (auto& f : d.filas)
                    if (!f[k].isNull()) largo = std::max(largo, LargoDeValor(f[k]));
            }
            d.campos[k].DefinedSize = largo;
        }
        if (ncol > 0) {
            if (!r.conFilas) {
                r.conFilas = true;
                r.datos = std::move(d);
            }
        } else if (!soloLectura && CuentaFilas(u)) {
            // The rows of the last statement that counts them, as the server gives a
            // batch's count; a statement that changes none of them (CREATE, DROP,
            // ALTER ...) leaves the count as it was (-1 when no statement counted).
            r.afectadas = static_cast<long>(sqlite3_changes64(db_));
        }
        if (propia.abierta) {
            sqlite3_reset(sentencia);
            if ((rc = Directa(confirmar_, "COMMIT")) != SQLITE_OK) throw FalloMotor{MapearError(db_, rc, original)};
            propia.abierta = false;
            esquemaEnTransaccion_ = false;
        }
        return true;
    }

    // The column `t.agregadaSinDefecto` has just added is given its default in the
    // table's definition, as `t.sql` writes it (the engine refuses that default when it
    // adds a column to a table with rows): the definition written in place, in the
    // statement's transaction. The rows there read NULL in it (the engine works out no
    // function of a default for a row stored before its column).
    void DarDefectoAgregado(const dialecto::Traduccion& t, const QString& original) {
        const QLatin1String agregar(" ADD COLUMN ");
        const qsizetype a = t.agregadaSinDefecto.indexOf(agregar), b = t.sql.indexOf(agregar);
        const QString prefijo = QStringLiteral("ALTER TABLE ");
        auto fallo = [&](const QString& por) {
            return FalloMotor{ErrorProveedor(E_FAIL, 0, "HY000", "The column's default could not be kept: " + por)};
        };
        if (a < 0 || b < 0 || !t.agregadaSinDefecto.startsWith(prefijo)) throw fallo(original);
        QString tabla = t.agregadaSinDefecto.mid(prefijo.size(), a - prefijo.size());
        if (tabla.startsWith(QLatin1Char('"')) && tabla.endsWith(QLatin1Char('"')) && tabla.size() > 1)
            tabla = tabla.mid(1, tabla.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        const QString sin = QStringLiteral(", ") + t.agregadaSinDefecto.mid(a + agregar.size());
        const QString con = QStringLiteral(", ") + t.sql.mid(b + agregar.size());
        auto correr = [&](const QString& sql, const QString& texto) {
            sqlite3_stmt* st = nullptr;
            const QByteArray u = sql.toUtf8();
            int rc = sqlite3_prepare_v2(db_, u.constData(), static_cast<int>(u.size()), &st, nullptr);
            QString leido;
            if (rc == SQLITE_OK) {
                const QByteArray x = tabla.toUtf8(), y = texto.toUtf8();
                if (sqlite3_bind_parameter_count(st) >= 1) sqlite3_bind_text(st, 1, x.constData(), static_cast<int>(x.size()), SQLITE_TRANSIENT);
                if (sqlite3_bind_parameter_count(st) >= 2) sqlite3_bind_text(st, 2, y.constData(), static_cast<int>(y.size()), SQLITE_TRANSIENT);
                rc = sqlite3_step(st);
                if (rc == SQLITE_ROW) leido = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
            }
            sqlite3_finalize(st);
            if (rc != SQLITE_OK) throw FalloMotor{MapearError(db_, rc, original)};
            return leido;
        };
        QString definicion = correr(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"), {});
        // (the engine writes the new column's text after the table's last column)
        const qsizetype en = definicion.lastIndexOf(sin);
        if (en < 0) throw fallo(original);
        definicion.replace(en, sin.size(), con);
        const int version = correr(QStringLiteral("PRAGMA schema_version"), {}).toInt();
        struct Escribible {
            sqlite3* db;
            ~Escribible() { sqlite3_exec(db, "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr); }
        } escribible{db_};
        correr(QStringLiteral("PRAGMA writable_schema = ON"), {});
        correr(QStringLiteral("UPDATE sqlite_master SET sql = ?2 WHERE type = 'table' AND name = ?1 COLLATE NOCASE"), definicion);
        correr(QStringLiteral("PRAGMA writable_schema = OFF"), {});
        // (every connection reads the new definition)
        correr(QStringLiteral("PRAGMA schema_version = %1").arg(version + 1), {});
    }

    // Whether a statement counts the rows it changes (INSERT, UPDATE, DELETE, also after
    // a WITH), by its first word: the engine keeps the count of the last one of them
    // as it stands through every other statement.
    static bool CuentaFilas(const QByteArray& sql) {
        const QByteArrayView palabra = PrimeraPalabra(sql);
        return EsEscritura(palabra) || MismaPalabra(palabra, "with");
    }
    // Whether a statement writes rows, by its first word (INSERT, UPDATE, DELETE, REPLACE).
    static bool Escribe(const QByteArray& sql) { return EsEscritura(PrimeraPalabra(sql)); }
    static bool EsEscritura(QByteArrayView palabra) {
        // (by its length and first letter: one comparison at most)
        if (palabra.size() == 6) {
            switch (palabra[0] | 0x20) {
                case 'i': return MismaPalabra(palabra, "insert");
                case 'u': return MismaPalabra(palabra, "update");
                case 'd': return MismaPalabra(palabra, "delete");
                default: return false;
            }
        }
        return palabra.size() == 7 && MismaPalabra(palabra, "replace");
    }
    // Whether a word of letters is `minusculas` (written in lower case), letter case ignored.
    static bool MismaPalabra(QByteArrayView palabra, const char* minusculas) {
        qsizetype k = 0;
        for (; k < palabra.size() && minusculas[k]; ++k)
            if ((palabra[k] | 0x20) != minusculas[k]) return false;
        return k == palabra.size() && !minusculas[k];
    }
    static QByteArrayView PrimeraPalabra(const QByteArray& sql) {
        qsizetype i = 0;
        while (i < sql.size() && (sql[i] == ' ' || sql[i] == '\t' || sql[i] == '\r' || sql[i] == '\n' || sql[i] == '(')) ++i;
        qsizetype fin = i;
        while (fin < sql.size() && ((sql[fin] >= 'A' && sql[fin] <= 'Z') || (sql[fin] >= 'a' && sql[fin] <= 'z'))) ++fin;
        return QByteArrayView(sql.constData() + i, fin - i);
    }

    QString nombre_;
    QString ruta_;
    RegistroCursores cursores_;
    CacheSentencias sentencias_;
    dialecto::Traductor traductor_;
    // The last field PrimerValor looked for, by its name's text, in the columns of the
    // index it was found with (held, so no other list of columns takes its place).
    struct CampoVisto {
        std::shared_ptr<const IndiceCampos> indice;
        QString nombre;
        int posicion = -1;
    } campoVisto_;
    Variant valorVisto_;      // the value PrimerValor read last (a short text: its memory)
    CacheFechas fechasPrimerValor_;  // the dates PrimerValor has read
    ReservaPtr reserva_ = std::make_shared<ReservaFila>();  // row buffers left by the last cursor
    std::vector<dialecto::ParametroEscrito> escritos_;  // the parameters of the statement being prepared
    std::vector<dialecto::ParametroEscrito> escritosLote_;  // room for those of a batch's statements
    const dialecto::Traduccion* agregada_ = nullptr;  // the ADD being run without its default (DarDefectoAgregado)
    bool esquemaLeido_ = false;
    bool esquemaEnTransaccion_ = false;  // the schema was last read inside a transaction not yet committed
    int versionEsquema_ = -1;
    std::uint64_t huellaLeida_ = 0;  // the fingerprint of the schema read last
    bool vistoLeyendo_ = false;    // the schema version was last read while a cursor was open,
    unsigned vaciadosVistos_ = 0;  // and the cursor list had become empty so many times then
    Sentencia versionSt_;
    Sentencia empezarLectura_, empezarEscritura_, confirmar_, deshacer_;
    sqlite3* db_ = nullptr;
    CadenaConexion cadena_;
    bool wal_ = false;
    bool guardaFuentes_ = false;  // the file keeps the SQL Server text of its schema's statements
    long aislamiento_ = adXactCursorStability;
    std::unique_ptr<MotorSqlite> otra_;  // the connection for statements run while a read is open here
    bool segunda_ = false;               // this is such a connection (its first one closes it)
    CabeceraIndice cabecera_{};          // the WAL index header when the open reads began
    sqlite3_file* archivo_ = nullptr;    // the database file, as the engine's VFS has it open
    const volatile void* regionLeida_ = nullptr;  // where the header was read
    bool cabeceraValida_ = false;
    Sentencia verEsquema_;       // a read of the schema table (the engine loads it again when it changed)
    Sentencia fijada_;           // the second connection's held read (Fijar)
    bool fijadaActiva_ = false;  // stepped to its row: the read is held
    unsigned fijaciones_ = 0, fijacionesVistas_ = 0;  // held reads begun: in all, and when the schema was last looked at
    // Transactions that write begun here (BEGIN IMMEDIATE), and the one the schema's
    // version was last read in (0: none).
    unsigned escrituras_ = 0, escrituraVista_ = 0;
    // The WAL index's header when the schema's version was last read outside any
    // transaction or read (`versionConCabecera_`; not when read otherwise).
    CabeceraIndice cabeceraVersion_{};
    bool versionConCabecera_ = false;
    int tiempo_ = 30;
    int profundidad_ = 0;
};

}  // namespace

std::unique_ptr<Motor> CrearMotorSqlite() { return std::make_unique<MotorSqlite>(); }

void FijarAntesDeCorrer(std::function<void()> gancho) { AntesDeCorrer() = std::move(gancho); }


}  // namespace ado
