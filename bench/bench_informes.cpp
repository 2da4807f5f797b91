// Printing an accounting entry of 1,000 lines: the whole print to a PDF file through
// the report class (rows read, pages composed, PDF written), the composition alone,
// and the 80 mm roll. The whole print should stay well under a second.
#include "demo/demo.h"
#include "platform/ado/ado.h"
#include "platform/informes/motor.h"
#include "platform/informes/salida.h"
#include "platform/lib/LibReporte.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLineas = 1000;
const char* kSeleccion =
    "{MV_ASIENTOS.PERIODO} = '2024' AND {MV_ASIENTOS.TC} = 'NCPE' AND {MV_ASIENTOS.SUCURSAL} = '0009' AND "
    "{MV_ASIENTOS.NUMERO} = '00000001' AND {MV_ASIENTOS.LETRA} = 'X' AND {MV_ASIENTOS.MES_OPERATIVO} = 3 AND "
    "{MV_ASIENTOS.NUMERO ASIENTO} = 900";

struct Base {
    QTemporaryDir dir;
    ado::ConnectionPtr cn;
    Base() {
        const QString archivo = dir.path() + "/bench.sqlite";
        demo::CrearBaseDemo(archivo);
        cn = ado::Connection::Crear();
        cn->Open("PROVIDER=SQLOLEDB;Server=(localdb);Database =" + archivo + ";UId=sa;Pwd=;");
        cn->Execute("BEGIN TRANSACTION");
        const char* cuentas[] = {"1110101", "1130101", "1140101", "2110101", "4110101", "2130101"};
        for (int i = 0; i < kLineas; ++i) {
            cn->Execute(QString("INSERT INTO MV_ASIENTOS (PERIODO, TC, SUCURSAL, NUMERO, LETRA, TIPO_REG, MES_OPERATIVO, "
                                "[NUMERO ASIENTO], SECUENCIA, FECHA, DETALLE, CUENTA, [DEBE-HABER], IMPORTE) VALUES "
                                "('2024', 'NCPE', '0009', '00000001', 'X', 'CO', 3, 900, %1, '2024-03-15', "
                                "'Asiento de volumen', '%2', '%3', %4)")
                            .arg(i + 1)
                            .arg(cuentas[i % 6])
                            .arg(i % 2 ? "H" : "D")
                            .arg(1000 + (i / 2) * 3.25, 0, 'f', 2));
        }
        cn->Execute("COMMIT TRANSACTION");
    }
};

Base& LaBase() {
    static Base b;
    return b;
}

void ImprimirAPdf(benchmark::State& state, const char* disenio) {
    Base& b = LaBase();
    LibReporte r;
    r.setConexion(b.cn);
    r.Destino = r.DestinoArchivo();
    r.Opcion("PrintFileName", b.dir.path() + "/asiento.pdf");
    r.Opcion("PrintFileType", 31);
    for (auto _ : state) {
        r.Imprimir(disenio, {""}, kSeleccion, "", "EMPRESA = 'Ferretería Industrial del Centro S.A.'",
                   "ENQUEMONEDA = '1'");
    }
    state.counters["filas"] = r.UltimaCantidadFilas();
    state.counters["paginas"] = double(r.UltimoDocumento().paginas.size());
}

void BM_AsientoDeMilLineasAPdf(benchmark::State& state) { ImprimirAPdf(state, "Asientos"); }
void BM_AsientoDeMilLineasAPdf80mm(benchmark::State& state) { ImprimirAPdf(state, "Asientos_80mm"); }

void BM_AsientoDeMilLineasSoloComposicion(benchmark::State& state) {
    Base& b = LaBase();
    informes::Trabajo t;
    t.disenio = "Asientos";
    t.seleccion = kSeleccion;
    t.formulas = {"EMPRESA = 'Ferretería Industrial del Centro S.A.'"};
    t.conexion = b.cn;
    for (auto _ : state) {
        informes::Resultado r = informes::Preparar(t);
        benchmark::DoNotOptimize(r.documento.paginas.size());
    }
}

BENCHMARK(BM_AsientoDeMilLineasAPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AsientoDeMilLineasAPdf80mm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AsientoDeMilLineasSoloComposicion)->Unit(benchmark::kMillisecond);

}  // namespace
