/*
 * Reads and writes the fixed-width ticket-printer records. The kCampos table pairs each
 * RegComandera member with its byte width in storage order, and both DesdeBytes and ABytes walk
 * that table, so the table alone fixes the layout. BuscarComandera reads the file record by record
 * into the shared gComandera until one matches this workstation. EscribirComanderas replaces a
 * whole file with the given records.
 */
#include "printing/Comanderas.h"

#include "platform/entorno.h"
#include "platform/error.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/LibSistema.h"
#include "platform/lib/Texto1252.h"
#include "platform/lib/vb.h"

#include <QFile>
#include <iterator>

RegComandera gComandera;

namespace {

// The pointer to member lets a single loop read or write any field of the record.
struct Campo {
    QString RegComandera::*miembro;
    int ancho;
};

// The fields in the order they are stored; their widths add up to 910.
constexpr Campo kCampos[] = {
    {&RegComandera::Estacion, 254},          {&RegComandera::NombreImpresora, 150},
    {&RegComandera::Puerto, 5},              {&RegComandera::Reservado1, 2},
    {&RegComandera::ImprimeLinea1, 1},       {&RegComandera::TextoLinea1, 150},
    {&RegComandera::ImprimeLinea2, 1},       {&RegComandera::TextoLinea2, 150},
    {&RegComandera::ImprimeComprobante, 1},  {&RegComandera::ImprimeCliente, 1},
    {&RegComandera::ImprimePie, 1},          {&RegComandera::TextoPie, 150},
    {&RegComandera::Reservado2, 1},          {&RegComandera::Reservado3, 20},
    {&RegComandera::Reservado4, 20},         {&RegComandera::PrecioEnLineaAparte, 1},
    {&RegComandera::Reservado5, 2},
};

constexpr int SumaAnchos() {
    int s = 0;
    for (const Campo& c : kCampos) s += c.ancho;
    return s;
}
// The build fails if the widths stop adding up to Largo or a field is added or removed.
static_assert(SumaAnchos() == RegComandera::Largo);
static_assert(std::size(kCampos) == 17);

bool Iguales(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

RegComandera RegComandera::DesdeBytes(const QByteArray& bytes) {
    // Input longer than 910 bytes is cut, and shorter input is padded with blanks. For example,
    // 900 bytes leave the last 7 bytes of Reservado4, PrecioEnLineaAparte and Reservado5 as
    // blanks.
    QByteArray b = bytes.left(Largo);
    if (b.size() < Largo) b.append(QByteArray(Largo - b.size(), ' '));
    RegComandera r;
    int pos = 0;
    for (const Campo& c : kCampos) {
        // Each field is decoded from its own slice with its filler blanks kept.
        r.*(c.miembro) = texto1252::Decodificar(b.mid(pos, c.ancho));
        pos += c.ancho;
    }
    return r;
}

QByteArray RegComandera::ABytes() const {
    QByteArray b;
    b.reserve(Largo);
    for (const Campo& c : kCampos) {
        // Encoding comes before the cut, so a width counts Windows-1252 bytes. For example, a
        // 160-byte printer name keeps its first 150 bytes.
        QByteArray v = texto1252::Codificar(this->*(c.miembro)).left(c.ancho);
        v.append(QByteArray(c.ancho - v.size(), ' '));
        b.append(v);
    }
    return b;
}

QString ArchivoComanderas() {
    return gLibFunciones().NormalizarCarpeta(plataforma::Entorno::CarpetaPrograma()) +
           QStringLiteral("Comanderas.cfg");
}

bool MarcaComandera(const QString& campo) { return Iguales(campo, QStringLiteral("S")); }

void BuscarComandera(bool& Encontrada, const QString& NombreComandera) {
    const LibFunciones& lib = gLibFunciones();
    // The key is built the way the Estacion field stores it, computer name, "|", user, and the
    // whole text is trimmed.
    const QString estacion = vb::Trim(gLibSistema().NombreEquipo() + QStringLiteral("|") +
                                      gLibSistema().UsuarioEstacion());
    QFile archivo(ArchivoComanderas());
    // A missing file is created empty; one that cannot be opened holds no record.
    if (!archivo.open(QIODevice::ReadWrite) && !archivo.open(QIODevice::ReadOnly)) return;
    // Integer division drops a trailing partial record. For example, 1900 bytes hold 2 records.
    const qint64 registros = archivo.size() / RegComandera::Largo;
    for (qint64 r = 0; r < registros; ++r) {
        if (!archivo.seek(r * RegComandera::Largo)) continue;
        const QByteArray bytes = archivo.read(RegComandera::Largo);
        if (bytes.size() != RegComandera::Largo) continue;
        // gComandera is overwritten for every full record read, including records of other
        // workstations.
        gComandera = RegComandera::DesdeBytes(bytes);
        if (!Iguales(lib.LimpiarCampoFijo(gComandera.Estacion), estacion)) continue;
        const QString nombre = lib.LimpiarCampoFijo(gComandera.NombreImpresora);
        if (nombre.isEmpty()) continue;
        // An empty NombreComandera takes the first named record of this workstation.
        if (NombreComandera.isEmpty() || Iguales(nombre, NombreComandera)) {
            Encontrada = true;
            break;
        }
    }
    archivo.close();
}

void EscribirComanderas(const QString& ruta, const std::vector<RegComandera>& registros) {
    QFile archivo(ruta);
    // Truncate makes sure that writing fewer records than before leaves no old records at the end
    // of the file.
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw plataforma::ErrorVB(texto1252::ErrAccesoRuta, QStringLiteral("Error de acceso a la ruta o el archivo"));
    for (const RegComandera& r : registros) {
        const QByteArray b = r.ABytes();
        if (archivo.write(b) != b.size())
            throw plataforma::ErrorVB(texto1252::ErrAccesoRuta,
                                      QStringLiteral("Error de acceso a la ruta o el archivo"));
    }
    archivo.close();
}
