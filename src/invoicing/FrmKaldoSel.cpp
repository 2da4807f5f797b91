#include "invoicing/FrmKaldoSel.h"

#include "core/Globales.h"
#include "database/DB_Dll.h"
#include "invoicing/ConsultasFacturacion.h"
#include "invoicing/clsKaldo.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/lib/LibControles.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/LibSistema.h"
#include "platform/lib/ValorTexto.h"
#include "platform/lib/vb.h"

#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using plataforma::MsgBox;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString Lit(const QString& t) { return clsKaldo::Literal(t); }

QRect Twips(int izq, int arriba, int ancho, int alto) {
    return QRect(vb::TwipsAPixeles(izq), vb::TwipsAPixeles(arriba), vb::TwipsAPixeles(ancho), vb::TwipsAPixeles(alto));
}

// The rows of a statement, counted (nullopt when it could not be read).
// A count read inside the apply transaction, straight from the connection: a failure
// comes back as its text (the data layer's reconnect and retry make no sense halfway
// through a transaction).
struct Recuento {
    std::optional<long> n;
    QString error;
};
Recuento ContarEnTransaccion(const QString& sql) {
    try {
        ado::RecordsetPtr rs = gBaseDatos->gCnn->Execute(gBaseDatos->SS_TSinonimos(sql));
        if (!rs || rs->State() != ado::adStateOpen) return {std::nullopt, QStringLiteral("la consulta no devolvió filas")};
        const long n = rs->Eof() ? 0L : static_cast<long>(vb::Val(vb::ValorTexto(rs->Value(0))));
        rs->Close();
        return {n, QString()};
    } catch (const plataforma::ErrorVB& e) {
        return {std::nullopt, e.Description};
    }
}

// The rows of an open recordset that stands on its first row, counted (left at its end).
long Filas(const ado::RecordsetPtr& rs) {
    long n = 0;
    if (rs->Eof() && rs->Bof()) return 0;
    while (!rs->Eof()) {
        ++n;
        rs->MoveNext();
    }
    return n;
}

}  // namespace

FrmKaldoSel::FrmKaldoSel(QWidget* padre) : QDialog(padre) {
    setWindowTitle(QStringLiteral("Facturación de OC Pendientes"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(vb::TwipsAPixeles(5205), vb::TwipsAPixeles(2445));

    lblTitulo = new QLabel(this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    lblTitulo->setAlignment(Qt::AlignCenter);
    QFont f = lblTitulo->font();
    f.setPointSizeF(13.5);
    f.setBold(true);
    lblTitulo->setFont(f);
    lblTitulo->setStyleSheet(QStringLiteral("color: #008000;"));
    lblTitulo->setGeometry(Twips(60, 60, 5085, 375));

    lblProveedor = new QLabel(this);
    lblProveedor->setObjectName(QStringLiteral("lblProveedor"));
    QFont fb = lblProveedor->font();
    fb.setBold(true);
    lblProveedor->setFont(fb);
    lblProveedor->setStyleSheet(QStringLiteral("color: #008000;"));
    lblProveedor->setGeometry(Twips(120, 480, 4965, 285));

    auto* texto = new QLabel(QStringLiteral("Seleccione una factura existente a la que desea aplicar la Orden de Compra."), this);
    texto->setWordWrap(true);
    texto->setGeometry(Twips(120, 780, 4965, 450));

    auto* etiqueta = new QLabel(QStringLiteral("Cpte...FCC:"), this);
    etiqueta->setGeometry(Twips(120, 1320, 975, 285));

    const struct {
        const char* campo;
        int izq, ancho;
    } campos[] = {{"SUC", 1110, 600}, {"NRO", 1725, 1200}, {"LETRA", 2940, 345}};
    int i = 0;
    for (const auto& c : campos) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QStringLiteral("txtFields_%1").arg(i));
        LibControles::AsignarCampo(t, QString::fromLatin1(c.campo), i);
        t->setMaxLength(15);
        t->setGeometry(Twips(c.izq, 1320, c.ancho, 285));
        txtFields << t;
        ++i;
    }

    cmdConsultar = new QPushButton(QStringLiteral("[F5] Consultar"), this);
    cmdConsultar->setObjectName(QStringLiteral("cmdConsultar"));
    cmdConsultar->setGeometry(Twips(2640, 1740, 1140, 600));
    cmdConsultar->setAutoDefault(false);
    cmdGuardar = new QPushButton(QStringLiteral("[F2] Grabar"), this);
    cmdGuardar->setObjectName(QStringLiteral("cmdGuardar"));
    cmdGuardar->setGeometry(Twips(3900, 1740, 1140, 600));
    cmdGuardar->setAutoDefault(false);
    connect(cmdConsultar, &QPushButton::clicked, this, [this] { cmdConsultar_Click(); });
    connect(cmdGuardar, &QPushButton::clicked, this, [this] { cmdGuardar_Click(); });
}

QLineEdit* FrmKaldoSel::Campo(const QString& dataField) const {
    return gLibControles().Control(dataField, txtFields);
}

void FrmKaldoSel::showEvent(QShowEvent* e) {
    if (!cargado_) {
        cargado_ = true;
        Form_Load();
    }
    QDialog::showEvent(e);
}

void FrmKaldoSel::Form_Load() {
    lblTitulo->setText(TC + QStringLiteral(" ") + Sucursal + QStringLiteral("-") + Numero + QStringLiteral(" ") + letra);
    lblProveedor->setText(QStringLiteral("Proveedor: ") + Proveedor);
    // Centred on the screen.
    gLibFunciones().PrepararFormulario(this);
}

void FrmKaldoSel::keyPressEvent(QKeyEvent* e) {
    const int codigo = vb::CodigoTecla(e->key());
    if (codigo == vb::vbKeyF2 || codigo == vb::vbKeyF5 || codigo == vb::vbKeyEscape) {
        Form_KeyDown(codigo);
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void FrmKaldoSel::Form_KeyDown(int codigoTecla) {
    switch (codigoTecla) {
        case vb::vbKeyF2: cmdGuardar_Click(); break;
        case vb::vbKeyF5: cmdConsultar_Click(); break;
        case vb::vbKeyEscape: hide(); if (isModal()) reject(); break;
        default: break;
    }
}

void FrmKaldoSel::cmdConsultar_Click() {
    // Errors are ignored at every step.
    try {
        PedidoConsulta p;
        p.campoDevuelto = QStringLiteral("IDCOMPROBANTE");
        p.sql = QStringLiteral("SELECT TC, IDCOMPROBANTE FROM C_MV_CPTE WHERE TC='FCC' AND CUENTA =") + Lit(Proveedor) +
                QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM MV_APLICACION A WHERE A.TC='FCC' AND A.CUENTA=C_MV_CPTE.CUENTA "
                               "AND A.IDCOMPROBANTE=C_MV_CPTE.IDCOMPROBANTE)");
        const QString id = ConsultarValor(p);
        Campo(QStringLiteral("SUC"))->setText(id.mid(0, 4));
        Campo(QStringLiteral("NRO"))->setText(id.mid(4, 8));
        Campo(QStringLiteral("LETRA"))->setText(id.mid(12, 1));
    } catch (const std::exception&) {
    }
}

QString FrmKaldoSel::IdFactura() const {
    const QString suc = vb::Format(QVariant(vb::Trim(Campo(QStringLiteral("SUC"))->text())), QStringLiteral("0000"));
    const QString nro = vb::Format(QVariant(vb::Trim(Campo(QStringLiteral("NRO"))->text())), QStringLiteral("00000000"));
    const QString let = vb::Trim(Campo(QStringLiteral("LETRA"))->text());
    return suc + nro + let;
}

QStringList FrmKaldoSel::Sentencias(const QString& idFactura) const {
    const QString suc = vb::Format(QVariant(vb::Trim(Campo(QStringLiteral("SUC"))->text())), QStringLiteral("0000"));
    const QString nro = vb::Format(QVariant(vb::Trim(Campo(QStringLiteral("NRO"))->text())), QStringLiteral("00000000"));
    const QString let = vb::Trim(Campo(QStringLiteral("LETRA"))->text());
    const QString orden = Sucursal + Numero + letra;
    // The date and time as an unambiguous date literal, not as locale text.
    const QString ahora =
        QStringLiteral("'") + plataforma::Entorno::Ahora().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("'");
    return {
        QStringLiteral("INSERT INTO MV_APLICACION (CUENTA,TC,SUCURSAL,NUMERO,LETRA,TCO_ORIGEN,SUCURSAL_ORIGEN,NUMERO_ORIGEN,"
                       "LETRA_ORIGEN) ") +
            QStringLiteral("VALUES (") + Lit(Proveedor) + QStringLiteral(",'FCC',") + Lit(suc) + ',' + Lit(nro) + ',' +
            Lit(let) + ',' + Lit(TC) + ',' + Lit(Sucursal) + ',' + Lit(Numero) + ',' + Lit(letra) + ')',
        QStringLiteral("UPDATE V_MV_STOCK SET nroFCC=") + Lit(idFactura) + QStringLiteral(" WHERE TC='IR' AND TC_ORIGEN=") +
            Lit(TC) + QStringLiteral(" AND IdComprobante_Origen=") + Lit(orden),
        QStringLiteral("INSERT INTO V_MV_CPTEACCIONES (TC,IDCOMPROBANTE,IDCOMPLEMENTO,TIPO_ACCION,FECHAHORA,USUARIO,PC,SYSTEMUSER) ") +
            QStringLiteral("VALUES (") + Lit(TC) + ',' + Lit(orden) + QStringLiteral(",0,'M',") + ahora + ',' +
            Lit(gUsuarioLogeado) + ',' + Lit(gLibSistema().NombreEquipo()) + ',' +
            Lit(QStringLiteral("Aplicación manual de Factura Nro: ") + idFactura) + ')',
    };
}

void FrmKaldoSel::cmdGuardar_Click() {
    LibFunciones& lib = gLibFunciones();
    const QString id = IdFactura();
    const QString orden = Sucursal + Numero + letra;

    // The invoice must exist for this supplier.
    ado::RecordsetPtr rs;
    gBaseDatos->AbrirRecordset(QStringLiteral("SELECT TC, IDCOMPROBANTE FROM C_MV_CPTE WHERE TC='FCC' AND IDCOMPROBANTE=") +
                                   Lit(id) + QStringLiteral(" AND CUENTA=") + Lit(Proveedor),
                               rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adCmdUnspecified, true);
    if (!rs || rs->State() != ado::adStateOpen || rs->Eof()) {
        if (rs) gBaseDatos->CierraRecordset(rs);
        MsgBox(QStringLiteral("El comprobante ingresado es inexistente."), plataforma::vbInformation,
               QStringLiteral("Aviso al Usuario"));
        return;
    }
    gBaseDatos->CierraRecordset(rs);

    // An invoice that already has an application: the operator decides. The rows
    // seen here are counted: the transaction must find exactly one more.
    const QString condFactura = QStringLiteral(" WHERE TC='FCC' AND IDCOMPROBANTE=") + Lit(id) +
                                QStringLiteral(" AND CUENTA=") + Lit(Proveedor);
    std::optional<long> vistasFactura;
    gBaseDatos->AbrirRecordset(
        QStringLiteral("SELECT TC, IDCOMPROBANTE, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN FROM MV_APLICACION") + condFactura, rs,
        nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adCmdUnspecified, true);
    if (rs && rs->State() == ado::adStateOpen) {
        // The first row's order is read before the rows are counted (a forward-only
        // recordset does not move back).
        QString aplicado;
        if (!rs->Eof())
            aplicado = vb::ValorTexto(lib.ValorCampo(rs, QStringLiteral("TCO_ORIGEN"))) + QStringLiteral(" ") +
                       vb::ValorTexto(lib.ValorCampo(rs, QStringLiteral("IDCOMPROBANTE_ORIGEN")));
        vistasFactura = Filas(rs);
        if (*vistasFactura > 0) {
            const QString texto = QStringLiteral("El comprobante ingresado ya posee una aplicación.") + kCrLf +
                                  QStringLiteral("-Desea aplicarlo de todas formas?") + kCrLf +
                                  QStringLiteral("Comprobante aplicado: ") + aplicado;
            gBaseDatos->CierraRecordset(rs);
            if (MsgBox(texto, plataforma::vbQuestion + plataforma::vbYesNo, QStringLiteral("Aviso al operador")) ==
                plataforma::vbNo)
                return;
        }
    }
    gBaseDatos->CierraRecordset(rs);

    // What the order already has with this supplier (an earlier delivery's invoice
    // is an ordinary case and asks nothing): counted, so that the transaction finds
    // exactly one more.
    const QString condOrden = QStringLiteral(" WHERE TCO_ORIGEN=") + Lit(TC) + QStringLiteral(" AND IDCOMPROBANTE_ORIGEN=") +
                              Lit(orden) + QStringLiteral(" AND CUENTA=") + Lit(Proveedor);
    std::optional<long> vistasOrden;
    gBaseDatos->AbrirRecordset(QStringLiteral("SELECT TC, IDCOMPROBANTE FROM MV_APLICACION") + condOrden, rs, nullptr,
                               ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adCmdUnspecified, true);
    if (rs && rs->State() == ado::adStateOpen) vistasOrden = Filas(rs);
    gBaseDatos->CierraRecordset(rs);
    // Counts that could not be read were reported by the data layer; nothing is done.
    if (!vistasFactura || !vistasOrden) return;
    const QString contarFactura = QStringLiteral("SELECT COUNT(*) FROM MV_APLICACION") + condFactura;
    const QString contarOrden = QStringLiteral("SELECT COUNT(*) FROM MV_APLICACION") + condOrden;
    // The history rows this apply writes (its comment names the invoice), counted
    // before and inside the transaction: a row the database did not keep (a trigger
    // that discards it) must not end as a finished apply.
    const QString contarHistoria = QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTEACCIONES WHERE TC=") + Lit(TC) +
                                   QStringLiteral(" AND IDCOMPROBANTE=") + Lit(orden) +
                                   QStringLiteral(" AND TIPO_ACCION='M' AND SYSTEMUSER=") +
                                   Lit(QStringLiteral("Aplicación manual de Factura Nro: ") + id);
    const Recuento vistasHistoria = ContarEnTransaccion(contarHistoria);
    if (!vistasHistoria.n) {
        MsgBox(QStringLiteral("No se pudo leer el historial del comprobante:") + kCrLf + vistasHistoria.error,
               plataforma::vbCritical, QStringLiteral("ATENCIÓN"));
        return;
    }

    // The three statements in one batch after BEGIN TRANSACTION.
    QString lote = QStringLiteral("BEGIN TRANSACTION") + kCrLf + Sentencias(id).join(kCrLf);
    gBaseDatos->EjecutaConsultaSQL(lote);
    ado::Errors& errores = gBaseDatos->gCnn->errors();
    auto deshacer = [&](QString descripcion) {
        gBaseDatos->EjecutaConsultaSQL(QStringLiteral("ROLLBACK TRANSACTION"));
        MsgBox(descripcion, plataforma::vbCritical, QStringLiteral("ATENCIÓN"));
    };
    if (errores.Count() > 0) {
        deshacer(errores.Item(0).Description);
        return;
    }

    // Inside the transaction (which holds the write lock since BEGIN TRANSACTION, or
    // the rows' locks on a server), another workstation's application made between
    // the checks and now shows up as one row too many.
    const QString condStock = QStringLiteral(" WHERE TC='IR' AND TC_ORIGEN=") + Lit(TC) +
                              QStringLiteral(" AND IdComprobante_Origen=") + Lit(orden);
    const Recuento hayFactura = ContarEnTransaccion(contarFactura);
    const Recuento hayOrden = hayFactura.n ? ContarEnTransaccion(contarOrden) : Recuento{};
    const Recuento hayHistoria = hayOrden.n ? ContarEnTransaccion(contarHistoria) : Recuento{};
    // The order's receipt rows the update was meant to mark, and those that carry the
    // invoice now.
    const Recuento aMarcar =
        hayHistoria.n ? ContarEnTransaccion(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK") + condStock) : Recuento{};
    const Recuento marcadas =
        aMarcar.n ? ContarEnTransaccion(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK") + condStock +
                                        QStringLiteral(" AND nroFCC=") + Lit(id))
                  : Recuento{};
    for (const Recuento* r : {&hayFactura, &hayOrden, &hayHistoria, &aMarcar, &marcadas}) {
        if (r->n) continue;
        deshacer(QStringLiteral("No se pudo verificar la aplicación antes de confirmarla:") + kCrLf + r->error + kCrLf +
                 QStringLiteral("No se grabó ningún cambio; vuelva a intentarlo."));
        return;
    }
    const QString otraVez = kCrLf + QStringLiteral("No se grabó ningún cambio; vuelva a intentarlo.");
    // Another workstation first: its rows (an application of the same invoice or order,
    // its history row of the same apply) would otherwise read as rows of this one.
    if (*hayFactura.n > *vistasFactura + 1 || *hayOrden.n > *vistasOrden + 1 ||
        *hayHistoria.n > *vistasHistoria.n + 1) {
        deshacer(QStringLiteral("Otro usuario registró una aplicación de este comprobante mientras se grababa.") + otraVez);
        return;
    }
    // Each statement must have written what it was meant to.
    if (*hayFactura.n == *vistasFactura || *hayOrden.n == *vistasOrden) {
        deshacer(QStringLiteral("La base de datos no grabó la fila de la aplicación (MV_APLICACION).") + otraVez);
        return;
    }
    if (*hayHistoria.n != *vistasHistoria.n + 1) {
        deshacer(QStringLiteral("La base de datos no grabó la fila del historial del comprobante (V_MV_CPTEACCIONES).") +
                 otraVez);
        return;
    }
    if (*marcadas.n != *aMarcar.n) {
        deshacer(QStringLiteral("La base de datos no grabó el número de la factura en las filas de stock de la orden "
                                "(V_MV_STOCK): %1 de %2 marcadas.")
                     .arg(*marcadas.n)
                     .arg(*aMarcar.n) +
                 otraVez);
        return;
    }
    if (*hayFactura.n != *vistasFactura + 1 || *hayOrden.n != *vistasOrden + 1) {
        deshacer(QStringLiteral("Otro usuario registró una aplicación de este comprobante mientras se grababa.") + otraVez);
        return;
    }

    gBaseDatos->EjecutaConsultaSQL(QStringLiteral("COMMIT TRANSACTION"));
    if (gBaseDatos->gCnn->errors().Count() > 0) {
        // A commit that failed is a failure: nothing was recorded.
        deshacer(gBaseDatos->gCnn->errors().Item(0).Description);
        return;
    }
    MsgBox(QStringLiteral("Proceso Finalizado"), plataforma::vbInformation, QStringLiteral("Aviso al Usuario"));
    Grabo = true;
    hide();
    if (isModal()) accept();
}
