// Program-wide values of the application core.
#include "core/Globales.h"

QString gUsuarioLogeado;
QString gClaveEstacion;
QString gCaja;
QString gParametroAdicional;
QString gMenu;
QString gCadenaODBC;
// Seconds, the same 360 that RestablecerGlobales puts back.
int16_t gTimeOut = 360;
double gFlatToolbars = 1;
QString gArchivoAyuda;
int32_t gIdControlAcceso = 0;

// Start-up fills this struct. EntregarAjustesConsultas then passes it to the registered receiver.
AjustesConsultas gAjustesConsultas;

namespace {
// A function-local static is built on first use, so registering works even before other globals
// are initialized.
std::function<void(const AjustesConsultas&)>& receptorConsultas() {
    static std::function<void(const AjustesConsultas&)> r;
    return r;
}
}  // namespace

// A new receiver replaces the previous one. An empty function makes EntregarAjustesConsultas do
// nothing.
void FijarReceptorAjustesConsultas(std::function<void(const AjustesConsultas&)> receptor) {
    receptorConsultas() = std::move(receptor);
}

void EntregarAjustesConsultas() {
    // With no receiver set, nothing happens. The receiver sees gAjustesConsultas as it stands at
    // the call, so start-up must fill it first.
    if (auto& r = receptorConsultas()) r(gAjustesConsultas);
}

QString gTablaConfiguracion;

bool gMostrarStockEnConsultas = false;
QString gTituloClientes;
QString gTituloProveedores;
QString gArchivoDocTareas;
bool gExigeClaveConsultaLikeArticulos = false;
bool gUsaConsultaLike = false;
QString gCantidadDecimales;
bool gUsaMultiplesMonedas = false;
bool gUsaFacturaProforma = false;
bool gUsaCentroCosto = false;
bool gUsaStockUdKg = false;
QString gUnidadNegocio;
QString gUnidadMedidaM3;
QString gUnidadMedidaBL;
QString gUnidadMedidaKG;
int16_t gPeriodo = 0;
bool gRazonSocialPorUneg = false;
bool gValidaCodigoBarra = false;
bool gConfiguracionCargada = false;
// White background and black text until the settings load changes them.
int32_t gColorFondo = kColorBlanco;
int32_t gColorLetra = kColorNegro;
bool gModuloOrdenDeTrabajo = false;
bool gVentasModificaCPrecio = false;
bool gComprasModificaCPrecio = false;
bool gMaderera = false;
QString gMadTiras;
QString gMadP2;
QString gMadML;
QString gMadM2;
QString gMadHojas;
QString gMadMLP2;
QString gMadM2P2;
QString gMadMLM2;
QString gCuentaCtroDist;
double gMaxDto = 0;
double gMaxDtoProforma = 0;
bool gPideClaveStockNeg = false;
bool gPideClaveMarkUpBase = false;
bool gPideClaveLimiteCredito = false;
bool gBloqueoActivo = false;
bool gUtilizarFechaDia = false;
bool gAsignacionAutomaticaLoteIng = false;
bool gAsignacionAutomaticaLoteIngOP = false;
int16_t gCondIvaEmpresa = 0;
QString gTopDefault;

// Puts each global back to its initializer above. When a global is added, both lists must change
// together, or a reset leaves stale values. The receiver registered with
// FijarReceptorAjustesConsultas is not cleared here.
void RestablecerGlobales() {
    gUsuarioLogeado.clear();
    gClaveEstacion.clear();
    gCaja.clear();
    gParametroAdicional.clear();
    gMenu.clear();
    gCadenaODBC.clear();
    gTimeOut = 360;
    gFlatToolbars = 1;
    gArchivoAyuda.clear();
    gIdControlAcceso = 0;
    // A value-initialized struct resets all three lookup settings at once.
    gAjustesConsultas = AjustesConsultas{};
    gTablaConfiguracion.clear();

    gMostrarStockEnConsultas = false;
    gTituloClientes.clear();
    gTituloProveedores.clear();
    gArchivoDocTareas.clear();
    gExigeClaveConsultaLikeArticulos = false;
    gUsaConsultaLike = false;
    gCantidadDecimales.clear();
    gUsaMultiplesMonedas = false;
    gUsaFacturaProforma = false;
    gUsaCentroCosto = false;
    gUsaStockUdKg = false;
    gUnidadNegocio.clear();
    gUnidadMedidaM3.clear();
    gUnidadMedidaBL.clear();
    gUnidadMedidaKG.clear();
    gPeriodo = 0;
    gRazonSocialPorUneg = false;
    gValidaCodigoBarra = false;
    // Marks the settings as not loaded, so code that checks this flag treats the copied settings
    // as absent.
    gConfiguracionCargada = false;
    gColorFondo = kColorBlanco;
    gColorLetra = kColorNegro;
    gModuloOrdenDeTrabajo = false;
    gVentasModificaCPrecio = false;
    gComprasModificaCPrecio = false;
    gMaderera = false;
    gMadTiras.clear();
    gMadP2.clear();
    gMadML.clear();
    gMadM2.clear();
    gMadHojas.clear();
    gMadMLP2.clear();
    gMadM2P2.clear();
    gMadMLM2.clear();
    gCuentaCtroDist.clear();
    gMaxDto = 0;
    gMaxDtoProforma = 0;
    gPideClaveStockNeg = false;
    gPideClaveMarkUpBase = false;
    gPideClaveLimiteCredito = false;
    gBloqueoActivo = false;
    gUtilizarFechaDia = false;
    gAsignacionAutomaticaLoteIng = false;
    gAsignacionAutomaticaLoteIngOP = false;
    gCondIvaEmpresa = 0;
    gTopDefault.clear();
}
