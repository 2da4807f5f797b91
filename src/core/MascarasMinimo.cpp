// The default records of the lookup mask file.
#include "core/MascarasMinimo.h"

#include "core/Globales.h"
#include "platform/error.h"
#include "platform/lib/Texto1252.h"
#include "platform/lib/vb.h"

#include <QFile>

namespace {

// This equals RegMascaraConsulta::kLargo: 100 + 100 + 500 + 500 bytes of fields plus the 2-byte
// line end.
constexpr qint64 kLargoRegistro = 1202;

struct Mascara {
    const char* nombre;
    const char* tabla;
    const char* campos;
};

// These are the same eleven rows as MascarasPredeterminadas, written in this order.
constexpr Mascara kMascaras[] = {
    {"ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|"},
    {"CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|"},
    {"PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|"},
    {"CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|"},
    {"VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|"},
    {"TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|"},
    {"MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|"},
    {"CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO|"},
    {"TAREAS", "V_TA_Tareas", "|Descripcion|IdTarea|"},
    {"UnidadNegocio", "V_TA_UnidadNegocio", "|Descripcion|Codigo|"},
    {"DEPOSITO", "V_TA_DEPOSITO", "|Descripcion|IdDeposito|"},
};

// A fixed-length field: the text's bytes, cut or filled with blanks.
QByteArray Campo(const QString& texto, int largo) {
    QByteArray b = texto1252::Codificar(texto).left(largo);
    // The byte count after cutting is at most `largo`, so the blank fill is never negative.
    b.append(QByteArray(largo - b.size(), ' '));
    return b;
}

}  // namespace

// Only the lookup settings' path is written, with no fallback. A failed open or write raises
// ErrorVB, and an existing file keeps its bytes, so the records are added after them.
void CrearMascarasConsultas() {
    const QString ruta = gAjustesConsultas.gRutaMascaraConsultas;
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadWrite))
        throw plataforma::ErrorVB(texto1252::ErrAccesoRuta, QStringLiteral("Error de acceso a la ruta o el archivo"));
    for (const Mascara& m : kMascaras) {
        QByteArray registro;
        // Fields go name, table, columns, empty condition, then "\r\n", giving 1202 bytes per
        // record.
        registro += Campo(vb::Trim(QString::fromLatin1(m.nombre)), 100);
        registro += Campo(QString::fromLatin1(m.tabla), 100);
        registro += Campo(vb::Trim(QString::fromLatin1(m.campos)), 500);
        registro += Campo(QString(), 500);
        registro += "\r\n";
        // After the last whole record.
        const qint64 posicion = (archivo.size() / kLargoRegistro) * kLargoRegistro;
        // The position is rounded down to a whole record, so a partial tail left in the file is
        // overwritten.
        if (!archivo.seek(posicion) || archivo.write(registro) != registro.size()) {
            archivo.close();
            throw plataforma::ErrorVB(texto1252::ErrAccesoRuta,
                                      QStringLiteral("Error de acceso a la ruta o el archivo"));
        }
    }
    archivo.close();
}
