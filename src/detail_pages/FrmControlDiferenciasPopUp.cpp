/*
 * Backs the account window, which shows a page file it does not write: Mostrar stores the listing
 * values, prepares the folder and style sheet, and loads the page. Account links query MA_CUENTAS
 * for the code and reload the page when a row comes back; every other link goes to MarcoDetalle.
 * The mail hook is one function-local callback shared by every instance and set with
 * FijarEnviarPagina.
 */
#include "detail_pages/FrmControlDiferenciasPopUp.h"

#include "database/DB_Dll.h"

#include <QPointer>

namespace {
QPointer<FrmControlDiferenciasPopUp>& Compartida() {
    static QPointer<FrmControlDiferenciasPopUp> p;
    return p;
}
// Empty until FijarEnviarPagina is called, and EnviarMail does nothing while it stays empty.
FrmControlDiferenciasPopUp::EnviarPagina& Envio() {
    static FrmControlDiferenciasPopUp::EnviarPagina f;
    return f;
}
}  // namespace

FrmControlDiferenciasPopUp::FrmControlDiferenciasPopUp()
    : MarcoDetalle(detalle::Perfil::Cuenta, QStringLiteral("Detalle de cuenta"), 7770, 6405, 720, true, true) {}

FrmControlDiferenciasPopUp* FrmControlDiferenciasPopUp::Nueva() { return new FrmControlDiferenciasPopUp(); }

FrmControlDiferenciasPopUp* FrmControlDiferenciasPopUp::Instancia() {
    if (!Compartida()) Compartida() = new FrmControlDiferenciasPopUp();
    return Compartida();
}

bool FrmControlDiferenciasPopUp::Cargado() { return !Compartida().isNull(); }

void FrmControlDiferenciasPopUp::Liberar() {
    if (Compartida()) delete Compartida().data();
}

void FrmControlDiferenciasPopUp::OlvidarCompartida() {
    if (Compartida() == this) Compartida() = nullptr;
}

void FrmControlDiferenciasPopUp::FijarEnviarPagina(EnviarPagina f) { Envio() = std::move(f); }

void FrmControlDiferenciasPopUp::Mostrar(const QString& NombreArchivo_, const QVariant& Titulo_, const QString& Cuenta_,
                                         const QVariant& EsHoja_, const QString& FhInicio_, const QString& FhTope_,
                                         int16_t eTipoListado_, const QStringList& eUnidadesNegocio_,
                                         const QStringList& eCentrosCostos_, bool eNormal_,
                                         const QVariant& eCantidadNiveles_) {
    // The values are stored before the folder step, so they are kept even when Mostrar returns
    // early.
    NombreArchivo = NombreArchivo_;
    Titulo = Titulo_;
    Cuenta = Cuenta_;
    EsHoja = EsHoja_;
    FhInicio = FhInicio_;
    FhTope = FhTope_;
    eTipoListado = eTipoListado_;
    eUnidadesNegocio = eUnidadesNegocio_;
    eCentrosCostos = eCentrosCostos_;
    eNormal = eNormal_;
    eCantidadNiveles = eCantidadNiveles_;
    if (!PrepararCarpetaPagina(kPagina)) return;
    if (!EscribirHojaEstilo(html_)) return;
    // Nothing writes the page here; the browser is sent to whatever file sits at the page path.
    NavegarArchivo(RutaPagina());
}

QString FrmControlDiferenciasPopUp::SentenciaCuenta(const QString& codigo) {
    QString c = codigo;
    // Each quote is doubled so the code stays inside the string literal; e.g. 12'3 gives
    // codigo='12''3'.
    c.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("select  descripcion, titulo from MA_CUENTAS  with(nolock) where codigo='") + c +
           QStringLiteral("'");
}

void FrmControlDiferenciasPopUp::ManejarEnlace(const detalle::Vinculo& e) {
    if (e.tipo != detalle::Vinculo::CuentaContable) {
        MarcoDetalle::ManejarEnlace(e);
        return;
    }
    // An existing account reloads the page; the recordset stays until the next link.
    gBaseDatos->AbrirRecordset(SentenciaCuenta(e.cuenta), rs_, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly,
                               ado::adCmdUnspecified, true);
    // Navigates only when the recordset opened with at least one row and the page path is known;
    // an unknown code leaves the page as it is.
    if (rs_ && rs_->State() == ado::adStateOpen && !rs_->Bof() && !rs_->Eof() && !RutaPagina().isEmpty())
        NavegarArchivo(RutaPagina());
}

void FrmControlDiferenciasPopUp::EnviarMail() {
    // Passes an empty account and the current page path.
    if (Envio()) Envio()(QString(), RutaPagina());
}
