// The demo databases, built from the SQL scripts of this folder (compiled in as the
// resources under ":/demo") through the program's own data-access layer, so that
// the scripts run exactly as the program's statements do.
#include "demo/demo.h"

#include "platform/ado/actualizacion.h"
#include "platform/ado/ado.h"
#include "platform/ado/formato.h"
#include "platform/ado/funciones.h"
#include "platform/error.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringBuilder>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <exception>

#include <sqlite3.h>

// Resources of a static library must be registered by hand.
static void IniciarRecursosDemo() {
    static const bool iniciado = [] {
        Q_INIT_RESOURCE(demo);
        return true;
    }();
    (void)iniciado;
}

namespace demo {
namespace {

const QString kCarpetaRecursos = QStringLiteral(":/demo/");
// Scripts numbered from here on hold the sample company's vouchers; the ones
// before hold the schema with its reference rows (below 90) and the base data (90).
constexpr int kPrimerScriptComprobantes = 91;
// The base data's script: every statement of the schema is in the scripts before it.
constexpr int kPrimerScriptDatos = 90;

int NumeroScript(const QString& nombre) {
    return nombre.section(QLatin1Char('_'), 0, 0).toInt();
}

QString CadenaConexion(const QString& archivo) {
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=(localdb);Database =") % archivo %
           QStringLiteral(";UId=sa;Pwd=;Crear=1;");
}

bool EsLineaGo(const QString& texto, qsizetype inicio, qsizetype* fin) {
    // `inicio` is the start of a line; a line holding only GO (blanks around it allowed).
    qsizetype i = inicio;
    const qsizetype n = texto.size();
    while (i < n && (texto[i] == QLatin1Char(' ') || texto[i] == QLatin1Char('\t'))) ++i;
    if (i + 2 > n || texto.mid(i, 2).compare(QLatin1String("GO"), Qt::CaseInsensitive) != 0) return false;
    i += 2;
    while (i < n && (texto[i] == QLatin1Char(' ') || texto[i] == QLatin1Char('\t') || texto[i] == QLatin1Char('\r'))) ++i;
    if (i < n && texto[i] != QLatin1Char('\n')) return false;
    *fin = i;
    return true;
}

// Splits a script into its statements: at the lines holding only GO and at ";"
// outside literals, [names] and comments. Comments are left out.
QStringList Sentencias(const QString& script) {
    QStringList resultado;
    QString actual;
    auto cerrar = [&] {
        const QString s = actual.trimmed();
        if (!s.isEmpty()) resultado << s;
        actual.clear();
    };
    const qsizetype n = script.size();
    bool inicioLinea = true;
    for (qsizetype i = 0; i < n;) {
        const QChar c = script[i];
        if (inicioLinea) {
            qsizetype fin = 0;
            if (EsLineaGo(script, i, &fin)) {
                cerrar();
                i = fin;
                continue;
            }
        }
        inicioLinea = false;
        if (c == QLatin1Char('\'')) {
            // A text literal; '' stands for one apostrophe.
            qsizetype j = i + 1;
            while (j < n) {
                if (script[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && script[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            actual += script.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('[')) {
            const qsizetype j = script.indexOf(QLatin1Char(']'), i);
            const qsizetype hasta = j < 0 ? n : j + 1;
            actual += script.mid(i, hasta - i);
            i = hasta;
        } else if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            const qsizetype j = script.indexOf(QLatin1Char('\n'), i);
            i = j < 0 ? n : j;
        } else if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            const qsizetype j = script.indexOf(QLatin1String("*/"), i + 2);
            i = j < 0 ? n : j + 2;
            actual += QLatin1Char(' ');
        } else if (c == QLatin1Char(';')) {
            cerrar();
            ++i;
        } else {
            actual += c;
            if (c == QLatin1Char('\n')) inicioLinea = true;
            ++i;
        }
    }
    cerrar();
    return resultado;
}

QString TextoError(const QString& origen, const QString& descripcion, const QString& sentencia) {
    QString t = origen.isEmpty() ? descripcion : origen % QStringLiteral(": ") % descripcion;
    if (!sentencia.isEmpty()) t += QStringLiteral("\n") % sentencia;
    return t;
}

// Removes the database file (and what the engine keeps beside it) so that the
// database is created anew.
QString BorrarBase(const QString& archivo) {
    for (const QString& sufijo : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"),
                                  QStringLiteral("-shm")}) {
        const QString ruta = archivo + sufijo;
        if (QFileInfo::exists(ruta) && !QFile::remove(ruta))
            return QStringLiteral("No se puede reemplazar el archivo ") % QDir::toNativeSeparators(ruta);
    }
    return {};
}

// An open connection on a new database file, or the error.
ado::ConnectionPtr AbrirNueva(const QString& archivo, QString* error) {
    const QString ruta = QFileInfo(archivo).absoluteFilePath();
    *error = BorrarBase(ruta);
    if (!error->isEmpty()) return nullptr;
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    auto cn = ado::Connection::Crear();
    try {
        cn->Open(CadenaConexion(ruta));
    } catch (const plataforma::ErrorVB& e) {
        *error = TextoError(QDir::toNativeSeparators(ruta), e.Description, {});
        return nullptr;
    } catch (const std::exception& e) {
        *error = TextoError(QDir::toNativeSeparators(ruta), QString::fromLocal8Bit(e.what()), {});
        return nullptr;
    }
    return cn;
}

// Runs the statements of one script; returns "" or the error with the failing statement.
QString EjecutarScript(ado::Connection& cn, const QString& nombre, const QString& texto) {
    for (const QString& sentencia : Sentencias(texto)) {
        try {
            cn.Execute(sentencia, nullptr, ado::adCmdText | ado::adExecuteNoRecords);
        } catch (const plataforma::ErrorVB& e) {
            return TextoError(nombre, e.Description, sentencia);
        } catch (const std::exception& e) {
            return TextoError(nombre, QString::fromLocal8Bit(e.what()), sentencia);
        }
    }
    return {};
}

// Runs `cuerpo` inside one transaction; rolls back when it reports an error.
template <typename F>
QString EnTransaccion(ado::Connection& cn, F cuerpo) {
    try {
        cn.BeginTrans();
    } catch (const plataforma::ErrorVB& e) {
        return TextoError({}, e.Description, QStringLiteral("BEGIN TRANSACTION"));
    }
    QString error = cuerpo();
    try {
        if (error.isEmpty())
            cn.CommitTrans();
        else
            cn.RollbackTrans();
    } catch (const plataforma::ErrorVB& e) {
        if (error.isEmpty()) error = TextoError({}, e.Description, QStringLiteral("COMMIT TRANSACTION"));
    }
    return error;
}

QString CerrarConError(ado::Connection& cn, const QString& error) {
    try {
        cn.Close();
    } catch (const std::exception&) {
    }
    return error;
}

// One prepared statement of the volume generator, run through the engine's own
// interface: the rows are plain values, so the dialect has nothing to rewrite, and
// a million rows go in seconds instead of minutes.
class Insercion {
public:
    Insercion(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) error_ = QString::fromUtf8(sqlite3_errmsg(db));
    }
    ~Insercion() { sqlite3_finalize(st_); }
    Insercion(const Insercion&) = delete;
    Insercion& operator=(const Insercion&) = delete;

    Insercion& Texto(const QByteArray& v) {
        sqlite3_bind_text(st_, ++n_, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insercion& Numero(double v) {
        sqlite3_bind_double(st_, ++n_, v);
        return *this;
    }
    Insercion& Entero(qint64 v) {
        sqlite3_bind_int64(st_, ++n_, v);
        return *this;
    }
    // Runs the row; keeps the first error.
    void Fila() {
        if (error_.isEmpty() && sqlite3_step(st_) != SQLITE_DONE) error_ = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_reset(st_);
        n_ = 0;
    }
    const QString& Error() const { return error_; }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
    int n_ = 0;
    QString error_;
};

QByteArray Id(int sucursal, int numero, char letra) {
    char b[16];
    std::snprintf(b, sizeof b, "%04d%08d%c", sucursal, numero, letra);
    return QByteArray(b);
}

// The company of the volume database: `ordenes` purchase orders spread over the
// year, each with its item and its stock receipt; the older three quarters are
// invoiced (the supplier's invoice with its item and entry, the application and the
// receipt marked with the invoice, paid by payment orders of ten invoices each), and
// the invoices of the newest quarter came in but are not applied yet. Every voucher has its history rows.
QString InsertarCompania(ado::Connection& cn, int ordenes) {
    struct Proveedor {
        const char* cuenta;
        const char* nombre;
    };
    static const Proveedor proveedores[] = {{"PROV001", "Distribuidora del Sur S.A."},
                                            {"PROV002", "O'Brien Hnos."},
                                            {"PROV003", "Aceros Patagónicos S.R.L."},
                                            {"PROV004", "Pinturerías Núñez"}};
    struct Articulo {
        const char* id;
        const char* descripcion;
        const char* unidad;
    };
    static const Articulo articulos[] = {{"TOR-M8X40", "Tornillo hexagonal M8 x 40 mm (caja x 100)", "CJ"},
                                         {"PINT-LAT-20", "Pintura látex interior blanco 20 l", "UN"},
                                         {"CANO-PVC-110", "Caño PVC 110 mm x 4 m", "UN"}};
    static const char* usuarios[] = {"operador", "sa"};

    auto* db = static_cast<sqlite3*>(cn.ManejadorNativo());
    if (!db) return QStringLiteral("volumen: la conexión no es del motor embebido");
    Insercion cpte(db,
                   "INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA, NOMBRE, FECHA, UNEGOCIO, IDDEPOSITO, "
                   "IDCOND_CPRA_VTA, IMPORTE_S_IVA, ALICIVA, IMPORTEIVA, IMPORTE, USUARIO, FECHAHORA_GRABACION) "
                   "VALUES (?, ?, 0, ?, ?, ?, '   1', '01', '02', ?, 21, ?, ?, ?, ?)");
    Insercion insumo(db,
                     "INSERT INTO C_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA, IDARTICULO, DESCRIPCION, "
                     "IDUNIDAD, CANTIDAD, IMPORTE, ALICIVA, TOTAL) VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, 21, ?)");
    Insercion stock(db,
                    "INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, FECHA, CUENTAPROVEEDOR, "
                    "IDDEPOSITO, UNEGOCIO, CONTROLADOPOR, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, COSTO, PRECIOVENTA, "
                    "TC_ORIGEN, IDCOMPROBANTE_ORIGEN, NROFCC, USUARIO) "
                    "VALUES ('IR', ?, 0, 1, ?, ?, '01', '   1', 'Jorge Medina', ?, ?, ?, ?, ?, ?, 'OC', ?, ?, ?)");
    Insercion aplicacion(db,
                         "INSERT INTO MV_APLICACION (CUENTA, TC, SUCURSAL, NUMERO, LETRA, TCO_ORIGEN, SUCURSAL_ORIGEN, "
                         "NUMERO_ORIGEN, LETRA_ORIGEN, IMPORTE, FECHA) VALUES (?, 'FCC', ?, ?, 'A', 'OC', ?, ?, 'A', ?, ?)");
    Insercion pago(db,
                   "INSERT INTO MV_APLICACION (CUENTA, TC, SUCURSAL, NUMERO, LETRA, TCO_ORIGEN, SUCURSAL_ORIGEN, "
                   "NUMERO_ORIGEN, LETRA_ORIGEN, IMPORTE, FECHA, TC_PRINT, IDCOMPROBANTE_PRINT) "
                   "VALUES (?, 'PG', ?, ?, 'X', 'FCC', ?, ?, 'A', ?, ?, 'PG', ?)");
    Insercion asiento(db,
                      "INSERT INTO MV_ASIENTOS (PERIODO, TC, SUCURSAL, NUMERO, LETRA, IDCOMPLEMENTO, TIPO_REG, "
                      "MES_OPERATIVO, \"NUMERO ASIENTO\", SECUENCIA, FECHA, DETALLE, CUENTA, \"DEBE-HABER\", IMPORTE, "
                      "UNEGOCIO, CHPROPIO, USUARIO) VALUES ('2024', 'FCC', ?, ?, 'A', 0, 'CO', ?, ?, ?, ?, ?, ?, ?, ?, "
                      "'   1', 0, ?)");
    Insercion accion(db,
                     "INSERT INTO V_MV_CPTEACCIONES (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_ACCION, FECHAHORA, USUARIO, "
                     "PC, SYSTEMUSER) VALUES (?, ?, 0, ?, ?, ?, 'PC-COMPRAS', ?)");
    for (const Insercion* i : {&cpte, &insumo, &stock, &aplicacion, &pago, &asiento, &accion})
        if (!i->Error().isEmpty()) return TextoError(QStringLiteral("volumen"), i->Error(), {});

    const QDate inicio(2024, 1, 1);
    const int facturadas = static_cast<int>(qint64(ordenes) * 3 / 4);
    const QByteArray oc = "OC", fcc = "FCC", ir = "IR";
    for (int i = 0; i < ordenes; ++i) {
        const Proveedor& p = proveedores[i % 4];
        const Articulo& a = articulos[(i / 4) % 3];
        const QByteArray cuenta(p.cuenta), nombre(p.nombre), usuario(usuarios[i % 2]);
        // Orders numbered per branch; the year's days run with the numbers.
        const int sucursal = 1 + i / 99999999;
        const int numero = 1 + i % 99999999;
        const QDate dia = inicio.addDays(static_cast<qint64>(i) * 366 / std::max(ordenes, 1));
        const QByteArray fecha = dia.toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toLatin1();
        const QByteArray fechaIr = dia.addDays(2).toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toLatin1();
        const QByteArray fechaFc = dia.addDays(5).toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toLatin1();
        const QByteArray alta = dia.toString(QStringLiteral("yyyy-MM-dd 09:30:00")).toLatin1();
        const int cantidad = 1 + i % 20;
        const double costo = 1000 + (i % 97) * 150;
        const double neto = cantidad * costo;
        const double iva = neto * 21 / 100.0;
        const double total = neto + iva;
        const QByteArray idOc = Id(sucursal, numero, 'A');
        const QByteArray idIr = Id(sucursal, numero, 'X');
        // The supplier's invoice: its own branch and numbering per supplier.
        const int sucFc = 3 + i % 4;
        const int nroFc = 1 + i / 4;
        const QByteArray idFc = Id(sucFc, nroFc, 'A');
        const bool aplicada = i < facturadas;

        cpte.Texto(oc).Texto(idOc).Texto(cuenta).Texto(nombre).Texto(fecha).Numero(neto).Numero(iva).Numero(total).Texto(usuario).Texto(alta).Fila();
        insumo.Texto(oc).Texto(idOc).Texto(cuenta).Texto(a.id).Texto(a.descripcion).Texto(a.unidad).Numero(cantidad).Numero(costo).Numero(neto).Fila();
        stock.Texto(idIr).Texto(fechaIr).Texto(cuenta).Texto(a.id).Texto(a.descripcion).Texto(a.unidad).Numero(cantidad).Numero(costo).Numero(costo).Texto(idOc);
        if (aplicada) stock.Texto(idFc);
        else stock.Texto(QByteArray());
        stock.Texto(usuario).Fila();
        accion.Texto(oc).Texto(idOc).Texto("A").Texto(alta).Texto(usuario).Texto("Alta del comprobante").Fila();

        cpte.Texto(fcc).Texto(idFc).Texto(cuenta).Texto(nombre).Texto(fechaFc).Numero(neto).Numero(iva).Numero(total).Texto(usuario).Texto(fechaFc).Fila();
        insumo.Texto(fcc).Texto(idFc).Texto(cuenta).Texto(a.id).Texto(a.descripcion).Texto(a.unidad).Numero(cantidad).Numero(costo).Numero(neto).Fila();
        accion.Texto(fcc).Texto(idFc).Texto("A").Texto(fechaFc).Texto(usuario).Texto("Alta del comprobante").Fila();
        const QByteArray detalle = "Factura de compra " + nombre;
        const struct {
            const char* cuenta;
            const char* lado;
            double importe;
        } renglones[] = {{"1130101", "D", neto}, {"1140101", "D", iva}, {p.cuenta, "H", total}};
        for (int r = 0; r < 3; ++r)
            asiento.Texto(Id(sucFc, nroFc, 'A').left(4)).Texto(Id(sucFc, nroFc, 'A').mid(4, 8)).Entero(dia.month()).Entero(i + 1)
                .Entero(r + 1).Texto(fechaFc).Texto(detalle).Texto(renglones[r].cuenta).Texto(renglones[r].lado)
                .Numero(renglones[r].importe).Texto(usuario).Fila();
        if (aplicada) {
            aplicacion.Texto(cuenta).Texto(idFc.left(4)).Texto(idFc.mid(4, 8)).Texto(idOc.left(4)).Texto(idOc.mid(4, 8))
                .Numero(total).Texto(fechaFc).Fila();
            accion.Texto(oc).Texto(idOc).Texto("M").Texto(fechaFc).Texto(usuario)
                .Texto("Aplicación manual de Factura Nro: " + idFc).Fila();
            // Paid: one payment order settles ten invoices of its supplier.
            const QByteArray idPg = Id(1, (i / 40) * 4 + i % 4 + 1, 'X');
            pago.Texto(cuenta).Texto(idPg.left(4)).Texto(idPg.mid(4, 8)).Texto(idFc.left(4)).Texto(idFc.mid(4, 8))
                .Numero(total).Texto(dia.addDays(30).toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toLatin1()).Texto(idPg).Fila();
        }
        for (const Insercion* x : {&cpte, &insumo, &stock, &aplicacion, &pago, &asiento, &accion})
            if (!x->Error().isEmpty())
                return TextoError(QStringLiteral("volumen"), x->Error(), QStringLiteral("orden %1").arg(i + 1));
    }
    return {};
}

// Planner statistics of the whole database, so that the first statements of the
// program pick the right indexes.
QString Analizar(ado::Connection& cn) {
    auto* db = static_cast<sqlite3*>(cn.ManejadorNativo());
    if (!db) return {};
    char* err = nullptr;
    if (sqlite3_exec(db, "ANALYZE", nullptr, nullptr, &err) != SQLITE_OK) {
        const QString e = TextoError(QStringLiteral("ANALYZE"), QString::fromUtf8(err ? err : "error"), {});
        sqlite3_free(err);
        return e;
    }
    return {};
}

// The schema statements of `scripts` as the layer keeps them: run into a new file
// `modelo` (their rows too, the scripts being what they are), the texts kept there read back.
QString FuentesDeScripts(const QStringList& scripts, const QString& modelo, std::vector<ado::dialecto::Fuente>* fuentes) {
    QString error;
    auto cn = AbrirNueva(modelo, &error);
    if (!cn) return error;
    error = EnTransaccion(*cn, [&]() -> QString {
        for (const QString& nombre : scripts) {
            const QString e = EjecutarScript(*cn, nombre, Script(nombre));
            if (!e.isEmpty()) return e;
        }
        return {};
    });
    error = CerrarConError(*cn, error);
    if (!error.isEmpty()) return error;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(modelo.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return error;
    }
    *fuentes = ado::dialecto::LeerFuentes(db);
    sqlite3_close(db);
    return {};
}

// Brings the file `archivo`, made by an earlier build from `scripts`, up to date: its
// views and its tables' defaults and checks written again from the scripts' text, its
// rows kept (ado::dialecto::PrepararVersion).
QString ActualizarDesdeScripts(const QString& archivo, const QStringList& scripts) {
    const QString ruta = QFileInfo(archivo).absoluteFilePath();
    const QString nativa = QDir::toNativeSeparators(ruta);
    if (!QFileInfo(ruta).isFile()) return QStringLiteral("No existe el archivo ") % nativa;
    // A file of this version is left alone; one that keeps its texts is brought up to
    // date from them (tried again when the file remembers a failed upgrade); only one
    // that keeps none needs the scripts' texts.
    int version = -1;
    bool propio = false;
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(ruta.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            version = ado::dialecto::VersionDeArchivo(db);
            propio = version >= 0 && version < ado::dialecto::kVersionCapa && !ado::dialecto::LeerFuentes(db).empty();
        }
        sqlite3_close(db);
        if (version == ado::dialecto::kVersionCapa) return {};
    }
    QTemporaryDir carpeta;
    std::vector<ado::dialecto::Fuente> fuentes;
    QString error;
    if (!propio) {
        if (!carpeta.isValid()) return QStringLiteral("No se pudo crear una carpeta temporal: ") % carpeta.errorString();
        error = FuentesDeScripts(scripts, carpeta.filePath(QStringLiteral("modelo.sqlite")), &fuentes);
        if (!error.isEmpty()) return error;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(ruta.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        error = nativa % QStringLiteral(": ") % ado::dialecto::MensajeMotor(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
        sqlite3_close(db);
        return error;
    }
    sqlite3_busy_timeout(db, 30000);
    QString registro;
    if (!ado::dialecto::RegistrarExtensiones(db, &registro)) {
        sqlite3_close(db);
        return nativa % QStringLiteral(": ") % registro;
    }
    const ado::dialecto::Apertura a = ado::dialecto::PrepararVersion(db, ruta, true, propio ? nullptr : &fuentes, true);
    sqlite3_close(db);
    switch (a.estado) {
        case ado::dialecto::EstadoVersion::Actual:
        case ado::dialecto::EstadoVersion::Actualizada: return {};
        default: return a.mensaje;
    }
}

}  // namespace

QString ActualizarBaseDemo(const QString& archivo) {
    QStringList esquema;
    for (const QString& nombre : Scripts())
        if (NumeroScript(nombre) < kPrimerScriptDatos) esquema << nombre;
    return ActualizarDesdeScripts(archivo, esquema);
}

QString ActualizarBaseEstadisticas(const QString& archivo) {
    return ActualizarDesdeScripts(archivo, {QStringLiteral("estadisticas.sql")});
}

QStringList Scripts() {
    IniciarRecursosDemo();
    static const QRegularExpression patron(QStringLiteral("^[0-9]+_.*\\.sql$"));
    QStringList nombres;
    const QStringList todos = QDir(kCarpetaRecursos).entryList(QDir::Files, QDir::Name);
    for (const QString& n : todos)
        if (patron.match(n).hasMatch()) nombres << n;
    return nombres;
}

QString Script(const QString& nombre) {
    IniciarRecursosDemo();
    QFile f(kCarpetaRecursos + nombre);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

QString CrearBaseDemo(const QString& archivo) {
    QString error;
    auto cn = AbrirNueva(archivo, &error);
    if (!cn) return error;
    error = EnTransaccion(*cn, [&]() -> QString {
        for (const QString& nombre : Scripts()) {
            const QString e = EjecutarScript(*cn, nombre, Script(nombre));
            if (!e.isEmpty()) return e;
        }
        return Analizar(*cn);
    });
    return CerrarConError(*cn, error);
}

QString CrearBaseEstadisticas(const QString& archivo) {
    QString error;
    auto cn = AbrirNueva(archivo, &error);
    if (!cn) return error;
    error = EnTransaccion(*cn, [&]() -> QString {
        return EjecutarScript(*cn, QStringLiteral("estadisticas.sql"), Script(QStringLiteral("estadisticas.sql")));
    });
    return CerrarConError(*cn, error);
}

QString CrearBaseVolumen(const QString& archivo, int ordenes) {
    QString error;
    auto cn = AbrirNueva(archivo, &error);
    if (!cn) return error;
    error = EnTransaccion(*cn, [&]() -> QString {
        for (const QString& nombre : Scripts()) {
            if (NumeroScript(nombre) >= kPrimerScriptComprobantes) continue;
            const QString e = EjecutarScript(*cn, nombre, Script(nombre));
            if (!e.isEmpty()) return e;
        }
        const QString e = InsertarCompania(*cn, ordenes);
        return e.isEmpty() ? Analizar(*cn) : e;
    });
    return CerrarConError(*cn, error);
}

}  // namespace demo
