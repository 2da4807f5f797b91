// The embedded engine: SQLite, opened through QtSql, run through the SQLite C API on
// the handle QtSql opened (declared column types, extended error codes, row counts),
// with the SQL Server dialect translated statement by statement.
#include "platform/ado/dialecto.h"
#include "platform/ado/lectura_sqlite.h"
#include "platform/ado/motor.h"
#include "platform/ado/sentencias_sqlite.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>

#include <algorithm>
#include <vector>

#include <sqlite3.h>

namespace ado {
namespace {

using namespace sqlite;

QAtomicInt gSecuencia;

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
        if (!crear && !QFileInfo::exists(ruta_))
            throw FalloMotor{ErrorProveedor(E_FAIL, 4060, "42000", MensajeBaseFaltante(archivo.trimmed(), ruta_))};
        nombre_ = QStringLiteral("kal_sqlite_%1").arg(gSecuencia.fetchAndAddRelaxed(1));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre_);
            db.setDatabaseName(ruta_);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(tiempo_ * 1000));
            if (!db.open()) {
                QString t = db.lastError().text();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(nombre_);
                nombre_.clear();
                throw FalloMotor{ErrorProveedor(E_FAIL, 4060, "42000", "Cannot open database: " + t)};
            }
            QVariant h = db.driver()->handle();
            if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) db_ = *static_cast<sqlite3* const*>(h.constData());
        }
        if (!db_) throw FalloMotor{ErrorProveedor(E_FAIL, 0, "HY000", "The embedded engine gave no handle.")};
        QString err;
        if (!dialecto::RegistrarExtensiones(db_, &err))
            throw FalloMotor{ErrorProveedor(E_FAIL, 0, "HY000", "The embedded engine refused an extension: " + err)};
        sqlite3_busy_timeout(db_, tiempo_ * 1000);
        EjecutarDirecto("PRAGMA journal_mode=WAL");
        EjecutarDirecto("PRAGMA foreign_keys=ON");
        ReunirEstadisticas();
        profundidad_ = 0;
        RegistrarMotorAbierto(this);
    }

    void Cerrar() override {
        OlvidarMotor(this);
        const std::vector<CursorSqlite*> abiertos = cursores_.Abiertos();
        for (CursorSqlite* c : abiertos) c->CerrarPorMotor();
        sentencias_.Vaciar();
        versionSt_.Finalizar();
        esquemaLeido_ = false;
        traductor_.FijarEsquema(nullptr);
        if (!nombre_.isEmpty()) {
            // Statistics of the tables this connection's statements used, refreshed
            // where they have grown apart from the data (cheap when nothing changed).
            if (db_ && sqlite3_get_autocommit(db_) && !sqlite3_db_readonly(db_, "main")) {
                sqlite3_busy_timeout(db_, 0);
                EjecutarDirecto("PRAGMA optimize");
                FijarEstadisticasAuxiliares();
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
    }

    void FijarAislamiento(long nivel) override {
        if (db_) EjecutarDirecto(nivel == adXactReadUncommitted ? "PRAGMA read_uncommitted=1" : "PRAGMA read_uncommitted=0");
    }

    void* Manejador() const override { return db_; }

    ResultadoLote Ejecutar(const QString& lote) override {
        ResultadoLote r;
        AsegurarEsquema();
        dialecto::Traductor::Lote piezas = traductor_.Dividir(lote);
        for (int i = 0; i < piezas.Cantidad(); ++i) EjecutarSentencia(piezas.Texto(i), piezas.Traducir(i), r, 0);
        return r;
    }

    void IniciarTransaccion() override {
        MaterializarCursores();
        if (profundidad_ == 0) EjecutarDirecto("BEGIN IMMEDIATE", true);
        ++profundidad_;
    }
    void ConfirmarTransaccion() override {
        if (profundidad_ == 0)
            throw FalloMotor{ErrorProveedor(DB_E_ERRORSINCOMMAND, 3902, "25000",
                                            "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.")};
        MaterializarCursores();
        if (profundidad_ == 1) EjecutarDirecto("COMMIT", true);
        --profundidad_;
    }
    void DeshacerTransaccion() override {
        if (profundidad_ == 0 && sqlite3_get_autocommit(db_))
            throw FalloMotor{ErrorProveedor(DB_E_ERRORSINCOMMAND, 3903, "25000",
                                            "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.")};
        MaterializarCursores();
        if (!sqlite3_get_autocommit(db_)) EjecutarDirecto("ROLLBACK", true);
        profundidad_ = 0;
    }

    std::vector<std::pair<QString, QString>> Tablas() override {
        std::vector<std::pair<QString, QString>> r;
        Recordset::Datos d = Consultar(QStringLiteral(
            "SELECT name, type FROM sqlite_master WHERE type IN ('table','view') AND name NOT LIKE 'sqlite_%' ORDER BY name"));
        for (auto& f : d.filas) r.emplace_back(f[0].toString(), f[1].toString().toUpper());
        return r;
    }

    std::vector<Columna> Columnas(const QString& tabla) override {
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
        Preparada p;
        switch (Preparar(sql, p)) {
            case Camino::Lote: return Motor::AbrirCursor(sql);
            case Camino::Vacia: return nullptr;
            case Camino::Sentencia: break;
        }
        return std::make_unique<CursorSqlite>(db_, std::move(p.st), std::move(p.sql), std::move(p.original), &cursores_, &sentencias_,
                                              std::move(p.columnas), std::move(p.ligados), reserva_);
    }

    // The statement's first row stepped to and read as a cursor reads it, without one:
    // the statement goes back to the cache at once, the open cursors are not touched.
    PrimerDato PrimerValor(const QString& sql, const QString& campo) override {
        Preparada p;
        switch (Preparar(sql, p)) {
            case Camino::Lote: return Motor::PrimerValor(sql, campo);
            case Camino::Vacia: return PrimerDato{};
            case Camino::Sentencia: break;
        }
        struct Fin {
            CacheSentencias& cache;
            Preparada& p;
            ~Fin() { cache.Devolver(p.sql, std::move(p.st), std::move(p.columnas), std::move(p.ligados)); }
        } fin{sentencias_, p};
        sqlite3_stmt* st = p.st.get();
        p.columnas = ColumnasDe(st, std::move(p.columnas));
        const auto& columnas = *p.columnas;
        PrimerDato r;
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW) {
            if (rc != SQLITE_DONE) throw FalloMotor{MapearError(db_, rc, p.original.Texto())};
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
        CacheFechas fechas;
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
        Paso(sql, sql, r);
        return std::move(r.datos);
    }

private:
    // A statement bound and ready to step, taken out of the cache.
    struct Preparada {
        Sentencia st;
        QByteArray sql;
        ColumnasPtr columnas;
        Ligados ligados;
        TextoEscrito original;
    };
    enum class Camino {
        Sentencia,  // one statement that reads, in the Preparada
        Vacia,      // nothing to run
        Lote,       // it runs as Execute runs it: a batch, a condition, a change of the
                    // schema, a statement without columns or one that writes
    };
    // One statement of the server's dialect is stepped as it is read; a batch or a
    // condition runs whole, as Execute runs it.
    Camino Preparar(const QString& sql, Preparada& p) {
        AsegurarEsquema();
        dialecto::Traductor::Lote partes = traductor_.Dividir(sql);
        if (partes.Cantidad() != 1) return Camino::Lote;
        dialecto::Traduccion t = partes.Traducir(0);
        if (t.tipo != dialecto::Traduccion::Sentencia || EsCambioDeEsquema(t.sql)) return Camino::Lote;
        p.sql = t.sql.toUtf8();
        const QStringList propios = std::move(t.parametros);
        const QStringList* parametros = &propios;
        p.original = TextoEscrito{partes.Texto(0)};
        int rc = sentencias_.Tomar(db_, p.sql, &p.st, &p.columnas, &p.ligados);
        if (rc != SQLITE_OK) throw FalloMotor{MapearError(db_, rc, p.original.Texto())};
        if (!p.st) return Camino::Vacia;
        if ((rc = Enlazar(p.st.get(), *parametros, p.ligados)) != SQLITE_OK) {
            sentencias_.Devolver(p.sql, std::move(p.st), std::move(p.columnas), std::move(p.ligados));
            throw FalloMotor{MapearError(db_, rc, p.original.Texto())};
        }
        if (sqlite3_column_count(p.st.get()) == 0 || !sqlite3_stmt_readonly(p.st.get())) {
            sentencias_.Devolver(p.sql, std::move(p.st), std::move(p.columnas), std::move(p.ligados));
            return Camino::Lote;  // no rows, or it writes: it runs as any statement
        }
        p.columnas = ColumnasDe(p.st.get(), std::move(p.columnas), &t.tipos);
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
        if (FijarEstadisticasAuxiliares()) EjecutarDirecto("ANALYZE sqlite_schema");  // this connection reads them now
        sqlite3_busy_timeout(db_, tiempo_ * 1000);
    }

    // The work tables (AUX_...) hold the rows of every workstation, each one's keyed by
    // its station column, and are emptied and filled again all day: statistics taken
    // when one station's rows were the whole table would tell the planner that the
    // station column does not narrow anything, and its lookups and updates would read
    // the whole table once other stations' rows are there. Their statistics are fixed
    // instead: each index's first column looks selective, whatever the table held when
    // ANALYZE (or PRAGMA optimize) last ran. Written only when they differ; true when
    // written.
    bool FijarEstadisticasAuxiliares() {
        if (sqlite3_db_readonly(db_, "main") || !sqlite3_get_autocommit(db_)) return false;
        std::vector<std::pair<QByteArray, QByteArray>> indices;  // table, index
        std::vector<QByteArray> filas;                            // the stat text of each
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_,
                               "SELECT m.tbl_name, m.name, (SELECT COUNT(*) FROM pragma_index_info(m.name)) FROM sqlite_master m "
                               "WHERE m.type = 'index' AND m.tbl_name LIKE 'AUX\\_%' ESCAPE '\\' ORDER BY 1, 2",
                               -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return false;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            indices.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                 reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            // A million rows; a thousand per value of the first column, ten times
            // fewer per value of each further one (at least one).
            QByteArray stat("1000000");
            long porValor = 1000;
            for (int k = sqlite3_column_int(st, 2); k > 0; --k) {
                stat += ' ' + QByteArray::number(static_cast<qlonglong>(porValor));
                porValor = std::max(1L, porValor / 10);
            }
            filas.push_back(stat);
        }
        sqlite3_finalize(st);
        if (indices.empty()) return false;
        // What is there now.
        std::vector<QByteArray> actuales;
        if (sqlite3_prepare_v2(db_,
                               "SELECT tbl, idx, stat FROM sqlite_stat1 WHERE tbl LIKE 'AUX\\_%' ESCAPE '\\' ORDER BY 1, 2", -1,
                               &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                actuales.push_back(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + '|' +
                                   reinterpret_cast<const char*>(sqlite3_column_text(st, 1)) + '|' +
                                   reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
        else {
            sqlite3_finalize(st);
            return false;  // no sqlite_stat1 yet
        }
        sqlite3_finalize(st);
        std::vector<QByteArray> deseadas;
        for (size_t i = 0; i < indices.size(); ++i)
            deseadas.push_back(indices[i].first + '|' + indices[i].second + '|' + filas[i]);
        if (actuales == deseadas) return false;
        if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
        bool bien = sqlite3_exec(db_, "DELETE FROM sqlite_stat1 WHERE tbl LIKE 'AUX\\_%' ESCAPE '\\'", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (bien && sqlite3_prepare_v2(db_, "INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES (?1, ?2, ?3)", -1, &st, nullptr) == SQLITE_OK) {
            for (size_t i = 0; i < indices.size() && bien; ++i) {
                sqlite3_bind_text(st, 1, indices[i].first.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, indices[i].second.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 3, filas[i].constData(), -1, SQLITE_TRANSIENT);
                bien = sqlite3_step(st) == SQLITE_DONE;
                sqlite3_reset(st);
            }
        } else {
            bien = false;
        }
        sqlite3_finalize(st);
        sqlite3_exec(db_, bien ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
        return bien;
    }

    void EjecutarDirecto(const char* sql, bool fallar = false) {
        char* err = nullptr;
        int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
        if (err) sqlite3_free(err);
        if (rc != SQLITE_OK && fallar) throw FalloMotor{MapearError(db_, rc, QString::fromUtf8(sql))};
    }

    void MaterializarCursores() {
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
        // A statement has been reading since the last look, made while it read: the
        // connection is still in that read transaction and sees the same schema.
        if (esquemaLeido_ && !cambiado && vistoLeyendo_ && !cursores_.Vacio() && cursores_.Vaciados() == vaciadosVistos_)
            return false;
        const int version = VersionEsquema();
        vistoLeyendo_ = !cursores_.Vacio();
        vaciadosVistos_ = cursores_.Vaciados();
        if (esquemaLeido_ && version == versionEsquema_) return false;
        const bool antes = esquemaLeido_;
        if (esquemaLeido_) sentencias_.Vaciar();
        traductor_.FijarEsquema(std::make_shared<dialecto::Esquema>(dialecto::LeerEsquema(db_)));
        versionEsquema_ = version;
        esquemaLeido_ = true;
        return antes;
    }
    int VersionEsquema() {
        if (!versionSt_ && versionSt_.Preparar(db_, "PRAGMA schema_version", -1, SQLITE_PREPARE_PERSISTENT) != SQLITE_OK)
            return -1;
        int v = -1;
        if (sqlite3_step(versionSt_.get()) == SQLITE_ROW) v = sqlite3_column_int(versionSt_.get(), 0);
        sqlite3_reset(versionSt_.get());
        return v;
    }
    static bool EsCambioDeEsquema(const QString& sql) {
        return sql.startsWith(QLatin1String("CREATE "), Qt::CaseInsensitive) || sql.startsWith(QLatin1String("ALTER "), Qt::CaseInsensitive) ||
               sql.startsWith(QLatin1String("DROP "), Qt::CaseInsensitive);
    }

    void EjecutarSentencia(const QString& original, const dialecto::Traduccion& t, ResultadoLote& r, int nivel) {
        switch (t.tipo) {
            case dialecto::Traduccion::Nada: return;
            case dialecto::Traduccion::IniciarTransaccion: IniciarTransaccion(); return;
            case dialecto::Traduccion::ConfirmarTransaccion: ConfirmarTransaccion(); return;
            case dialecto::Traduccion::DeshacerTransaccion: DeshacerTransaccion(); return;
            case dialecto::Traduccion::Error:
                throw FalloMotor{ErrorProveedor(DB_E_ERRORSINCOMMAND, 0, "42000",
                                                "The embedded engine cannot run this statement: " + t.error)};
            case dialecto::Traduccion::Condicional: {
                if (nivel > 16)
                    throw FalloMotor{ErrorProveedor(DB_E_ERRORSINCOMMAND, 0, "42000", "Conditions nested too deep.")};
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
            case dialecto::Traduccion::Sentencia:
                // Rewritten against a schema another connection has changed since: again.
                if (!Paso(t.sql, original, r, t.parametros, &t.tipos)) return EjecutarSentencia(original, traductor_.Traducir(original), r, nivel);
                // A new table, column or view: the rewrite reads the schema again.
                if (EsCambioDeEsquema(t.sql)) AsegurarEsquema(true);
                return;
        }
    }

    // Prepares and steps one SQLite statement. False, with nothing run, when the
    // statement writes and the schema turned out to have changed once the open reads
    // were let go: its rewrite read the schema of their snapshot.
    bool Paso(const QString& sql, const QString& original, ResultadoLote& r, const QStringList& parametros = {},
              const std::vector<int>* tipos = nullptr) {
        const QByteArray u = sql.toUtf8();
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
        if ((rc = Enlazar(sentencia, parametros, ligados)) != SQLITE_OK) throw FalloMotor{MapearError(db_, rc, original)};
        const int ncol = sqlite3_column_count(sentencia);
        const bool soloLectura = sqlite3_stmt_readonly(sentencia);
        if (!soloLectura) {
            MaterializarCursores();
            // The schema was last looked at while a read was open (since let go, here
            // or when a transaction began): its snapshot may have hidden a change.
            if (vistoLeyendo_ && AsegurarEsquema()) return false;
        }
        Recordset::Datos d;
        CacheFechas fechas;
        std::vector<size_t> faltan;  // columns without a known type, NULL on every row so far
        if (ncol > 0) {
            columnas = ColumnasDe(sentencia, std::move(columnas), tipos);
            d.campos = columnas->campos;
            for (size_t k = 0; k < d.campos.size(); ++k)
                if (columnas->sinDeclarar[k]) faltan.push_back(k);
        }
        while ((rc = sqlite3_step(sentencia)) == SQLITE_ROW) {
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
        if (rc != SQLITE_DONE) throw FalloMotor{MapearError(db_, rc, original)};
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
        return true;
    }

    // Whether a statement counts the rows it changes (INSERT, UPDATE, DELETE, also after
    // a WITH), by its first word: the engine keeps the count of the last one of them
    // as it stands through every other statement.
    static bool CuentaFilas(const QByteArray& sql) {
        qsizetype i = 0;
        while (i < sql.size() && (sql[i] == ' ' || sql[i] == '\t' || sql[i] == '\r' || sql[i] == '\n' || sql[i] == '(')) ++i;
        qsizetype fin = i;
        while (fin < sql.size() && ((sql[fin] >= 'A' && sql[fin] <= 'Z') || (sql[fin] >= 'a' && sql[fin] <= 'z'))) ++fin;
        const QByteArrayView palabra(sql.constData() + i, fin - i);
        for (const char* p : {"INSERT", "UPDATE", "DELETE", "REPLACE", "WITH"})
            if (palabra.compare(QByteArrayView(p), Qt::CaseInsensitive) == 0) return true;
        return false;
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
    ReservaPtr reserva_ = std::make_shared<ReservaFila>();  // row buffers left by the last cursor
    bool esquemaLeido_ = false;
    int versionEsquema_ = -1;
    bool vistoLeyendo_ = false;    // the schema version was last read while a cursor was open,
    unsigned vaciadosVistos_ = 0;  // and the cursor list had become empty so many times then
    Sentencia versionSt_;
    sqlite3* db_ = nullptr;
    int tiempo_ = 30;
    int profundidad_ = 0;
};

}  // namespace

std::unique_ptr<Motor> CrearMotorSqlite() { return std::make_unique<MotorSqlite>(); }

void TipoDeclarado(const QString& declarado, int* tipo, long* largo) {
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z0-9]+(?: [A-Za-z]+)*)\\s*(\\(\\s*(\\d+|max)\\s*(,\\s*\\d+\\s*)?\\))?"),
                                       QRegularExpression::CaseInsensitiveOption);
    auto m = re.match(declarado);
    const QString base = m.captured(1).trimmed().toUpper();
    const QString n = m.captured(3);
    *largo = 0;
    if (base.isEmpty()) { *tipo = adVarWChar; return; }
    if (base == "VARCHAR") { *tipo = adVarChar; *largo = n.compare("max", Qt::CaseInsensitive) == 0 ? 2147483647 : n.toLong(); }
    else if (base == "NVARCHAR") { *tipo = adVarWChar; *largo = n.compare("max", Qt::CaseInsensitive) == 0 ? 1073741823 : n.toLong(); }
    else if (base == "CHAR" || base == "CHARACTER") { *tipo = adChar; *largo = n.isEmpty() ? 1 : n.toLong(); }
    else if (base == "NCHAR") { *tipo = adWChar; *largo = n.isEmpty() ? 1 : n.toLong(); }
    else if (base == "TEXT" || base == "NTEXT" || base == "CLOB") { *tipo = adLongVarChar; *largo = 2147483647; }
    else if (base == "INT" || base == "INTEGER") { *tipo = adInteger; *largo = 4; }
    else if (base == "SMALLINT") { *tipo = adSmallInt; *largo = 2; }
    else if (base == "TINYINT") { *tipo = adTinyInt; *largo = 1; }
    else if (base == "BIGINT") { *tipo = adBigInt; *largo = 8; }
    else if (base == "BIT" || base == "BOOLEAN" || base == "BOOL") { *tipo = adBoolean; *largo = 2; }
    else if (base == "MONEY" || base == "SMALLMONEY") { *tipo = adCurrency; *largo = 8; }
    else if (base == "DECIMAL" || base == "NUMERIC") { *tipo = adNumeric; *largo = 19; }
    else if (base == "FLOAT" || base == "DOUBLE" || base == "DOUBLE PRECISION") { *tipo = adDouble; *largo = 8; }
    else if (base == "REAL") { *tipo = adSingle; *largo = 4; }
    else if (base == "DATETIME" || base == "SMALLDATETIME" || base == "DATETIME2" || base == "TIMESTAMP") { *tipo = adDBTimeStamp; *largo = 16; }
    else if (base == "DATE") { *tipo = adDBDate; *largo = 3; }
    else if (base == "IMAGE" || base == "VARBINARY" || base == "BLOB" || base == "BINARY") { *tipo = adLongVarBinary; *largo = 2147483647; }
    else { *tipo = adVarWChar; }
}

}  // namespace ado
