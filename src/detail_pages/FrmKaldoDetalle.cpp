#include "detail_pages/FrmKaldoDetalle.h"

#include "invoicing/ProtocoloEnlaces.h"
#include "invoicing/clsKaldo.h"
#include "platform/entorno.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/LibSistema.h"
#include "platform/lib/Texto1252.h"
#include "platform/lib/vb.h"

#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

QPointer<FrmKaldoDetalle>& Compartida() {
    static QPointer<FrmKaldoDetalle> p;
    return p;
}

const QString kPagina = QStringLiteral("ControlDiferenciasCBTEdetalles.htm");

}  // namespace

FrmKaldoDetalle* FrmKaldoDetalle::Instancia() {
    if (!Compartida()) Compartida() = new FrmKaldoDetalle();
    return Compartida();
}

bool FrmKaldoDetalle::Cargado() { return !Compartida().isNull(); }

void FrmKaldoDetalle::Liberar() {
    if (Compartida()) delete Compartida().data();
}

FrmKaldoDetalle::FrmKaldoDetalle(QWidget* padre) : QWidget(padre, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Detalle del Comprobante"));
    resize(vb::TwipsAPixeles(12000), vb::TwipsAPixeles(8000));
    wbExplorer = new QWebEngineView(this);
    wbExplorer->setObjectName(QStringLiteral("wbExplorer"));
    auto* pagina = new enlaces::PaginaEnlaces(wbExplorer);
    wbExplorer->setPage(pagina);
    pagina->settings()->setDefaultTextEncoding(QStringLiteral("windows-1252"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(wbExplorer);
    gLibFunciones().PrepararFormulario(this);
}

FrmKaldoDetalle::~FrmKaldoDetalle() = default;

QString FrmKaldoDetalle::CarpetaTrabajo() {
    QString carpeta = plataforma::Entorno::Variable(QStringLiteral("TEMP"));
    if (vb::Trim(carpeta).isEmpty()) carpeta = gLibSistema().CarpetaPredeterminada();
    return gLibFunciones().NormalizarCarpeta(carpeta);
}

QString FrmKaldoDetalle::RutaPagina() const { return CarpetaTrabajo() + kPagina; }

void FrmKaldoDetalle::Mostrar(const QString& iTc, const QString& iSucursal, const QString& iNumero,
                              const QString& iLetra, bool EsVenta, const QString& Cuenta) {
    (void)EsVenta;
    setWindowTitle(QStringLiteral("Detalle del Comprobante ") + iTc + QStringLiteral(" ") + iSucursal + iNumero + iLetra);
    const QString carpeta = CarpetaTrabajo();
    clsKaldo kaldo;
    kaldo.writeStyleCSS(carpeta);
    const QString clave = iTc + QStringLiteral(" ") + iSucursal + QStringLiteral("-") + iNumero + QStringLiteral(" ") + iLetra;
    const QString ruta = carpeta + kPagina;
    try {
        texto1252::EscribirArchivo(
            ruta,
            {kaldo.getCabeceraHTML(QStringLiteral("Detalle del Comprobante"), false),
             QStringLiteral("<TABLE Border=0 CellPadding=3 CellSpacing=0 WIDTH=100%><TR CLASS=TableTitulo><td ALIGN=center >") +
                 clsKaldo::Html(QStringLiteral("Detalle del Comprobante ") + clave) + QStringLiteral("</td></TR></TABLE>"),
             QStringLiteral("<TABLE CLASS=TableDetalles WIDTH=100%>"),
             QStringLiteral("<TR><TD CLASS=TableCabeceraCaption>Comprobante</TD><TD CLASS=TableCabeceraValor>") +
                 clsKaldo::Html(clave) + QStringLiteral("</TD></TR>"),
             QStringLiteral("<TR><TD CLASS=TableCabeceraCaption>Cuenta</TD><TD CLASS=TableCabeceraValor>") +
                 clsKaldo::Html(Cuenta) + QStringLiteral("</TD></TR>"),
             QStringLiteral("</TABLE>"), QStringLiteral("</body></html>")},
            texto1252::Fuera::EntidadHtml);
    } catch (const plataforma::ErrorVB& e) {
        gLibFunciones().MostrarError(e, QVariant(), QStringLiteral("Mostrar"));
        return;
    }
    wbExplorer->load(QUrl::fromLocalFile(ruta));
}
