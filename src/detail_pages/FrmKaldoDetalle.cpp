/*
 * Order detail window that exists only as one shared instance, kept in a guarded pointer that
 * clears itself on deletion or on unload through OlvidarCompartida. It is built with no toolbar,
 * no settings reload, and the browser at the top. Mostrar chooses its own work folder (TEMP, else
 * the library default), writes the listing style sheet there, and then generates and loads the
 * order page. The order's account travels in the page key.
 */
#include "detail_pages/FrmKaldoDetalle.h"

#include "detail_pages/PaginasDetalle.h"
#include "pages/EstiloListado.h"
#include "platform/entorno.h"
#include "platform/lib/LibSistema.h"
#include "platform/lib/vb.h"

#include <QPointer>

namespace {

QPointer<FrmKaldoDetalle>& Compartida() {
    static QPointer<FrmKaldoDetalle> p;
    return p;
}

}  // namespace

FrmKaldoDetalle* FrmKaldoDetalle::Instancia() {
    if (!Compartida()) Compartida() = new FrmKaldoDetalle();
    return Compartida();
}

bool FrmKaldoDetalle::Cargado() { return !Compartida().isNull(); }

void FrmKaldoDetalle::Liberar() {
    if (Compartida()) delete Compartida().data();
}

FrmKaldoDetalle::FrmKaldoDetalle()
    : MarcoDetalle(detalle::Perfil::Orden, QStringLiteral("Detalle del Comprobante"), 8895, 6750, 0, false,
                   false) {}

FrmKaldoDetalle::~FrmKaldoDetalle() = default;

void FrmKaldoDetalle::OlvidarCompartida() {
    if (Compartida() == this) Compartida() = nullptr;
}

// A TEMP made only of spaces counts as unset. CarpetaPrivada then settles which folder is used.
QString FrmKaldoDetalle::CarpetaTrabajo() {
    QString carpeta = plataforma::Entorno::Variable(QStringLiteral("TEMP"));
    if (vb::Trim(carpeta).isEmpty()) carpeta = gLibSistema().CarpetaPredeterminada();
    return detalle::CarpetaPrivada(carpeta);
}

void FrmKaldoDetalle::Mostrar(const QString& iTc, const QString& iSucursal, const QString& iNumero,
                              const QString& iLetra, bool EsVenta, const QString& Cuenta) {
    // Two exits write nothing: an error while setting the folder, or a folder that came back
    // empty. The base class's CarpetaTrabajo is named explicitly because this class's static of
    // the same name hides it, and an unqualified call would work the folder out from TEMP again.
    if (!Intentar(QStringLiteral("Mostrar"), [&] { FijarCarpeta(CarpetaTrabajo(), kPagina); }) ||
        MarcoDetalle::CarpetaTrabajo().isEmpty())
        return;
    FijarTitulo(QStringLiteral("Detalle del Comprobante "), iTc, iSucursal, iNumero, iLetra);
    // The style sheet comes from the listing pages' writer, not from clsCtrlDiff_HTM, so this
    // window keeps no HTML helper.
    if (!Intentar(QStringLiteral("Mostrar"), [&] { paginas::EscribirEstiloListado(MarcoDetalle::CarpetaTrabajo()); }))
        return;
    Generar(RutaPagina(), iTc, iSucursal, iNumero, iLetra, EsVenta, Cuenta);
    NavegarArchivo(RutaPagina());
}

void FrmKaldoDetalle::Generar(const QString& ruta, const QString& iTc, const QString& iSucursal,
                              const QString& iNumero, const QString& iLetra, bool EsVenta, const QString& Cuenta) {
    // Unlike the stock page, the key carries the order's account.
    const detalle::ClavePagina clave{iTc, iSucursal, iNumero, iLetra, EsVenta, Cuenta};
    detalle::GenerarPagina(ruta, paginas::CabeceraListado(QStringLiteral("BSC001CBTEdetalle"), false),
                           detalle::Contenido(detalle::TipoPagina::Orden, clave));
}
