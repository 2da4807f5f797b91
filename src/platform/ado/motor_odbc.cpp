// The ODBC engine: a real SQL Server through unixODBC and FreeTDS (the driver name
// is a setting), or any other ODBC driver. Statements go to the server unchanged.
#include "platform/ado/motor.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ado {
namespace {

// Each Abrir takes the next value of this atomic counter, so each engine opened in the process
// registers its Qt database under a connection name of its own, even when engines open on
// different threads.
QAtomicInt gSecuenciaOdbc;

// Shapes a Qt SQL error as a provider error. The server's own text is used when there is one,
// otherwise Qt's. NativeError is the first integer in the native code. SQLState is the first
// standalone run of five capital letters or digits there, or "HY000" when there is none.
Error ErrorOdbc(const QSqlError& e, const QString& origen) {
    Error r;
    r.Source = origen;
    r.Description = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    static const QRegularExpression reNum(QStringLiteral("-?\\d+"));
    auto m = reNum.match(e.nativeErrorCode());
    r.NativeError = m.hasMatch() ? m.captured(0).toLong() : 0;
    static const QRegularExpression reEstado(QStringLiteral("\\b([0-9A-Z]{2}[0-9A-Z]{3})\\b"));
    auto s = reEstado.match(e.nativeErrorCode());
    r.SQLState = s.hasMatch() ? s.captured(1) : QStringLiteral("HY000");
    // A connection failure is E_FAIL whatever its number. Otherwise the native number picks the
    // code: a native code "8152" gives DB_E_DATAOVERFLOW, and any number not listed gives
    // DB_E_ERRORSINCOMMAND.
    if (e.type() == QSqlError::ConnectionError) r.Number = E_FAIL;
    else if (r.NativeError == 8152) r.Number = DB_E_DATAOVERFLOW;
    else if (r.NativeError == 2627 || r.NativeError == 547 || r.NativeError == 515) r.Number = DB_E_INTEGRITYVIOLATION;
    else if (r.NativeError == 208) r.Number = DB_E_NOTABLE;
    else r.Number = DB_E_ERRORSINCOMMAND;
    return r;
}

// Unsigned types share the signed code and QTime counts as a timestamp. Any type not listed, text
// included, is reported as adVarWChar.
int TipoQt(const QSqlField& f) {
    switch (f.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt: return adInteger;
        case QMetaType::Short:
        case QMetaType::UShort: return adSmallInt;
        case QMetaType::LongLong:
        case QMetaType::ULongLong: return adBigInt;
        case QMetaType::Double: return adDouble;
        case QMetaType::Float: return adSingle;
        case QMetaType::Bool: return adBoolean;
        case QMetaType::QDate: return adDBDate;
        case QMetaType::QDateTime:
        case QMetaType::QTime: return adDBTimeStamp;
        case QMetaType::QByteArray: return adLongVarBinary;
        default: return adVarWChar;
    }
}

class MotorOdbc : public Motor {
public:
    ~MotorOdbc() override { Cerrar(); }
    QString Nombre() const override { return QStringLiteral("odbc"); }

    // The ODBC text comes from one of three sources. A string that already names a Driver or DSN
    // is passed through. An Oracle provider gets its configured driver with DBQ, and anything else
    // gets the SQL Server driver with SERVER and DATABASE. Database is preferred to Initial
    // Catalog.
    void Abrir(const CadenaConexion& c, const QString& usuario, const QString& password) override {
        QString proveedor = c.Valor("Provider");
        QString dsn;
        const bool oracle = proveedor.contains("ORACLE", Qt::CaseInsensitive);
        origen_ = oracle ? QStringLiteral("OraOLEDB") : QStringLiteral("Microsoft OLE DB Provider for SQL Server");
        if (c.Tiene("Driver") || c.Tiene("DSN")) {
            // Already an ODBC text: take every pair but the provider.
            QStringList partes;
            // Each pair is kept except Provider. A Driver value is wrapped in braces unless it
            // already starts with one: "Driver=X" becomes "Driver={X}".
            for (auto& [k, v] : c.pares)
                if (k.compare("Provider", Qt::CaseInsensitive) != 0)
                    partes << k + "=" + (k.compare("Driver", Qt::CaseInsensitive) == 0 && !v.startsWith('{') ? "{" + v + "}" : v);
            dsn = partes.join(';');
        } else if (oracle) {
            // A user or password passed to Abrir wins over the one written in the connection
            // string; an empty argument falls back to the string.
            dsn = "DRIVER={" + DriverOdbcOracle() + "};DBQ=" + c.Valor("Data Source") + ";UID=" +
                  (usuario.isEmpty() ? c.Valor("User Id") : usuario) + ";PWD=" +
                  (password.isEmpty() ? c.Valor("Password") : password) + ";";
        } else {
            QString db = c.Valor("Database");
            if (db.isEmpty()) db = c.Valor("Initial Catalog");
            dsn = "DRIVER={" + DriverOdbcSqlServer() + "};SERVER=" + c.Valor("Server") + ";DATABASE=" + db + ";UID=" +
                  (usuario.isEmpty() ? c.Valor("UId") : usuario) + ";PWD=" +
                  (password.isEmpty() ? c.Valor("Pwd") : password) + ";";
        }
        nombre_ = QStringLiteral("kal_odbc_%1").arg(gSecuenciaOdbc.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), nombre_);
        db.setDatabaseName(dsn);
        if (!db.open()) {
            Error e = ErrorOdbc(db.lastError(), origen_);
            e.Number = E_FAIL;
            // The local handle is released before removeDatabase, since Qt warns when a connection
            // is removed while a QSqlDatabase copy of it is still alive. A failed open therefore
            // leaves no name registered, and Cerrar then returns early.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(nombre_);
            nombre_.clear();
            throw FalloMotor{e};
        }
        // The engine is registered only after a successful open.
        RegistrarMotorAbierto(this);
    }

    void Cerrar() override {
        // The engine is forgotten even when it never opened. A second call finds the name cleared
        // and returns.
        OlvidarMotor(this);
        if (nombre_.isEmpty()) return;
        {
            QSqlDatabase db = QSqlDatabase::database(nombre_, false);
            if (db.isOpen()) db.close();
        }
        QSqlDatabase::removeDatabase(nombre_);
        nombre_.clear();
    }

    void* Manejador() const override { return nullptr; }

    // A failure in exec throws at once. After that, each result of the batch is read in turn.
    ResultadoLote Ejecutar(const QString& lote) override {
        ResultadoLote r;
        QSqlQuery q(Db());
        q.setForwardOnly(true);
        if (!q.exec(lote)) throw FalloMotor{ErrorOdbc(q.lastError(), origen_)};
        // Every result of the batch is consumed, so the errors of later statements arrive.
        do {
            if (q.isSelect()) {
                Recordset::Datos d;
                QSqlRecord rec = q.record();
                for (int i = 0; i < rec.count(); ++i) {
                    Field f;
                    f.Name = rec.fieldName(i);
                    f.Type = TipoQt(rec.field(i));
                    f.DefinedSize = rec.field(i).length();
                    d.campos.push_back(f);
                }
                while (q.next()) {
                    std::vector<Variant> fila(static_cast<size_t>(rec.count()));
                    for (int i = 0; i < rec.count(); ++i) {
                        QVariant v = q.value(i);
                        // A null value leaves that slot as a default Variant.
                        if (!v.isNull()) fila[static_cast<size_t>(i)] = v;
                    }
                    d.filas.push_back(std::move(fila));
                }
                if (q.lastError().isValid()) throw FalloMotor{ErrorOdbc(q.lastError(), origen_)};
                // Only the first row-returning result is kept, but later ones are still read so
                // their errors surface.
                if (!r.conFilas) {
                    r.conFilas = true;
                    r.datos = std::move(d);
                }
            } else if (q.numRowsAffected() >= 0) {
                // The -1 meaning "none changed" becomes a sum at the first count. For example,
                // updates of 3 and 0 rows give 3, not -1.
                r.afectadas = (r.afectadas < 0 ? 0 : r.afectadas) + q.numRowsAffected();
            }
        } while (q.nextResult());
        // An error that nextResult leaves behind, from a later statement, fails the whole batch.
        if (q.lastError().isValid() && q.lastError().type() != QSqlError::NoError)
            throw FalloMotor{ErrorOdbc(q.lastError(), origen_)};
        return r;
    }

    void IniciarTransaccion() override {
        if (!Db().transaction()) throw FalloMotor{ErrorOdbc(Db().lastError(), origen_)};
    }
    void ConfirmarTransaccion() override {
        if (!Db().commit()) throw FalloMotor{ErrorOdbc(Db().lastError(), origen_)};
    }
    void DeshacerTransaccion() override {
        if (!Db().rollback()) throw FalloMotor{ErrorOdbc(Db().lastError(), origen_)};
    }

    std::vector<std::pair<QString, QString>> Tablas() override {
        std::vector<std::pair<QString, QString>> r;
        // Tables are listed first and views after, under the names the Qt driver reports.
        for (const QString& t : Db().tables(QSql::Tables)) r.emplace_back(t, QStringLiteral("TABLE"));
        for (const QString& t : Db().tables(QSql::Views)) r.emplace_back(t, QStringLiteral("VIEW"));
        return r;
    }

    std::vector<Columna> Columnas(const QString& tabla) override {
        std::vector<Columna> r;
        QSqlRecord rec = Db().record(tabla);
        for (int i = 0; i < rec.count(); ++i) {
            Columna c;
            c.nombre = rec.fieldName(i);
            c.tipo = TipoQt(rec.field(i));
            c.largo = rec.field(i).length();
            // A column counts as nullable unless the driver reports it Required, so an unknown
            // status counts as nullable.
            c.nulos = rec.field(i).requiredStatus() != QSqlField::Required;
            r.push_back(c);
        }
        return r;
    }

private:
    // The connection is looked up by name without being opened again, so a closed or removed one
    // comes back invalid.
    QSqlDatabase Db() const { return QSqlDatabase::database(nombre_, false); }
    QString nombre_;
    QString origen_;
};

}  // namespace

std::unique_ptr<Motor> CrearMotorOdbc() { return std::make_unique<MotorOdbc>(); }

}  // namespace ado
