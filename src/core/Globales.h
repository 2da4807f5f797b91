#pragma once
// Program-wide values of the application core: what start-up reads from the
// parameter line and the connection, and the settings it copies from the
// configuration table so that the rest of the program reads plain values.
//
// They live for the whole run. Start-up (Inicio.h) and the settings load
// (Configuracion.h) set them; everything else only reads them.
#include <QString>
#include <cstdint>
#include <functional>

// ---- Start-up and parameter line ---------------------------------------------
extern QString gUsuarioLogeado;      // the application user; the connection's login once connected
extern QString gClaveEstacion;       // station key: COMPUTER|STATIONUSER, at most 50 characters
extern QString gCaja;                // cash desk: "1" when the parameter line names none
extern QString gParametroAdicional;  // the free value handed over by the calling program
extern QString gMenu;                // the menu value of the parameter line
extern QString gCadenaODBC;          // "DSN=...; UID=...; PWD=..." for the report class (holds a password)
extern int16_t gTimeOut;             // command time-out of the main connection, seconds (360)
extern double gFlatToolbars;         // toolbar style from the settings file (1)
extern QString gArchivoAyuda;        // the application's help file
extern int32_t gIdControlAcceso;     // ID of the access-log row of the latest start-up run (0: none)

// The lookup controller's start-up settings. The controller lives in the lookup
// subsystem; start-up stores the values here and hands them to the receiver that
// subsystem registers (if any).
struct AjustesConsultas {
    QString gConnString;
    bool gUsarMascarasConsultas = false;
    QString gRutaMascaraConsultas;
};
extern AjustesConsultas gAjustesConsultas;
void FijarReceptorAjustesConsultas(std::function<void(const AjustesConsultas&)> receptor);
void EntregarAjustesConsultas();

// ---- Settings table ----------------------------------------------------------
extern QString gTablaConfiguracion;  // table read by Cfg and its twins

// Settings copied at start (in the order they are loaded). Colours are numbers in
// blue-green-red order (&HBBGGRR).
extern bool gMostrarStockEnConsultas;
extern QString gTituloClientes;
extern QString gTituloProveedores;
extern QString gArchivoDocTareas;
extern bool gExigeClaveConsultaLikeArticulos;
extern bool gUsaConsultaLike;
extern QString gCantidadDecimales;   // stored text: one blank when the key is missing
// gConfidencialidad (SS_CONFIDENCIALIDAD) is declared by the database layer (DB_Dll.h).
extern bool gUsaMultiplesMonedas;
extern bool gUsaFacturaProforma;
extern bool gUsaCentroCosto;
extern bool gUsaStockUdKg;
extern QString gUnidadNegocio;       // "   1" by default
extern QString gUnidadMedidaM3;
extern QString gUnidadMedidaBL;
extern QString gUnidadMedidaKG;
extern int16_t gPeriodo;
extern bool gRazonSocialPorUneg;
extern bool gValidaCodigoBarra;
extern bool gConfiguracionCargada;
extern int32_t gColorFondo;          // white until the settings load (then cyan for 0)
extern int32_t gColorLetra;          // black
extern bool gModuloOrdenDeTrabajo;
extern bool gVentasModificaCPrecio;
extern bool gComprasModificaCPrecio;
extern bool gMaderera;
extern QString gMadTiras;
extern QString gMadP2;
extern QString gMadML;
extern QString gMadM2;
extern QString gMadHojas;
extern QString gMadMLP2;
extern QString gMadM2P2;
extern QString gMadMLM2;
extern QString gCuentaCtroDist;
extern double gMaxDto;               // currency amount (four decimals)
extern double gMaxDtoProforma;
extern bool gPideClaveStockNeg;
extern bool gPideClaveMarkUpBase;
extern bool gPideClaveLimiteCredito;
extern bool gBloqueoActivo;
extern bool gUtilizarFechaDia;
extern bool gAsignacionAutomaticaLoteIng;
extern bool gAsignacionAutomaticaLoteIngOP;
extern int16_t gCondIvaEmpresa;
extern QString gTopDefault;          // row limit of the lists: a whole number, "1000" by default

constexpr int32_t kColorBlanco = 0xFFFFFF;
constexpr int32_t kColorNegro = 0;
constexpr int32_t kColorCian = 0xFFFF00;  // red 0, green 255, blue 255

// Back to the values before any start-up (tests; a fresh program state).
void RestablecerGlobales();
