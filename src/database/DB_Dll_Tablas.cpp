// DB_Dll: small lookups (is there a row, the value of one field of the first row).
//
// A searched text enters the statement between apostrophes with its own
// apostrophes doubled, so a typed value is always a value and never SQL.
#include "database/DB_Dll.h"

#include "database/DB_Dll_Texto.h"
#include "platform/dialogos.h"
#include "platform/lib/Contenido.h"

#include <QStringBuilder>

using plataforma::ErrorVB;

namespace {

bool EsNumerico(const QString& tipo) {
    return tipo == QLatin1String("3") || tipo == QLatin1String("5") || tipo == QLatin1String("4");
}

// The number as the statement's text needs it: the point as its decimal separator,
// whatever the workstation writes (as SQLValue does).
QString Numero(const QString& valor) {
    return dbtexto::NumeroTexto(dbtexto::Val(valor)).trimmed().replace(u',', u'.');
}

// Runs the steps; on an error asks the operator with the lookups' own box:
// Retry runs the step again, Ignore goes on, Abort leaves (false).
bool PasosConAviso(const std::vector<std::function<void()>>& pasos, const std::function<QString(const QString&)>& seguro) {
    return plataforma::EjecutarPasos(pasos, [&seguro](const ErrorVB& e) {
        return plataforma::MsgBox(seguro(e.Description), 18, QStringLiteral("Aviso al Operador"));
    });
}

// Whether the text is empty or only blanks (as trimmed() would leave it empty).
bool EnBlanco(const QString& texto) {
    for (const QChar c : texto)
        if (!c.isSpace()) return false;
    return true;
}

}  // namespace

bool DB_Dll::ExisteEnTabla(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                           ado::RecordsetPtr* Lrcs, const QVariant& Tipodato, const QString& Condicion,
                           bool SoloLectura) {
    return ExisteEnTablaComun(false, Tabla, ValorBuscado, Campo, Lrcs, Tipodato, Condicion, SoloLectura);
}

bool DB_Dll::ExisteEnTablaST(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                             ado::RecordsetPtr* Lrcs, const QVariant& Tipodato, const QString& Condicion,
                             bool SoloLectura) {
    return ExisteEnTablaComun(true, Tabla, ValorBuscado, Campo, Lrcs, Tipodato, Condicion, SoloLectura);
}

bool DB_Dll::ExisteEnTablaComun(bool st, const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                                ado::RecordsetPtr* Lrcs, const QVariant& Tipodato, const QString& Condicion,
                                bool SoloLectura) {
    const QString tipo = dbtexto::ComoTexto(Tipodato);
    const QString v = ValorBuscado.trimmed();
    QString sql;
    bool resultado = false;
    ado::ConnectionPtr conexion;
    ado::RecordsetPtr propio;

    std::vector<std::function<void()>> pasos;
    pasos.push_back([&] {
        const QString donde = dbtexto::Contiene(Condicion, QStringLiteral(" WHERE ")) ? QStringLiteral(" ")
                                                                                     : QStringLiteral(" WHERE ");
        if (st) {
            const QString cabeza = QStringLiteral("SELECT * FROM ") + Tabla + QStringLiteral(" with(nolock)   WHERE ");
            if (!Condicion.isEmpty())
                sql = QStringLiteral("SELECT * FROM ") + Tabla + QStringLiteral(" with(nolock)  ") + donde + Condicion;
            else if (tipo == QLatin1String("8"))
                sql = cabeza + Campo + QStringLiteral(" ='") + dbtexto::DuplicarApostrofes(ValorBuscado) +
                      QStringLiteral("'");
            else if (tipo == QLatin1String("7"))
                sql = cabeza + Campo + QStringLiteral(" = ") + v + QStringLiteral(" ");
            else if (EsNumerico(tipo))
                sql = cabeza + Campo + QStringLiteral(" = ") + Numero(ValorBuscado);
            else
                sql = cabeza + Campo + QStringLiteral(" = ") + ValorBuscado;
            conexion = gBaseDatos->gCnn;
        } else {
            const QString cabeza = QStringLiteral("SELECT TOP 1 * FROM ") + Tabla + QStringLiteral(" with(nolock)  WHERE ");
            if (!Condicion.isEmpty())
                sql = QStringLiteral("SELECT TOP 1 * FROM ") + Tabla + QStringLiteral(" with(nolock) ") + donde + Condicion;
            else if (tipo == QLatin1String("8"))
                sql = QStringLiteral("SELECT TOP 1  * FROM ") + Tabla + QStringLiteral(" with(nolock)  WHERE LTRIM(RTRIM(") +
                      Campo + QStringLiteral(")) ='") + dbtexto::DuplicarApostrofes(v) + QStringLiteral("'");
            else if (tipo == QLatin1String("7"))
                sql = cabeza + Campo + QStringLiteral(" = ") + v + QStringLiteral(" ");
            else if (EsNumerico(tipo))
                sql = cabeza + Campo + QStringLiteral(" = ") + Numero(ValorBuscado);
            else
                sql = cabeza + Campo + QStringLiteral(" = ") + ValorBuscado;
            sql = SS_TSinonimos(sql);
            conexion = gCnn;
        }
    });
    if (Lrcs) {
        pasos.push_back([&] {
            if (!*Lrcs) *Lrcs = std::make_shared<ado::Recordset>();
            ado::Recordset& rs = **Lrcs;
            const int cursor = rs.CursorType(), bloqueo = rs.LockType();
            if (rs.State() != ado::adStateClosed) rs.Close();
            if (SoloLectura)
                rs.Open(sql, conexion, ado::adOpenForwardOnly, ado::adLockReadOnly);
            else
                rs.Open(sql, conexion, cursor, bloqueo);
            resultado = !rs.Bof();
        });
    } else {
        pasos.push_back([&] {
            propio = std::make_shared<ado::Recordset>();
            propio->Open(st ? sql : ORACLE_Dicc(sql), conexion, ado::adOpenForwardOnly, ado::adLockReadOnly,
                         ado::adCmdUnspecified);
            resultado = !propio->Bof();
        });
        pasos.push_back([&] {
            if (propio && propio->State() != ado::adStateClosed) propio->Close();
            propio.reset();
        });
    }
    PasosConAviso(pasos, [this](const QString& t) { return TextoSeguro(t); });
    if (propio) {
        try {
            if (propio->State() != ado::adStateClosed) propio->Close();
        } catch (const ErrorVB&) {
        }
    }
    return resultado;
}

QString DB_Dll::DatosTabla(const QString& Tabla, const QString& ValorBuscado, const QString& CampoDevuelto,
                           const QString& Campo, const QVariant& Tipodato, const QString& Condicion, bool UsaTrim,
                           bool IgnoraError) {
    bool interrumpida = false;
    return DatosTabla(Tabla, ValorBuscado, CampoDevuelto, Campo, Tipodato, Condicion, UsaTrim, IgnoraError,
                      interrumpida);
}

QString DB_Dll::DatosTabla(const QString& Tabla, const QString& ValorBuscado, const QString& CampoDevuelto,
                           const QString& Campo, const QVariant& Tipodato, const QString& Condicion, bool UsaTrim,
                           bool IgnoraError, bool& Interrumpida) {
    Interrumpida = false;
    // The code compared as text; a whole number is its digits.
    const int* entero32 = vb::Contenido<int>(Tipodato);
    const qlonglong* entero64 = vb::Contenido<qlonglong>(Tipodato);
    const bool entero = entero32 || entero64;
    const qlonglong numero = entero32 ? *entero32 : entero64 ? *entero64 : 0;
    const QString tipo = entero ? QString() : dbtexto::ComoTexto(Tipodato);
    // Every code asked for is one digit.
    auto esCodigo = [&](int codigo) {
        return entero ? numero == codigo : tipo.size() == 1 && tipo[0] == QChar(u'0' + codigo);
    };
    const QString v = ValorBuscado.trimmed();
    // The condition, when there is one, joins the statement as it is built.
    static const QString nada, conjuncion = QStringLiteral(" AND ");
    const bool conCondicion = !EnBlanco(Condicion);
    const QString& y = conCondicion ? conjuncion : nada;
    const QString& condicion = conCondicion ? Condicion : nada;
    QString sql;
    if (esCodigo(8) && UsaTrim)
        sql = QStringLiteral("SELECT TOP 1 * FROM ") % Tabla % QStringLiteral(" with(nolock)  WHERE LTRIM(RTRIM(") % Campo %
              QStringLiteral(")) ='") % dbtexto::DuplicarApostrofes(v) % QStringLiteral("' ") % y % condicion;
    else if (esCodigo(8))
        sql = QStringLiteral("SELECT TOP 1 * FROM ") % Tabla % QStringLiteral(" with(nolock)  WHERE ") % Campo %
              QStringLiteral(" ='") % dbtexto::DuplicarApostrofes(ValorBuscado) % QStringLiteral("' ") % y % condicion;
    else if (esCodigo(7))
        sql = QStringLiteral("SELECT TOP 1 * FROM ") % Tabla % QStringLiteral(" with(nolock)  WHERE ") % Campo %
              QStringLiteral(" = #") % v % QStringLiteral("# ") % y % condicion;
    else if (esCodigo(3) || esCodigo(5) || esCodigo(4))
        sql = QStringLiteral("SELECT TOP 1 * FROM ") % Tabla % QStringLiteral(" with(nolock)  WHERE ") % Campo %
              QStringLiteral(" = ") % Numero(ValorBuscado) % y % condicion;
    else
        sql = QStringLiteral("SELECT TOP 1 * FROM ") % Tabla % QStringLiteral(" with(nolock)  WHERE ") % Campo %
              QStringLiteral(" = ") % ValorBuscado % y % condicion;

    // The field of the first row, read as a forward-only recordset opened on the
    // statement reads it (through AbrirRecordset's steps and their error handling),
    // without opening one.
    ado::PrimerDato dato;
    const struct {
        ado::PrimerDato& dato;
        const QString& campo;
    } lectura{dato, CampoDevuelto};
    const bool abierta = PasosDeApertura(sql, nullptr, true, [this, &lectura](const QString& sentencia) {
        if (!gCnn || gCnn->State() != ado::adStateOpen) throw ado::ErrorConexionInvalida();  // as Recordset::Open
        lectura.dato = gCnn->PrimerValor(sentencia, lectura.campo);
    });
    if (!abierta) Interrumpida = true;  // the open's box was answered "leave": there is no row to read
    if (!gOpenFlag) return QString();

    // No result or no row: the empty text; a field that is not there: the error the
    // recordset's Fields raises.
    QString resultado;
    auto leer = [&] {
        if (dato.estado == ado::PrimerDato::SinCampo) throw ado::ErrorCampoInexistente();
        if (dato.estado != ado::PrimerDato::ConValor) return;
        // a text is taken as it was read (the value is not used again)
        if (QString* texto = vb::ContenidoPropio<QString>(dato.valor)) resultado = std::move(*texto);
        else resultado = dbtexto::TextoDeValor(dato.valor);
    };
    if (IgnoraError) {
        try {
            leer();
        } catch (const ErrorVB&) {
            resultado.clear();
        }
    } else {
        const bool leida = plataforma::EjecutarPasosEnLinea(
            [this](const ErrorVB& e) {
                return plataforma::MsgBox(TextoSeguro(e.Description), 18, QStringLiteral("Aviso al Operador"));
            },
            leer);
        if (!leida) Interrumpida = true;
    }
    return resultado;
}
