#include "printing/ModImprimeEnComandera.h"

#include "core/Configuracion.h"
#include "core/Errores.h"
#include "core/FormatosNumero.h"
#include "database/DB_Dll.h"
#include "database/DB_Dll_Texto.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/error.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/Texto1252.h"
#include "platform/lib/vb.h"
#include "printing/Comanderas.h"
#include "printing/FrmMvVentas.h"

#include <functional>

namespace {

constexpr int kAnchoTicket = 34;
constexpr int kAnchoDescripcion = kAnchoTicket - 7;  // kitchen and bar pieces
constexpr int kAnchoRenglonImporte = 33;

// Print modes and justifications of the mode sequence.
constexpr char kNormal = 0x00, kDobleAncho = 0x20;
constexpr char kIzquierda = 0x00, kCentro = 0x01, kDerecha = 0x02;

// Ticket texts measured in characters (code points): a character outside the basic
// plane is one character to the printer and one column on paper, never two, and is
// never cut in halves.
qsizetype Largo(const QString& t) { return t.toUcs4().size(); }

QString Parte(const QString& t, qsizetype desde, qsizetype n) {
    const QList<uint> u = t.toUcs4();
    if (desde >= u.size() || n <= 0) return QString();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(u.constData()) + desde, std::min(n, u.size() - desde));
}

// Exactly `ancho` characters: cut, or filled with blanks.
QString AjustarAncho(const QString& t, qsizetype ancho) {
    const QString r = Parte(t, 0, ancho);
    return r + QString(std::max<qsizetype>(0, ancho - Largo(r)), QLatin1Char(' '));
}

ado::Recordset& Filas(const ado::RecordsetPtr& rs) {
    if (!rs) throw plataforma::ErrorVB(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
    return *rs;
}

// A field of the current row through ValorCampo, as text; a recordset without a
// current row raises the access layer's error.
QString Texto(const ado::RecordsetPtr& rs, const QString& campo) {
    return gLibFunciones().ValorCampoTexto(Filas(rs).Value(campo));
}

// A field read as CCur reads it; past money's ends, where CCur overflows, the real
// itself, so that such an amount prints instead of stopping the ticket.
double Importe(const ado::RecordsetPtr& rs, const QString& campo) {
    const ado::Variant valor = gLibFunciones().ValorCampo(Filas(rs).Value(campo));
    try {
        return gLibFunciones().TextoAMoneda(valor);
    } catch (const plataforma::ErrorVB& e) {
        if (e.Number != vb::ErrDesbordamiento) throw;
    }
    return vb::CDbl(valor);
}

// An amount in a ticket mask ("###0.00"): as Format writes it, or, past money's ends,
// with all its digits and two decimals.
QString TextoImporteTicket(const ImporteExacto& importe, const QString& mascara) {
    if (const std::optional<Moneda> m = importe.AMoneda()) return vb::Format(m->ADouble(), mascara);
    return importe.Texto(2, false);
}

// A price times a quantity to two decimals.
ImporteExacto ImporteItem(double precio, double cantidad) {
    const double producto = precio * cantidad;
    try {
        return Moneda::DesdeDouble(producto).Redondear(2);
    } catch (const plataforma::ErrorVB& e) {
        if (e.Number != vb::ErrDesbordamiento) throw;
    }
    return ImporteDeReal(producto).Redondear(2);
}

Moneda ImporteMoneda(const ado::RecordsetPtr& rs, const QString& campo) {
    return Moneda::DesdeDouble(Importe(rs, campo));
}

// The ticket's outputs, each one a step: an error goes to the central error box, whose
// answer retries the step (4), goes on with the next one (5) or leaves the ticket; once
// left, every further step is skipped.
class Ticket {
public:
    explicit Ticket(PuertoComandera& puerto) : puerto_(puerto) {}

    bool Paso(const std::function<void()>& paso) {
        if (dejado_) return false;
        dejado_ = !plataforma::EjecutarPasos({paso}, [](const plataforma::ErrorVB& e) {
            return static_cast<int>(ManejoErrores(e, QVariant(), QStringLiteral("ImprimeEnComandera")));
        });
        return !dejado_;
    }
    bool Dejado() const { return dejado_; }

    // The bytes of one step. A retried step finishes the output that failed (what of it
    // the port still holds, or had not taken) instead of handing it over again: a
    // line printed once.
    void Enviar(const QByteArray& bytes) {
        bool fallo = false;
        Paso([&] {
            if (fallo) {
                puerto_.Reanudar(bytes);
                return;
            }
            fallo = true;
            puerto_.Output(bytes);
        });
    }
    // Print mode `modo`, carriage return, justification `justificacion`.
    void Modo(char modo, char justificacion) {
        Enviar(QByteArray("\x1B\x21", 2) + modo);
        Enviar(QByteArray("\r"));
        Enviar(QByteArray("\x1B\x61", 2) + justificacion);
    }
    // A printed line: the text (read when the step runs) and a line feed.
    void Linea(const std::function<QString()>& texto) {
        bool fallo = false;
        QByteArray bytes;
        Paso([&] {
            if (fallo) {
                puerto_.Reanudar(bytes);
                return;
            }
            bytes = texto1252::Codificar(texto()) + '\n';
            fallo = true;
            puerto_.Output(bytes);
        });
    }
    void Linea(const QString& texto) {
        Linea([&] { return texto; });
    }
    void Cortar() { Enviar(QByteArray("\x1D\x56\x00", 3)); }

private:
    PuertoComandera& puerto_;
    bool dejado_ = false;
};

// One item of the order as the ticket prints it.
struct Item {
    QString descripcion;
    double precio = 0;
    double cantidad = 0;
    ImporteExacto importe;
    bool omitir = false;
};

Item LeerItem(const ado::RecordsetPtr& rs, bool Cocina, bool Barra) {
    Item it;
    it.descripcion = Texto(rs, QStringLiteral("Descripcion"));
    it.precio = Importe(rs, QStringLiteral("Importe"));
    it.cantidad = Importe(rs, QStringLiteral("Cantidad"));
    const QString talle = Texto(rs, QStringLiteral("talledefault"));
    // What is left to prepare (kitchen) or to deliver (bar); nothing left, or an item
    // of the other section, is not printed. A negative remainder is printed.
    auto resto = [&](const QString& hecho, QChar seccion) {
        const Moneda r = ImporteMoneda(rs, QStringLiteral("Cantidad")) - ImporteMoneda(rs, hecho);
        it.cantidad = r.ADouble();
        if (r.EsCero() || !talle.contains(seccion, Qt::CaseInsensitive)) it.omitir = true;
    };
    if (Cocina) resto(QStringLiteral("Cantidadpreparada"), QLatin1Char('C'));
    if (Barra && !it.omitir) resto(QStringLiteral("CANTIDADAFACTURAR"), QLatin1Char('B'));
    // A weighed article keeps the item's own quantity: the order already holds what was
    // weighed, and no other source of it exists here.
    it.importe = ImporteItem(it.precio, it.cantidad);
    return it;
}

QString Corchete(const Item& it) {
    return QStringLiteral("[") + vb::Format(it.cantidad, QStringLiteral("###0.00")) + QStringLiteral(" X $ ") +
           TextoImporteTicket(ImporteDeReal(it.precio), QStringLiteral("#####0.00")) + QStringLiteral("]");
}

void ImprimirItem(Ticket& t, const Item& it, bool cocinaOBarra, bool precioAparte) {
    if (precioAparte) t.Modo(kNormal, kIzquierda);
    const QString& d = it.descripcion;
    if (cocinaOBarra) {
        t.Linea(vb::Format(it.cantidad, QStringLiteral("###0.00  ")) + Parte(d, 0, kAnchoDescripcion));
        if (Largo(d) > kAnchoDescripcion) t.Linea(QStringLiteral("      ") + Parte(d, kAnchoDescripcion, kAnchoDescripcion));
        if (Largo(d) > 2 * kAnchoDescripcion)
            t.Linea(QStringLiteral("      ") + Parte(d, 2 * kAnchoDescripcion, kAnchoDescripcion));
    } else if (precioAparte) {
        t.Linea(Corchete(it));
        t.Linea(ArmaRenglonImporte(d, it.importe, kAnchoRenglonImporte));
    } else {
        t.Linea(ArmaRenglonImporte(Corchete(it) + QStringLiteral(" ") + d, it.importe, kAnchoRenglonImporte));
    }
}

int NumeroPuerto(const QString& puerto) {
    const QString n = gLibFunciones().ReemplazarTexto(gLibFunciones().LimpiarCampoFijo(puerto), QStringLiteral("COM"),
                                                      QString());
    return vb::CInt(QVariant(n));
}

// An amount right-aligned in `ancho` columns; one wider keeps all its digits (the line
// grows) instead of printing a cut figure.
QString AlinearImporte(const QString& importe, int ancho) {
    return importe.size() > ancho ? importe : gLibFunciones().AlinearDerecha(importe, ancho);
}

QString Campo(const QString& campoFijo) { return vb::Trim(gLibFunciones().LimpiarCampoFijo(campoFijo)); }

}  // namespace

QString ArmaRenglonImporte(const QString& Texto, const ImporteExacto& Importe, double Ancho) {
    const int texto = static_cast<int>(Ancho) - 9;
    return AjustarAncho(Texto, texto) + QStringLiteral("$ ") +
           AlinearImporte(TextoImporteTicket(Importe, QStringLiteral("###0.00")), 7);
}

void ImprimeEnComandera(const QString& TC, const QString& IdComprobante, const QString& Destino, const bool& Cocina,
                        const bool& Barra) {
    const LibFunciones& lib = gLibFunciones();
    const bool cocinaOBarra = Cocina || Barra;
    const QString nombre = vb::Trim(lib.ReemplazarTexto(Destino, QStringLiteral("Comandera :"), QString()));

    bool encontrada = false;
    BuscarComandera(encontrada, nombre);
    if (!encontrada) {
        plataforma::MsgBox(
            QStringLiteral("No se ha configurado una comandera en este equipo, verifiquelo y vuelva a intentarlo!!!"),
            plataforma::vbCritical, QStringLiteral("Aviso al operador!!! - 7"));
        return;
    }
    const RegComandera reg = gComandera;
    PuertoComandera& puerto = PuertoTickets();
    Ticket t(puerto);

    t.Paso([&] { puerto.FijarCommPort(NumeroPuerto(reg.Puerto)); });
    if (t.Dejado()) return;
    try {
        puerto.Abrir();
    } catch (const plataforma::ErrorVB&) {
        plataforma::MsgBox(QStringLiteral("Error de Comunicacion con el Puerto seleccionado (") + Campo(reg.Puerto) +
                               QStringLiteral(") verifiquelo y vuelva a intentarlo. EL COMPROBANTE NO SE HA IMPRESO"),
                           plataforma::vbCritical, QStringLiteral("Aviso al operador!!"));
        return;
    }

    const QString tc = dbtexto::DuplicarApostrofes(TC), id = dbtexto::DuplicarApostrofes(IdComprobante);
    ado::RecordsetPtr cab, items;
    t.Paso([&] {
        gBaseDatos->AbrirRecordset(QStringLiteral("SELECT * FROM V_MV_CPTE WITH(NOLOCK) WHERE TC = '") + tc +
                                       QStringLiteral("' AND IDCOMPROBANTE = '") + id + QStringLiteral("'"),
                                   cab, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
    });
    t.Paso([&] {
        gBaseDatos->AbrirRecordset(
            QStringLiteral(
                "SELECT V_MV_CpteInsumos.IDARTICULO,V_MV_CpteInsumos.DESCRIPCION,V_MV_CpteInsumos.CANTIDAD,"
                "V_MV_CpteInsumos.Cantidadpreparada,V_MV_CpteInsumos.CANTIDADAFACTURAR, V_MV_CpteInsumos.IMPORTE_S_IVA, "
                "V_MV_CpteInsumos.IMPORTE, v_ma_articulos.Pesable, v_ma_articulos.talledefault FROM V_MV_CPTEINSUMOS "
                "LEFT OUTER JOIN dbo.V_MA_ARTICULOS ON dbo.V_MV_CpteInsumos.IDARTICULO = dbo.V_MA_ARTICULOS.IDARTICULO "
                "WHERE TC = '") +
                tc + QStringLiteral("' AND IDCOMPROBANTE = '") + id + QStringLiteral("' ORDER BY V_MV_CpteInsumos.ID"),
            items, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
    });

    if (MarcaComandera(reg.ImprimeLinea1)) {
        t.Modo(kDobleAncho, kCentro);
        t.Linea([&] {
            const QString s = Campo(reg.TextoLinea1);
            return s.isEmpty() ? Cfg(QStringLiteral("NOMBRE")) : s;
        });
    }
    if (MarcaComandera(reg.ImprimeLinea2)) {
        t.Modo(kNormal, kCentro);
        t.Linea([&] {
            const QString s = Campo(reg.TextoLinea2);
            return s.isEmpty() ? Cfg(QStringLiteral("CALLE")) + QStringLiteral(" ") + Cfg(QStringLiteral("NUMERO")) +
                                     QStringLiteral(" - ") + Cfg(QStringLiteral("LOCALIDAD"))
                               : s;
        });
    }
    t.Modo(kNormal, kDerecha);
    t.Linea(QString());
    t.Linea([] {
        const QDateTime ahora = plataforma::Entorno::Ahora();
        return vb::Format(ahora, QStringLiteral("dd/mm/yy")) + QStringLiteral(" ") +
               vb::Format(ahora, QStringLiteral("hh:nn"));
    });
    t.Linea([&] {
        const QString mesa = vb::Trim(Texto(cab, QStringLiteral("transporte")));
        const QString vendedor = vb::Trim(Texto(cab, QStringLiteral("IdVendedor")));
        const QString mozo = gBaseDatos->DatosTabla(QStringLiteral("V_TA_VENDEDORES"), vendedor, QStringLiteral("NOMBRE"),
                                                    QStringLiteral("IdVendedor"), 8, QString(), true, false);
        return QStringLiteral("MESA:") + mesa + QStringLiteral("  Mozo:") + vb::Trim(AjustarAncho(mozo, 15));
    });
    if (MarcaComandera(reg.ImprimeComprobante)) {
        t.Modo(kNormal, kDerecha);
        t.Linea(TC + QStringLiteral(" ") + IdComprobante);
    }
    if (MarcaComandera(reg.ImprimeCliente)) {
        t.Modo(kNormal, kIzquierda);
        t.Linea([&] { return vb::Trim(Texto(cab, QStringLiteral("Nombre"))); });
        t.Linea(QString());
        t.Linea(QString());
    }

    const bool precioAparte = MarcaComandera(reg.PrecioEnLineaAparte);
    bool hayFila = false;
    t.Paso([&] { hayFila = !Filas(items).Eof(); });
    while (hayFila && !t.Dejado()) {
        Item it;
        bool leido = false;
        t.Paso([&] {
            it = LeerItem(items, Cocina, Barra);
            leido = true;
        });
        if (leido && !it.omitir) ImprimirItem(t, it, cocinaOBarra, precioAparte);
        hayFila = false;  // a row that cannot be passed ends the items
        t.Paso([&] {
            items->MoveNext();
            hayFila = !items->Eof();
        });
    }

    t.Linea(QString());
    t.Linea(QString());
    t.Modo(kDobleAncho, kDerecha);
    if (cocinaOBarra) {
        t.Linea(QString());
    } else {
        t.Linea([&] {
            return QStringLiteral("TOTAL $") +
                   AlinearImporte(TextoImporteTicket(ImporteDeReal(Importe(cab, QStringLiteral("Importe"))),
                                                     QStringLiteral("#######0.00")),
                                  9);
        });
    }
    t.Linea(QString());
    if (Cocina) t.Linea(QStringLiteral("** COCINA **"));
    if (Barra) t.Linea(QStringLiteral("** BARRA **"));
    t.Linea(QString());
    t.Linea(QString());
    if (MarcaComandera(reg.ImprimePie)) {
        t.Modo(kNormal, kCentro);
        t.Linea([&] { return Campo(reg.TextoPie); });
    }
    for (int i = 0; i < 3; ++i) t.Linea(QString());
    t.Cortar();

    if (!t.Paso([&] { puerto.Cerrar(); })) {
        try {
            puerto.Cerrar();
        } catch (const plataforma::ErrorVB&) {
        }
    }
    if (cab) gBaseDatos->CierraRecordset(cab);
    if (items) gBaseDatos->CierraRecordset(items);
}
