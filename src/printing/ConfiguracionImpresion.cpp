/*
 * Reads the voucher-print settings and the company data for a voucher header.
 * ObtieneImpresoraComprobante runs its work as a list of steps through plataforma::EjecutarPasos,
 * with a handler that clears any busy cursor and passes the error to ManejoErrores. The steps
 * share the recordset `rs` and the flag `hay`, so their order matters: the station's row is tried
 * first, the shared row second, and only then are the fields read. ObtenerDatosEmpresa looks up
 * the business unit and falls back to the settings.
 */
#include "printing/ConfiguracionImpresion.h"

#include "core/Configuracion.h"
#include "core/Errores.h"
#include "database/DB_Dll.h"
#include "platform/error.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/vb.h"
#include "printing/ContextoImpresion.h"
#include "printing/GeneraAuxiliarComprobantes.h"

#include <QGuiApplication>
#include <functional>

namespace {

using plataforma::ErrorVB;

// A row counts only when the recordset exists, is open and is neither before its first row nor
// past its last.
bool TieneFila(const ado::RecordsetPtr& rs) {
    return rs && rs->State() == ado::adStateOpen && !rs->Bof() && !rs->Eof();
}

QString Campo(const ado::RecordsetPtr& rs, const QString& nombre) {
    return gLibFunciones().ValorCampoTexto(gLibFunciones().ValorCampo(rs, nombre));
}

// A count of the settings: the number its text begins with ("." the decimal point,
// 0 when none), to the nearest whole number, halves to the even one.
int16_t Cantidad(const ado::RecordsetPtr& rs, const QString& nombre) {
    // The value's own text form: a stored fraction is written with ".".
    return static_cast<int16_t>(vb::CInt(vb::Val(gLibFunciones().ValorCampo(rs, nombre).toString())));
}

}  // namespace

void ObtieneImpresoraComprobante(const QString& TC, const QString& Letra, QString& Impresora, int16_t& CantCopias,
                                 int16_t& CantLineas, QString& DestinoDefault, QString& Usuario) {
    using impresion::Texto;
    ado::RecordsetPtr rs;
    // The override-cursor stack is popped until it is empty, so no busy cursor stays over the
    // error box. The handler returns ManejoErrores's answer, cast to int, for EjecutarPasos to act
    // on.
    const auto manejar = [](const ErrorVB& e) {
        if (qGuiApp)
            while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
        return static_cast<int>(ManejoErrores(e, QVariant(), QStringLiteral("ObtieneImpresoraComprobante")));
    };
    const QString base = QStringLiteral("SELECT * FROM TA_CONFIG_IMP_CPTE  with(nolock)  WHERE TC = ") + Texto(TC) +
                         QStringLiteral(" AND LETRA = ") + Texto(Letra);
    bool hay = false;
    plataforma::EjecutarPasos(
        {
            [&] {
                // A blank station is filled before either query runs, and the caller's `Usuario`
                // keeps that value.
                if (vb::Trim(Usuario).isEmpty()) Usuario = ClaveEstacionCruda();
            },
            [&] {
                gBaseDatos->AbrirRecordset(base + QStringLiteral(" AND USUARIO = ") + Texto(Usuario), rs, nullptr,
                                           ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
                hay = TieneFila(rs);
            },
            [&] {
                if (hay) return;
                // The shared row is queried only when the station has no row, and the query reuses
                // the same `rs`.
                gBaseDatos->AbrirRecordset(base + QStringLiteral(" AND USUARIO IS NULL"), rs, nullptr,
                                           ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
                hay = TieneFila(rs);
            },
            [&] {
                // Only with no row at all are Impresora and CantCopias reset. CantLineas and
                // DestinoDefault keep their passed values.
                if (hay) return;
                Impresora.clear();
                CantCopias = 0;
            },
            [&] {
                // Each field is its own step, so going on after an error in one field still reads
                // the fields after it.
                if (hay) Impresora = vb::Trim(Campo(rs, QStringLiteral("impresora")));
            },
            [&] {
                if (hay) CantCopias = Cantidad(rs, QStringLiteral("CantCopias"));
            },
            [&] {
                if (hay) CantLineas = Cantidad(rs, QStringLiteral("CantLineas"));
            },
            [&] {
                if (hay) DestinoDefault = vb::Trim(Campo(rs, QStringLiteral("DestinoDefault")));
            },
        },
        manejar);
    // An error while closing is dropped, so it never reaches the caller.
    try {
        if (rs) gBaseDatos->CierraRecordset(rs);
    } catch (const ErrorVB&) {
    }
}

void ObtenerDatosEmpresa(const QString& UNegocio, QString& NombreEmpresa, QString& Cuit) {
    ado::RecordsetPtr rs;
    // The unit's recordset is closed however the routine ends.
    struct Cierre {
        ado::RecordsetPtr& rs;
        ~Cierre() {
            try {
                if (rs) gBaseDatos->CierraRecordset(rs);
            } catch (...) {
            }
        }
    } cierre{rs};
    if (!UNegocio.isEmpty()) {
        // The unit code is completed to width 4 by CompletarAncho before the lookup.
        const QString codigo = gLibFunciones().CompletarAncho(UNegocio, 4);
        if (gBaseDatos->ExisteEnTabla(QStringLiteral("v_ta_unidadNegocio"), codigo, QStringLiteral("codigo"), &rs, 8,
                                      QString(), true)) {
            NombreEmpresa = Campo(rs, QStringLiteral("razon_social"));
            Cuit = Campo(rs, QStringLiteral("Cuit"));
            // A unit without a Cuit has its name dropped, so name and Cuit both come from the
            // settings instead of a mix.
            if (Cuit.isEmpty()) NombreEmpresa.clear();
        }
    }
    // The setting also fills a name the unit row left empty.
    if (NombreEmpresa.isEmpty()) NombreEmpresa = Cfg(QStringLiteral("NOMBRE"));
    if (Cuit.isEmpty()) Cuit = Cfg(QStringLiteral("cuit"));
}
