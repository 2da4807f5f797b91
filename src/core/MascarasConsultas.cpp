// The lookup mask file consultas.qvx: its records, the default ones, the writer and
// the reader.
#include "core/MascarasConsultas.h"

#include "core/Globales.h"
#include "platform/entorno.h"
#include "platform/error.h"
#include "platform/lib/Texto1252.h"
#include "platform/lib/vb.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A fixed-length field: the text's bytes, cut or filled with blanks.
QByteArray Campo(const QString& texto, int largo) {
    // Cutting the encoded bytes rather than the characters keeps the field at exactly `largo`
    // bytes, however long the text is.
    QByteArray b = texto1252::Codificar(texto).left(largo);
    // After left(largo) the size is at most `largo`, so the fill count is never negative; for
    // example, "CLIENTES" in a 100-byte field gets 92 blanks.
    b.append(QByteArray(largo - b.size(), ' '));
    return b;
}

[[noreturn]] void ErrorAcceso() {
    throw plataforma::ErrorVB(texto1252::ErrAccesoRuta, QStringLiteral("Error de acceso a la ruta o el archivo"));
}

}  // namespace

// The fields go in a fixed order of 100 + 100 + 500 + 500 + 2 = 1202 bytes, which equals kLargo.
// DesdeBytes takes them back in the same order, so the two must change together; FinRegistro is
// also cut or filled to 2 bytes.
QByteArray RegMascaraConsulta::Bytes() const {
    QByteArray b;
    b.reserve(kLargo);
    b += Campo(NombreConsulta, kLargoNombre);
    b += Campo(TablaConsulta, kLargoTabla);
    b += Campo(CamposConsulta, kLargoCampos);
    b += Campo(CondicionConsulta, kLargoCondicion);
    b += Campo(FinRegistro, 2);
    return b;
}

RegMascaraConsulta RegMascaraConsulta::DesdeBytes(const QByteArray& bytes) {
    // A short input, such as a cut-off last record, is filled out to kLargo, so every field below
    // is taken at its full length.
    QByteArray b = bytes.left(kLargo);
    b.append(QByteArray(kLargo - b.size(), '\0'));
    RegMascaraConsulta r;
    int p = 0;
    // tomar decodes the next `largo` bytes from `p` and moves `p` past them, so the calls must
    // follow the field order: the table starts at byte 100, the columns at 200, the condition at
    // 700 and the record end at 1200.
    auto tomar = [&](int largo) {
        QString t = texto1252::Decodificar(b.mid(p, largo));
        p += largo;
        return t;
    };
    r.NombreConsulta = tomar(kLargoNombre);
    r.TablaConsulta = tomar(kLargoTabla);
    r.CamposConsulta = tomar(kLargoCampos);
    r.CondicionConsulta = tomar(kLargoCondicion);
    r.FinRegistro = tomar(2);
    return r;
}

std::vector<RegMascaraConsulta> MascarasPredeterminadas() {
    struct Fila {
        const char* nombre;
        const char* tabla;
        const char* campos;
    };
    static constexpr Fila kFilas[] = {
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
    std::vector<RegMascaraConsulta> r;
    for (const Fila& f : kFilas) {
        RegMascaraConsulta m;
        m.NombreConsulta = vb::Trim(QString::fromLatin1(f.nombre));
        m.TablaConsulta = QString::fromLatin1(f.tabla);
        m.CamposConsulta = vb::Trim(QString::fromLatin1(f.campos));
        // The empty condition becomes 500 blanks when Bytes() writes it; FinRegistro keeps its
        // default line end.
        m.CondicionConsulta = QString();
        r.push_back(std::move(m));
    }
    return r;
}

void EscribirMascarasConsultas(const QString& ruta) {
    QFile archivo(ruta);
    // The empty path is refused before opening. ReadWrite creates a missing file and keeps an
    // existing one's bytes, so each call adds another eleven records after those already there.
    if (ruta.isEmpty() || !archivo.open(QIODevice::ReadWrite)) ErrorAcceso();
    for (const RegMascaraConsulta& m : MascarasPredeterminadas()) {
        const QByteArray registro = m.Bytes();
        // After the last whole record.
        const qint64 posicion = (archivo.size() / RegMascaraConsulta::kLargo) * RegMascaraConsulta::kLargo;
        // The write position is the file size rounded down to a whole record. For example, 2500
        // bytes (two records plus 96 stray bytes) gives 2404, so a partial tail is overwritten and
        // records stay at multiples of 1202.
        if (!archivo.seek(posicion) || archivo.write(registro) != registro.size()) {
            archivo.close();
            ErrorAcceso();
        }
    }
    // A failed flush is reported as the same access error as a failed open or write.
    if (!archivo.flush()) ErrorAcceso();
    archivo.close();
}

QString RutaMascarasAlternativa() {
    return plataforma::Entorno::CarpetaDatos() + QStringLiteral("consultas.qvx");
}

QString CrearMascarasConsultas() {
    // An empty setting makes the writer throw at once, so control goes straight to the per-user
    // copy.
    const QString ruta = gAjustesConsultas.gRutaMascaraConsultas;
    try {
        EscribirMascarasConsultas(ruta);
        return ruta;
    } catch (const plataforma::ErrorVB&) {
        // The program folder cannot take the file: the per-user copy serves instead.
    }
    const QString alternativa = RutaMascarasAlternativa();
    // If the setting already names the per-user copy, that place has just failed, so "" is
    // returned without a second attempt.
    if (QFileInfo(alternativa).absoluteFilePath() == QFileInfo(ruta).absoluteFilePath()) return QString();
    try {
        // An existing per-user copy is used as it is; only a missing one gets the default records.
        if (!QFileInfo::exists(alternativa)) EscribirMascarasConsultas(alternativa);
    } catch (const plataforma::ErrorVB&) {
        // Neither place can be written: lookups resolve names from the tables.
        return QString();
    }
    // The setting is repointed only once the per-user copy exists, and EntregarAjustesConsultas
    // then passes it on.
    gAjustesConsultas.gRutaMascaraConsultas = alternativa;
    EntregarAjustesConsultas();
    return alternativa;
}

bool BuscarMascaraConsulta(const QString& ruta, const std::function<bool(const RegMascaraConsulta&)>& coincide,
                           RegMascaraConsulta& registro) {
    // An empty path and a file that will not open both read as "no match" without raising an
    // error.
    if (ruta.isEmpty()) return false;
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly)) return false;
    while (!archivo.atEnd()) {
        // One record is read at a time; a short final read still becomes a record through
        // DesdeBytes's fill.
        const QByteArray bytes = archivo.read(RegMascaraConsulta::kLargo);
        if (bytes.isEmpty()) break;  // a read error ends the search
        RegMascaraConsulta r = RegMascaraConsulta::DesdeBytes(bytes);
        // The first match wins, so later records for the same table are never reached.
        if (coincide(r)) {
            registro = std::move(r);
            return true;
        }
    }
    return false;
}

QString LimpiarCampoMascara(const QString& texto) {
    QString t = texto;
    // Characters of code 0 and 255 are removed before trimming, so such filler does not remain at
    // the ends of the compared text.
    t.remove(QChar(0));
    t.remove(QChar(0xFF));
    return vb::Trim(t);
}
