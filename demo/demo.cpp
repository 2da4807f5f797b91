// The demo databases, built from the SQL scripts of this folder (compiled in as the
// resources under ":/demo") through the program's own data-access layer, so that
// the scripts run exactly as the program's statements do.
#include "demo/demo.h"

#include "platform/ado/ado.h"
#include "platform/error.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringBuilder>

#include <exception>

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

QString Texto(const QString& s) {
    QString r = s;
    r.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') % r % QLatin1Char('\'');
}

// The pending orders of the volume database, written as multi-row INSERTs.
QString InsertarPendientes(ado::Connection& cn, int pendientes) {
    struct Proveedor {
        const char* cuenta;
        const char* nombre;
    };
    static const Proveedor proveedores[] = {{"PROV001", "Distribuidora del Sur S.A."},
                                            {"PROV002", "O'Brien Hnos."},
                                            {"PROV003", "Aceros Patagónicos S.R.L."},
                                            {"PROV004", "Pinturerías Núñez"}};
    static const char* usuarios[] = {"operador", "sa"};
    const QDate inicio(2024, 1, 1);
    constexpr int kFilasPorSentencia = 500;

    const QString cabeceraOc = QStringLiteral(
        "INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA, NOMBRE, FECHA, UNEGOCIO, "
        "IDDEPOSITO, IMPORTE_S_IVA, ALICIVA, IMPORTEIVA, IMPORTE, USUARIO) VALUES ");
    const QString cabeceraIr = QStringLiteral(
        "INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, FECHA, CUENTAPROVEEDOR, "
        "IDDEPOSITO, UNEGOCIO, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, COSTO, PRECIOVENTA, TC_ORIGEN, "
        "IDCOMPROBANTE_ORIGEN) VALUES ");

    QString oc, ir;
    int enLote = 0;
    auto enviar = [&]() -> QString {
        for (const QString* s : {&oc, &ir}) {
            try {
                cn.Execute(*s, nullptr, ado::adCmdText | ado::adExecuteNoRecords);
            } catch (const plataforma::ErrorVB& e) {
                return TextoError(QStringLiteral("volumen"), e.Description, s->left(2000));
            } catch (const std::exception& e) {
                return TextoError(QStringLiteral("volumen"), QString::fromLocal8Bit(e.what()), s->left(2000));
            }
        }
        oc.clear();
        ir.clear();
        enLote = 0;
        return {};
    };

    for (int i = 0; i < pendientes; ++i) {
        const Proveedor& p = proveedores[i % 4];
        const int sucursal = 1 + i / 99999999;
        const int numero = 1 + i % 99999999;
        const QString id = QStringLiteral("%1%2A").arg(sucursal, 4, 10, QLatin1Char('0')).arg(numero, 8, 10, QLatin1Char('0'));
        const QString idIr = QStringLiteral("%1%2X").arg(sucursal, 4, 10, QLatin1Char('0')).arg(numero, 8, 10, QLatin1Char('0'));
        const QString fecha = inicio.addDays(i % 366).toString(QStringLiteral("dd/MM/yyyy"));
        const QString fechaIr = inicio.addDays(i % 366 + 2).toString(QStringLiteral("dd/MM/yyyy"));
        const int cantidad = 1 + i % 20;
        const int costo = 1000 + (i % 97) * 150;
        const qint64 neto = qint64(cantidad) * costo;
        const QString netoTxt = QString::number(neto);
        const QString ivaTxt = QString::number(neto * 21 / 100.0, 'f', 2);
        const QString totalTxt = QString::number(neto * 121 / 100.0, 'f', 2);

        if (enLote == 0) {
            oc = cabeceraOc;
            ir = cabeceraIr;
        } else {
            oc += QLatin1Char(',');
            ir += QLatin1Char(',');
        }
        oc += QStringLiteral("('OC', '") % id % QStringLiteral("', 0, '") % QLatin1String(p.cuenta) %
              QStringLiteral("', ") % Texto(QString::fromUtf8(p.nombre)) % QStringLiteral(", '") % fecha %
              QStringLiteral("', '   1', '01', ") % netoTxt % QStringLiteral(", 21, ") % ivaTxt %
              QStringLiteral(", ") % totalTxt % QStringLiteral(", '") % QLatin1String(usuarios[i % 2]) %
              QStringLiteral("')");
        ir += QStringLiteral("('IR', '") % idIr % QStringLiteral("', 0, 1, '") % fechaIr %
              QStringLiteral("', '") % QLatin1String(p.cuenta) %
              QStringLiteral("', '01', '   1', 'TOR-M8X40', 'Tornillo hexagonal M8 x 40 mm (caja x 100)', "
                             "'CJ', ") %
              QString::number(cantidad) % QStringLiteral(", ") % QString::number(costo) %
              QStringLiteral(", ") % QString::number(costo) % QStringLiteral(", 'OC', '") % id %
              QStringLiteral("')");
        if (++enLote == kFilasPorSentencia) {
            const QString error = enviar();
            if (!error.isEmpty()) return error;
        }
    }
    if (enLote > 0) return enviar();
    return {};
}

}  // namespace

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
        return {};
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

QString CrearBaseVolumen(const QString& archivo, int pendientes) {
    QString error;
    auto cn = AbrirNueva(archivo, &error);
    if (!cn) return error;
    error = EnTransaccion(*cn, [&]() -> QString {
        for (const QString& nombre : Scripts()) {
            if (NumeroScript(nombre) >= kPrimerScriptComprobantes) continue;
            const QString e = EjecutarScript(*cn, nombre, Script(nombre));
            if (!e.isEmpty()) return e;
        }
        return InsertarPendientes(*cn, pendientes);
    });
    return CerrarConError(*cn, error);
}

}  // namespace demo
