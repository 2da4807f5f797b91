/*
 * Builds the report engine's record selection, first sort field and layout request for printing
 * one voucher. SeleccionFamilia switches on the trimmed voucher type. Each family appends terms to
 * FormulaSeleccion through AnexarTermino (T3, LQ, OPG and PG/PGFP clear or overwrite it first),
 * may set the first entry of CamposOrden, and fills a PedidoDisenio that tells the caller which
 * layout name to ask for and with what extras. Quoted values pass through Comillas, and most type
 * terms use the type fitted to four characters. SeleccionStock adds the stock terms, and
 * DisenioOT2 rewrites one layout path.
 */
#include "printing/SeleccionComprobante.h"

#include "platform/lib/LibFunciones.h"
#include "platform/lib/vb.h"

namespace impresion {

namespace {

// Case-insensitive, so "ot" and "OT" fall into the same family.
bool Es(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

bool EnLista(const QString& v, std::initializer_list<const char*> lista) {
    for (const char* x : lista)
        if (Es(v, x)) return true;
    return false;
}

// Creates slot 0 when the list is empty, then overwrites only that slot; any later sort fields are
// kept.
void PrimerOrden(QStringList& CamposOrden, const QString& campo) {
    if (CamposOrden.isEmpty()) CamposOrden.append(QString());
    CamposOrden[0] = campo;
}

}  // namespace

QString Comillas(const QString& valor) {
    QString v = valor;
    // Only doubles the apostrophes and adds none around the value. For example, O'Neil becomes
    // O''Neil, and the caller writes the enclosing apostrophes.
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return v;
}

void AnexarTermino(QString& seleccion, const QString& termino) {
    // A selection of only blanks counts as empty, so no " AND " is written, but those blanks stay
    // in front of the new term.
    if (!vb::Trim(seleccion).isEmpty()) seleccion += QStringLiteral(" AND ");
    seleccion += termino;
}

bool EsReporteRetencion(const QString& tipo) { return EnLista(tipo, {"RETIGAN", "RETIBR", "RETIVA", "RETSUSS"}); }

void SeleccionStock(const QString& TC, const QString& IdComprobante, bool SinFiltroComprobante,
                    QStringList& CamposOrden, QString& FormulaSeleccion) {
    AnexarTermino(FormulaSeleccion, QStringLiteral(" {V_MV_STOCK.TC} = '") + Comillas(TC) + QLatin1Char('\''));
    if (!SinFiltroComprobante)
        AnexarTermino(FormulaSeleccion, QStringLiteral("{V_MV_STOCK.IDCOMPROBANTE} = '") +
                                            Comillas(vb::Trim(IdComprobante)) + QStringLiteral("' "));
    PrimerOrden(CamposOrden, QString());
}

PedidoDisenio SeleccionFamilia(const QString& TC, const QString& IdComprobante, const QString& IdComplemento,
                               const QString& ArchivoReporte, bool SinFiltroComprobante, const QString& Letra,
                               const QString& ClaveCruda, const QString& ClaveEstacion, QStringList& CamposOrden,
                               QString& FormulaSeleccion) {
    const QString tc = vb::Trim(TC);
    const QString id = Comillas(vb::Trim(IdComprobante));
    // The type as it appears in the V_MV_CPTE.TC terms: fitted to four characters from the
    // untrimmed TC (for example "FC" gives "FC  "), with apostrophes doubled.
    const QString rellenado = Comillas(gLibFunciones().CompletarAncho(TC, 4));
    // The type-letter layout name ("FC-A") from the type without its padding: the
    // print-row builder hands the type back fitted to 4 characters ("FC  "), and no
    // layout row or file is named "FC  -A".
    const QString tipoLetra = tc + QLatin1Char('-') + Letra;
    QString& s = FormulaSeleccion;
    PedidoDisenio p;
    auto pedir = [&p](const QString& nombre) {
        p.pedir = true;
        p.nombre = nombre;
    };
    // The voucher builder's rows of the voucher: id, complement and station.
    const QString terminoVenta = QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = '") + id +
                                 QStringLiteral("' AND {V_MV_CPTE.IDCOMPLEMENTO} = ") + IdComplemento +
                                 QStringLiteral(" AND {Aux_MV_CPte.USUARIO} = '") + Comillas(ClaveCruda) +
                                 QLatin1Char('\'');
    const QString terminoComanda =
        QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = '") + id + QStringLiteral("' AND {V_MV_CPTE.TC} = 'PE'");

    // Sales family: the padded type, then id, complement and station unless filtering by voucher
    // is off. The voucher id and the OT2 flag (taken from the trimmed ArchivoReporte) go back for
    // the layout choice.
    if (EnLista(tc, {"OT", "PR", "RM", "FC", "FCE", "NC", "NCFP", "ND", "FP", "NP", "GF", "TK", "TKFC", "REC"})) {
        AnexarTermino(s, QStringLiteral(" {V_MV_CPTE.TC} = '") + rellenado + QLatin1Char('\''));
        if (!SinFiltroComprobante) AnexarTermino(s, terminoVenta);
        pedir(tipoLetra);
        p.idComprobante = vb::Trim(IdComprobante);
        p.reglaOT2 = Es(vb::Trim(ArchivoReporte), "OT2");
    } else if (Es(tc, "OP")) {
        AnexarTermino(s, QStringLiteral(" {V_MV_CPTE.TC} = '") + rellenado + QLatin1Char('\''));
        if (!SinFiltroComprobante)
            AnexarTermino(s, QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = '") + id + QStringLiteral("' "));
        // OP filters by type and id only, with no complement or station term, and sorts first by
        // the item line id.
        PrimerOrden(CamposOrden, QStringLiteral("+{V_Mv_CpteInsumos.Id}"));
        pedir(tipoLetra);
    } else if (Es(tc, "PE")) {
        // The consumption report reads the print rows the builder wrote for the order:
        // the order's own rows of this workstation, as for the sales vouchers (the rows
        // of every station and order would otherwise all be printed under it).
        AnexarTermino(s, QStringLiteral(" {V_MV_CPTE.TC} = '") + rellenado + QLatin1Char('\''));
        if (!SinFiltroComprobante) AnexarTermino(s, terminoVenta);
        PrimerOrden(CamposOrden, QString());
        pedir(QStringLiteral("ParteConsumoPE"));
    } else if (Es(tc, "IR")) {
        AnexarTermino(s, QStringLiteral(" {V_MV_STOCK.TC} = 'IR'"));
        if (!SinFiltroComprobante)
            AnexarTermino(s, QStringLiteral("{V_MV_STOCK.IDCOMPROBANTE} = '") + id + QStringLiteral("' "));
        PrimerOrden(CamposOrden, QString());
        pedir(QStringLiteral("IR-OC"));
    } else if (EnLista(tc, {"PEC", "PECO", "PEBA", "PEBR"})) {
        // The four order types share one selection: the order's id under type 'PE', added even
        // when SinFiltroComprobante is set. They differ only in the layout name, and only PEC sets
        // destinoComanda.
        p.destinoComanda = Es(tc, "PEC");
        AnexarTermino(s, terminoComanda);
        pedir(Es(tc, "PEC")    ? QStringLiteral("COMANDA")
              : Es(tc, "PECO") ? QStringLiteral("COMANDA_COCINA")
              : Es(tc, "PEBA") ? QStringLiteral("COMANDA_BAR")
                               : QStringLiteral("COMANDA_BAR2"));
    } else if (Es(tc, "T3")) {
        // T3 replaces the selection instead of appending to it. For example, id 0001 gives
        // "({v_mv_cpte.tc} = 'OT') and ({V_MV_CPTE.IDCOMPROBANTE} = '0001' )". With
        // SinFiltroComprobante the selection stays as it came in.
        if (!SinFiltroComprobante) {
            s = QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = '") + id + QStringLiteral("' ");
            s = QStringLiteral("({v_mv_cpte.tc} = 'OT') and (") + s + QLatin1Char(')');
        }
        pedir(QStringLiteral("RP_MV_3ros"));
        p.estacion = ClaveEstacion;
    } else if (Es(tc, "LQ")) {
        // LQ overwrites the selection on every call, ignoring SinFiltroComprobante.
        s = QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = '") + id + QStringLiteral("' AND {V_MV_CPTE.TC} = 'OT'");
        pedir(QStringLiteral("RP_Liq_Com"));
        p.estacion = ClaveEstacion;
    } else if (EnLista(tc, {"STK5", "STK7"})) {
        // STK5 and STK7 leave selection and sort untouched. With the STK5CLIENTE layout no layout
        // is requested, so ArchivoReporte stays as it is.
        if (!Es(ArchivoReporte, "STK5CLIENTE")) pedir(tipoLetra);
    } else if (Es(tc, "OPG")) {
        s.clear();
        AnexarTermino(s, QStringLiteral("{V_MV_CPTE.TC} = '") + rellenado + QLatin1Char('\''));
        // An OPG retention report keeps only the V_MV_CPTE type and id terms and requests no
        // layout. Other OPG reports read the receipt builder's rows for this station, keyed by
        // ClaveEstacion rather than ClaveCruda.
        if (EsReporteRetencion(ArchivoReporte)) {
            if (!SinFiltroComprobante)
                AnexarTermino(s, QStringLiteral(" {V_MV_CPTE.IDCOMPROBANTE} = '") + id + QLatin1Char('\''));
        } else {
            pedir(tipoLetra);
            if (!SinFiltroComprobante)
                AnexarTermino(s, QStringLiteral(" {V_MV_CPTE.IDCOMPROBANTE} = '") + id +
                                     QStringLiteral("' and {AUX_MV_CPTE.USUARIO} = '") + Comillas(ClaveEstacion) +
                                     QLatin1Char('\''));
        }
    } else if (EnLista(tc, {"PG", "PGFP"})) {
        s.clear();
        // A PG/PGFP retention report is requested under its own report name. Other reports read
        // the receipt builder's AUX_MV_CPTE rows, and the station term is added even when voucher
        // filtering is off.
        if (EsReporteRetencion(ArchivoReporte)) {
            AnexarTermino(s, QStringLiteral("{V_MV_CPTE.TC} = '") + rellenado + QLatin1Char('\''));
            if (!SinFiltroComprobante)
                AnexarTermino(s, QStringLiteral(" {V_MV_CPTE.IDCOMPROBANTE} = '") + id + QLatin1Char('\''));
            pedir(ArchivoReporte);
        } else {
            AnexarTermino(s, QStringLiteral("{AUX_MV_CPTE.TC} = '") + rellenado + QLatin1Char('\''));
            AnexarTermino(s, QStringLiteral("{AUX_MV_CPTE.USUARIO} = '") + Comillas(ClaveEstacion) + QLatin1Char('\''));
            if (!SinFiltroComprobante)
                AnexarTermino(s, QStringLiteral(" {AUX_MV_CPTE.IDCOMPROBANTE} = '") + id +
                                     QStringLiteral("' AND {AUX_MV_CPTE.IDCOMPLEMENTO} = ") + IdComplemento);
            pedir(QStringLiteral("LiqOPG"));
        }
    } else if (EnLista(tc, {"CB", "CBCT", "CBFP"})) {
        // Collection receipts always get all three AUX_MV_CPTE terms, whatever
        // SinFiltroComprobante says. Their sort list is replaced by one empty entry, dropping any
        // others.
        AnexarTermino(s, QStringLiteral(" {AUX_MV_CPTE.TC} = '") + rellenado + QLatin1Char('\''));
        AnexarTermino(s, QStringLiteral(" {AUX_MV_CPTE.IDCOMPROBANTE} = '") + id +
                             QStringLiteral("' AND {AUX_MV_CPTE.IDCOMPLEMENTO} = ") + IdComplemento);
        AnexarTermino(s, QStringLiteral(" {AUX_MV_CPTE.USUARIO} = '") + Comillas(ClaveEstacion) + QLatin1Char('\''));
        CamposOrden = QStringList{QString()};
        pedir(tipoLetra);
    } else if (Es(tc, "AutOt")) {
        // The padded "OT" goes in without Comillas because it holds no apostrophe. The type-letter
        // name is not used here; AutOT and mismoParaTodas are.
        AnexarTermino(s, QStringLiteral(" {V_MV_CPTE.TC} = '") + gLibFunciones().CompletarAncho(QStringLiteral("OT"), 4) +
                             QLatin1Char('\''));
        if (!SinFiltroComprobante) AnexarTermino(s, terminoVenta);
        PrimerOrden(CamposOrden, QStringLiteral("+{Aux_Mv_Cpte.ID}"));
        pedir(QStringLiteral("AutOT"));
        p.mismoParaTodas = true;
    } else if (EnLista(tc, {"RMC", "OC", "FCC", "NCC", "LNCC", "NCCP", "NDC", "LNDC", "FPC", "LQCO"})) {
        // The purchase family uses the C_MV_CPTE view with the trimmed, unpadded type and is
        // always filtered by id.
        AnexarTermino(s, QStringLiteral("{C_MV_CPTE.IDCOMPROBANTE} = '") + id + QStringLiteral("' AND {C_MV_CPTE.TC} = '") +
                             Comillas(tc) + QLatin1Char('\''));
        pedir(tipoLetra);
    }
    // A type no branch matches returns the default PedidoDisenio (pedir false), with selection and
    // sort fields unchanged.
    return p;
}

QString DisenioOT2(const QString& ruta) {
    // Drops the last four characters whatever they are. For example, "rep\\OT.rpt" becomes
    // "rep\\OT2.rpt".
    if (ruta.size() < 4) return ruta;
    return ruta.left(ruta.size() - 4) + QStringLiteral("2.rpt");
}

}  // namespace impresion
