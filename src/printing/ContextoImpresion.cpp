/*
 * Implements what the print-data builder's sections share: reads of the voucher row, SQL literal
 * quoting, running and reading statements with failures logged, and the frame's title and
 * batch-summary rows. A row is built in the global gListaCampos: IniciarFila clears it and adds
 * the key columns, AgregarColumna appends columns, and InsertarFila sends it as one INSERT into
 * AUX_MV_CPTE. A row must therefore be inserted before the next IniciarFila. Ejecutar and Abrir
 * report their failures through RegistrarFallo, and Paso logs a step's exceptions the same way.
 */
#include "printing/ContextoImpresion.h"

#include "core/Errores.h"
#include "core/Scripts.h"
#include "database/DB_Dll.h"
#include "platform/error.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/Texto1252.h"
#include "platform/lib/vb.h"

#include <QRegularExpression>
#include <exception>

namespace impresion {

QString ContextoComprobante::TcRecortado() const { return vb::Trim(tc); }

ado::Variant ContextoComprobante::Campo(const QString& nombre) const {
    return gLibFunciones().ValorCampo(comprobante, nombre);
}

QString ContextoComprobante::CampoTexto(const QString& nombre) const {
    return gLibFunciones().ValorCampoTexto(Campo(nombre));
}

QString ContextoComprobante::UsuarioSQL() const { return Texto(clave); }
QString ContextoComprobante::TcSQL() const { return Texto(tc); }
QString ContextoComprobante::IdComprobanteSQL() const { return Texto(IdComprobante()); }

// Entero gives "" for any non-number, such as the empty text of a Null IdComplemento, which
// becomes "0" here; "  07" becomes "7".
QString ContextoComprobante::IdComplementoSQL() const {
    const QString n = Entero(idComplemento);
    return n.isEmpty() ? QStringLiteral("0") : n;
}

// Uses the trimmed station key: with clave "PC1 " and tc "FC  " it reads " WHERE USUARIO = 'PC1'
// AND TC = 'FC  ' AND IDCOMPROBANTE = '...' AND IDCOMPLEMENTO = 0".
QString ContextoComprobante::CondicionFilas() const {
    return QStringLiteral(" WHERE USUARIO = ") + Texto(vb::Trim(clave)) + QStringLiteral(" AND TC = ") + TcSQL() +
           QStringLiteral(" AND IDCOMPROBANTE = ") + IdComprobanteSQL() + QStringLiteral(" AND IDCOMPLEMENTO = ") +
           IdComplementoSQL();
}

QString Texto(const QString& valor) {
    QString v = valor;
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// The pattern allows at most 18 digits, so toLongLong always fits; reading the number back drops a
// plus sign and leading zeros: " +007 " gives "7", "-00" gives "0", while "1.5" or a 19-digit text
// gives "".
QString Entero(const QString& valor) {
    static const QRegularExpression patron(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    const QString t = vb::Trim(valor);
    if (!patron.match(t).hasMatch()) return {};
    return QString::number(t.toLongLong());
}

void RegistrarFallo(const QString& rutina, const QString& mensaje) {
    // The builder goes on past the failure: the answer it stands for is "Ignorar".
    AnotarError(rutina, mensaje, plataforma::RespuestaContinuar);
}

// Only the first error left on the connection is logged, with the statement appended.
bool Ejecutar(const QString& sql, const QString& rutina, bool exigeFila) {
    QString sentencia = sql;
    long afectados = 0;
    gBaseDatos->EjecutaConsultaSQL(sentencia, afectados, nullptr);
    const ado::ConnectionPtr& cn = gBaseDatos->gCnn;
    if (cn && cn->errors().Count() > 0) {
        RegistrarFallo(rutina, cn->errors().Item(0).Description + QStringLiteral(" [") + sql + QLatin1Char(']'));
        return false;
    }
    // With exigeFila (the default), a statement that reports zero or a negative count of affected
    // rows is logged and counts as failed.
    if (exigeFila && afectados <= 0) {
        RegistrarFallo(rutina, QStringLiteral("La sentencia no grabó ninguna fila [") + sql + QLatin1Char(']'));
        return false;
    }
    return true;
}

// Clearing here drops any columns of a row not yet inserted; the five key columns always lead, in
// this order.
void IniciarFila(const ContextoComprobante& c, const QString& tipoSQL) {
    gListaCampos.clear();
    AgregarColumna("Usuario", c.UsuarioSQL());
    AgregarColumna("TC", c.TcSQL());
    AgregarColumna("IdComprobante", c.IdComprobanteSQL());
    AgregarColumna("IdComplemento", c.IdComplementoSQL());
    AgregarColumna("Tipo", tipoSQL);
}

void AgregarColumna(const char* nombre, const QString& valorSQL) {
    gListaCampos.push_back({QString::fromLatin1(nombre), valorSQL});
}

// The column list is appended to the INSERT prefix. Ejecutar runs with exigeFila, so an insert
// that writes no row is logged as a failure.
bool InsertarFila(const QString& rutina) {
    QString sql = QStringLiteral("INSERT INTO AUX_MV_CPTE ");
    ArmarSentenciaInsert(sql, gListaCampos, true);
    return Ejecutar(sql, rutina);
}

// A null reader or one that is not open is logged, but it is still returned, so callers test it
// with TieneFila.
ado::RecordsetPtr Abrir(const QString& sql, const QString& rutina) {
    ado::RecordsetPtr rs;
    gBaseDatos->AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
    if (!rs || rs->State() != ado::adStateOpen)
        RegistrarFallo(rutina, QStringLiteral("No se pudo abrir la consulta [") + sql + QLatin1Char(']'));
    return rs;
}

// An empty result sits at both Bof and Eof, so it reads as having no row.
bool TieneFila(const ado::RecordsetPtr& rs) {
    return rs && rs->State() == ado::adStateOpen && !rs->Bof() && !rs->Eof();
}

// A VB error is logged as "(number) description", a standard exception by its what() text read as
// UTF-8, and anything else as "Error desconocido". Every caught case returns false.
bool Paso(const QString& rutina, const std::function<void()>& paso) {
    try {
        paso();
        return true;
    } catch (const plataforma::ErrorVB& e) {
        RegistrarFallo(rutina, QStringLiteral("(") + QString::number(e.Number) + QStringLiteral(") ") + e.Description);
    } catch (const std::exception& e) {
        RegistrarFallo(rutina, QString::fromUtf8(e.what()));
    } catch (...) {
        RegistrarFallo(rutina, QStringLiteral("Error desconocido"));
    }
    return false;
}

void EscribirBloqueTitulo(ContextoComprobante& c) {
    // The title row sits at the middle (truncated toward zero); the loop's test
    // follows the first row, so a height below 1 still writes one row.
    const int medio = c.altoTitulo / 2;
    // Traced: altoTitulo 3 gives medio 1 and rows 3, M, 3; altoTitulo 4 gives medio 2 and rows 3,
    // 3, M, 3; altoTitulo 0 gives medio 0, so its single row is the title row. These rows quote
    // IdComplemento as a text literal ('0').
    int k = 0;
    do {
        QString sql;
        if (k == medio)
            sql = QStringLiteral("INSERT INTO Aux_MV_Cpte (Usuario, TC , IdComprobante , IdComplemento , Tipo , Seccion) "
                                 "VALUES (") +
                  c.UsuarioSQL() + QLatin1Char(',') + c.TcSQL() + QLatin1Char(',') + c.IdComprobanteSQL() +
                  QLatin1Char(',') + Texto(c.IdComplementoSQL()) + QStringLiteral(",'M',") + Texto(c.tituloSeccion) +
                  QLatin1Char(')');
        else
            sql = QStringLiteral("INSERT INTO Aux_MV_Cpte(Usuario,TC,IdComprobante,IdComplemento,Tipo) VALUES (") +
                  c.UsuarioSQL() + QLatin1Char(',') + c.TcSQL() + QLatin1Char(',') + c.IdComprobanteSQL() +
                  QLatin1Char(',') + Texto(c.IdComplementoSQL()) + QStringLiteral(",'3')");
        // The result is not checked: a failed row is logged and the block goes on with the next
        // row.
        Ejecutar(sql, QStringLiteral("GeneraAuxiliarComprobantes - Titulo"));
        ++k;
    } while (k < c.altoTitulo);
}

// The summary text goes through Texto, so its apostrophes are doubled.
void EscribirFilaResumenLotes(ContextoComprobante& c, const QString& texto) {
    Ejecutar(QStringLiteral("INSERT INTO Aux_MV_Cpte(Usuario,TC,IdComprobante,IdComplemento,Tipo,SECCION) VALUES (") +
                 c.UsuarioSQL() + QLatin1Char(',') + c.TcSQL() + QLatin1Char(',') + c.IdComprobanteSQL() +
                 QLatin1Char(',') + Texto(c.IdComplementoSQL()) + QStringLiteral(",'ZZ',") + Texto(texto) +
                 QLatin1Char(')'),
             QStringLiteral("GeneraAuxiliarComprobantes - Lotes"));
}

}  // namespace impresion
