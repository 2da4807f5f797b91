// Date formats, the server's time and the account lookup.
#include "core/Fechas.h"

#include "core/Configuracion.h"
#include "core/Globales.h"
#include "database/DB_Dll.h"
#include "platform/entorno.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/vb.h"

// These masks use vb::Format's notation, not QDateTime's. FechaIngresada writes with Qt's
// "dd/MM/yyyy" instead.
QString FormatoFechaHora() { return QStringLiteral("dd/mm/yy hh:mm"); }
QString FormatoFecha() { return QStringLiteral("dd/mm/yy"); }
QString FormatoHora() { return QStringLiteral("hh:mm"); }

std::optional<QString> FechaIngresada(const QString& texto) {
    const QString t = vb::Trim(texto);
    // A blank text gives an empty string rather than nullopt, so callers can tell "no date typed"
    // from "not a date".
    if (t.isEmpty()) return QString();
    const QDate f = vb::TextoAFecha(t);
    // A date that parses but lies outside 1753 to 9999, such as one in 1700, is rejected like
    // unreadable text.
    if (!f.isValid() || f.year() < 1753 || f.year() > 9999) return std::nullopt;
    return f.toString(QStringLiteral("dd/MM/yyyy"));
}

QString MensajeFechaInvalida(const QString& texto) {
    // The trimmed text is quoted back so the operator sees exactly what was read. "\r\n" puts the
    // hint on a second line.
    return QStringLiteral("\"") + vb::Trim(texto) +
           QStringLiteral("\" no es una fecha válida.\r\nIngrese la fecha como día/mes/año, por ejemplo 01/03/2024.");
}

QDateTime FechaServidor() {
    const QDateTime ahora = plataforma::Entorno::Ahora();
    QDateTime resultado = ahora;  // when the database cannot be asked at all
    ado::RecordsetPtr rs;
    bool abierto = false;
    try {
        gBaseDatos->AbrirRecordset(QStringLiteral("select  getDate() as fecha"), rs, nullptr, ado::adOpenForwardOnly,
                                   ado::adLockReadOnly, ado::adCmdUnspecified, true);
        // An exception from the open is swallowed. `abierto` then stays false, and the result
        // stays the workstation time.
        abierto = rs && rs->State() == ado::adStateOpen;
    } catch (...) {
    }
    if (abierto) {
        try {
            if (!rs->Eof()) {
                const QDateTime f = rs->Fields(QStringLiteral("Fecha")).Value().toDateTime();
                // To the second, as the text form "dd/mm/yyyy hh:mm:ss" reads back.
                const QDateTime d = vb::TextoAFechaHora(vb::Format(f, QStringLiteral("dd/mm/yyyy hh:mm:ss")));
                // A value that does not read back as a valid date and time keeps the workstation
                // time.
                if (d.isValid()) resultado = d;
            } else if (gUtilizarFechaDia) {
                const QDateTime d = vb::TextoAFechaHora(vb::Trim(Cfg(QStringLiteral("FECHAOPERHASTA"))));
                // A blank or unreadable FECHAOPERHASTA falls back to the workstation time.
                resultado = d.isValid() ? d : ahora;
            } else {
                resultado = ahora;
            }
        } catch (...) {
        }
    }
    try {
        // The close runs whether or not the open succeeded, in its own try, so a failing close
        // never escapes.
        if (rs) gBaseDatos->CierraRecordset(rs);
    } catch (...) {
    }
    return resultado;
}

namespace {

// A typed code as an SQL text literal: apostrophes doubled.
QString Literal(const QString& texto) {
    // Example: O'Brien becomes 'O''Brien', so the typed code cannot end the literal early.
    QString t = texto;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString SentenciaCuenta(const QString& columna, const QString& codigo) {
    // The column is placed unquoted. It only ever receives one of the two fixed names from
    // BuscarCuenta.
    return QStringLiteral("SELECT * FROM MA_CUENTAS  with(nolock)  WHERE ") + columna + QStringLiteral(" =  ") +
           Literal(codigo);
}

}  // namespace

bool BuscarCuenta(QString& Codigo, ado::RecordsetPtr& Rs, bool SoloLectura, bool& PorCodigoOpcional) {
    // The caller's recordset is reused when one is given. Otherwise a new one is made and handed
    // back through `Rs`.
    ado::RecordsetPtr rs = Rs ? Rs : std::make_shared<ado::Recordset>();
    const int cursor = SoloLectura ? ado::adOpenForwardOnly : ado::adOpenDynamic;
    const int bloqueo = SoloLectura ? ado::adLockReadOnly : ado::adLockOptimistic;
    auto buscar = [&](const QString& columna) {
        gBaseDatos->AbrirRecordset(SentenciaCuenta(columna, Codigo), rs, nullptr, cursor, bloqueo,
                                   ado::adCmdUnspecified, true);
        // A match means the recordset is open and has at least one row. Errors from the open
        // propagate to the caller.
        return rs->State() == ado::adStateOpen && !rs->Eof();
    };
    const QString porCodigo = QStringLiteral("Codigo");
    const QString porOpcional = QStringLiteral("CodigoOpcional");
    bool encontrado = buscar(PorCodigoOpcional ? porOpcional : porCodigo);
    if (encontrado) {
        // After a first-search match, `Codigo` is replaced by the account's Codigo, even when the
        // search went by CodigoOpcional.
        Codigo = gLibFunciones().ValorCampoTexto(rs->Fields(porCodigo));
    } else if (PorCodigoOpcional) {
        // This fallback searches by Codigo with the same text. `Codigo` and the flag are left as
        // they were.
        encontrado = buscar(porCodigo);
    } else {
        encontrado = buscar(porOpcional);
        if (encontrado) {
            // Example: "A12" typed, matching the CodigoOpcional of account "1.1.01", leaves Codigo
            // "1.1.01" and the flag true.
            PorCodigoOpcional = true;
            Codigo = gLibFunciones().ValorCampoTexto(rs->Fields(porCodigo));
        }
    }
    // `Rs` is set even when nothing matched. It then holds the last search's recordset at its end.
    Rs = rs;
    return encontrado;
}
