// The receipt's print rows: the frame (the two lists, the row loop, blank rows,
// copies, totals and parameters), the applied-documents side, the payment-means side
// (retentions, discount, cash, cheques, transfers, debits, cards) and the rows of
// other vouchers printed with the receipt.
#include "receipts/ReciboPagoCobranza.h"

#include "core/Configuracion.h"
#include "core/Errores.h"
#include "core/FormatosNumero.h"
#include "core/Globales.h"
#include "core/Moneda.h"
#include "core/ast.h"
#include "database/DB_Dll.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/Texto1252.h"
#include "platform/lib/vb.h"

#include <functional>

using plataforma::ErrorVB;

namespace recibos {

namespace {

// Routine name handed to ManejoErrores and AnotarError, so every failure of this builder is
// reported under one name.
const QString kRutina = QStringLiteral("GeneraAuxiliarRecibo_PagoCobranza");

// A text as an SQL literal between apostrophes, inner apostrophes doubled.
QString Lit(const QString& s) {
    // For example, O'Neil becomes 'O''Neil'.
    QString t = s;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

bool Igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Returns `codigo` itself only when ma_cuentas has a row with that code and the given MedioDePago;
// otherwise it returns an empty string. An empty code returns empty without querying. The
// recordset is closed either way.
QString CuentaConMedio(const QString& codigo, const char* medio) {
    if (codigo.isEmpty()) return QString();
    ado::RecordsetPtr rs;
    gBaseDatos->AbrirRecordset(QStringLiteral("select * from ma_cuentas where codigo = ") + Lit(codigo) +
                                   QStringLiteral(" and MedioDePago = '") + QLatin1String(medio) + QLatin1Char('\''),
                               rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adCmdUnspecified, true);
    // A recordset that did not open, or opened with no rows, counts as no match.
    const bool hay = rs && rs->State() == ado::adStateOpen && !(rs->Bof() && rs->Eof());
    gBaseDatos->CierraRecordset(rs);
    return hay ? codigo : QString();
}

}  // namespace

// Each of the four returns the code back only for an account of its medium, so callers test
// membership as Igual(a, CuentaRetIVA(a)).
QString CuentaRetOtra(const QString& codigo) { return CuentaConMedio(codigo, "RO"); }
QString CuentaRetIVA(const QString& codigo) { return CuentaConMedio(codigo, "RI"); }
QString CuentaRetGanancias(const QString& codigo) { return CuentaConMedio(codigo, "RG"); }
QString CuentaRetIBrutos(const QString& codigo) { return CuentaConMedio(codigo, "RB"); }

// Lowercases everything, then uppercases the first character after each run of whitespace. For
// example, "ciento  diez pesos" becomes "Ciento  Diez Pesos", with the blanks kept as they were.
QString TipoTitulo(const QString& texto) {
    QString r = texto.toLower();
    bool inicio = true;
    for (qsizetype i = 0; i < r.size(); ++i) {
        if (r.at(i).isSpace()) {
            inicio = true;
        } else if (inicio) {
            r[i] = r.at(i).toUpper();
            inicio = false;
        }
    }
    return r;
}

namespace {

// The operator chose to leave the builder.
struct Abandonar {};

// Empty means null, not open, or BOF and EOF together (no rows). AlFinal checks only EOF, so a
// recordset before its first row is not at the end.
bool Vacia(const ado::RecordsetPtr& rs) {
    return !rs || rs->State() != ado::adStateOpen || (rs->Bof() && rs->Eof());
}
bool AlFinal(const ado::RecordsetPtr& rs) { return !rs || rs->State() != ado::adStateOpen || rs->Eof(); }

// A value in its text form (Null as ""), as the fields are read through ValorCampo.
QString Texto(const QVariant& v) {
    // A null text from ValorCampoTexto becomes an empty non-null string, so concatenations and
    // comparisons never see a null QString.
    const QString t = gLibFunciones().ValorCampoTexto(v);
    return t.isNull() ? QStringLiteral("") : t;
}
// An amount's value in its text form (Null as ""): a real past what fifteen digits
// write keeps the digits that give it back (money's ends read back as reals).
QString TextoDeImporte(const QVariant& v) { return TextoImporte(gLibFunciones().ValorCampo(v)); }
// A value read as an amount the way the totals read it: Null and non-numbers as 0.
// Amounts and their sums are kept whole past money's ends, so that a receipt of
// such amounts prints them instead of zero.
ImporteExacto Importe(const QVariant& v) { return ImporteExacto::Leer(TextoDeImporte(v)).value_or(ImporteExacto()); }
// A stored amount printed in a column: a Null amount (none recorded) prints as zero,
// so that the receipt goes on with its other lines.
ImporteExacto ImporteDirecto(const QVariant& v) { return Importe(v); }
// "########0.00": two decimals, no grouping, the workstation's decimal separator.
QString DosDecimales(const ImporteExacto& m) { return m.Texto(2, false); }
// The configured decimals, no grouping.
QString Formateado(const ImporteExacto& m) { return FmtMoneda(m.Texto(), -1, false); }
// A text that would be Null in a statement: building the statement is an error.
QString Pieza(const QVariant& v) {
    // The ErrorVB 94 thrown here is not among the codes Paso passes over silently. A Null key part
    // of an applied document therefore reaches ManejoErrores and the operator's
    // retry/continue/abandon choice.
    if (!v.isValid() || v.isNull()) throw ErrorVB(94, QStringLiteral("Uso no válido de Null"));
    return Texto(v);
}

// Builds the print rows of one receipt. Ejecutar is the only entry point. The members hold the
// derived keys, the open recordsets and totals that accumulate across all rows until
// AgregarParametros writes them out.
class Constructor {
public:
    // `formulas` is kept as a reference and written at the end by AgregarParametros.
    Constructor(const QString& tc, const QString& suc, const QString& num, const QString& letra, const QString& cuenta,
                QStringList& formulas, int32_t copias, int32_t items)
        : tc_(tc), suc_(suc), num_(num), letra_(letra), cuenta_(cuenta), formulas_(formulas), copias_(copias),
          items_(items) {}

    // An Abandonar thrown by any step ends Construir early. Liberar runs in both cases and closes
    // whichever member recordsets are still open.
    void Ejecutar() {
        try {
            Construir();
        } catch (const Abandonar&) {
        }
        Liberar();
    }

private:
    // ---- failure policy ------------------------------------------------------
    void Paso(const std::function<void()>& f) {
        // Runs `f` until it succeeds. On an error the operator may retry, which reruns the whole
        // lambda from its start; continue, which counts the step as done; or anything else, which
        // throws Abandonar out to Ejecutar.
        for (;;) {
            ErrorVB error;
            try {
                f();
                return;
            } catch (const ErrorVB& e) {
                error = e;
            } catch (const std::exception& e) {
                // Non-VB exceptions are wrapped as an ErrorVB carrying their message, so both
                // kinds go through the same handling below.
                error = ErrorVB(440, QString::fromLocal8Bit(e.what()));
            }
            // These two error numbers are only logged through Anotar, and the step counts as done
            // without asking the operator.
            if (error.Number == 401 || error.Number == ado::DB_E_ERRORSINCOMMAND) {
                Anotar(error);
                return;
            }
            const int r = ManejoErrores(error, 18, kRutina);
            if (r == plataforma::RespuestaReintentar) continue;
            if (r == plataforma::RespuestaContinuar) return;
            throw Abandonar{};
        }
    }

    // An error passed over without a box still leaves its line in QVERR.LOG.
    static void Anotar(const ErrorVB& e) {
        AnotarError(QStringLiteral(" - ") + kRutina,
                    QStringLiteral("Ha ocurrido el Siguiente Error (") + QString::number(e.Number) + QStringLiteral(") ") +
                        e.Description,
                    plataforma::RespuestaContinuar);
    }

    // Defaults to forward-only, read-only. The applications and entries are opened static so
    // Contar can move back and forth, and the row table is opened dynamic and optimistic so rows
    // can be added.
    void Abrir(const QString& sql, ado::RecordsetPtr& rs, int cursor = ado::adOpenForwardOnly,
               int bloqueo = ado::adLockReadOnly) {
        gBaseDatos->AbrirRecordset(sql, rs, nullptr, cursor, bloqueo, ado::adCmdUnspecified, true);
    }
    // Each call's result replaces documento_. The previous recordset is not closed here.
    ado::RecordsetPtr Directo(const QString& sql) { return gBaseDatos->gCnn->Execute(sql, nullptr, ado::adCmdUnspecified); }

    void Liberar() {
        // Only the four member recordsets are closed here; local ones are closed by their users. A
        // failing Close is swallowed so the others are still closed.
        for (ado::RecordsetPtr* rs : {&filas_, &aplicaciones_, &asientos_, &documento_})
            if (*rs && (*rs)->State() == ado::adStateOpen) {
                try {
                    (*rs)->Close();
                } catch (...) {
                }
            }
    }

    // ---- the row being built -------------------------------------------------
    void Escribir(const char* columna, const QVariant& valor) { filas_->Fields(QLatin1String(columna)).SetValue(valor); }
    // Reads back a column of the row being built. The totals use it after LadoAplicados has
    // written the formatted amounts.
    QVariant Leer(const char* columna) { return filas_->Fields(QLatin1String(columna)).Value(); }
    // Every row starts with the station key, the type exactly as passed, the voucher id,
    // complement "0" and Tipo "1". The copies later duplicate the Tipo '1' rows under other
    // numbers.
    void NuevaFila() {
        filas_->AddNew();
        Escribir("Usuario", gClaveEstacion);
        Escribir("TC", tc_);
        Escribir("IdComprobante", idCpte_);
        Escribir("IdComplemento", QStringLiteral("0"));
        Escribir("Tipo", QStringLiteral("1"));
    }

    // ---- the frame -----------------------------------------------------------
    void Construir() {
        // For example, branch "0001", number "00000123" and letter "X" give "000100000123X".
        idCpte_ = suc_ + num_ + letra_;
        // tc4_ is used to look up MV_ASIENTOS, MV_APLICACION and V_MV_CPTE. The rows this builder
        // writes, counts and copies use tc_ as passed.
        tc4_ = gLibFunciones().CompletarAncho(vb::Trim(tc_), 4);
        const QString tcRecortado = vb::Trim(tc_);
        esCobranza_ = gLibFunciones().EstaEnLista(tcRecortado, QStringLiteral("CB"), QStringLiteral("CBFP"),
                                                  QStringLiteral("CBCT"));
        esPago_ = gLibFunciones().EstaEnLista(tcRecortado, QStringLiteral("PG"), QStringLiteral("OPG"),
                                              QStringLiteral("PGFP"));

        // Decides whether cheque and transfer rows show the drawer's id after the number.
        Paso([&] { incluirCuit_ = Igual(Cfg(QStringLiteral("IncluirCuitLibrador")), QStringLiteral("SI")); });
        Paso([&] {
            QString iva, iibb, gan;
            // Only the discount account is kept. The retention accounts are not used; each entry
            // line is classified through ma_cuentas instead.
            ObtenerCuentasRetenciones(iva, iibb, gan, ctaDescuento_, esCobranza_);
        });
        // Removes every row of this station, not only this voucher's, before writing new ones.
        Paso([&] { gBaseDatos->EjecutaConsultaSQL(QStringLiteral("DELETE AUX_MV_CPTE WHERE USUARIO = ") + Lit(gClaveEstacion)); });
        // TOP 1 is enough because this recordset is only used to add rows.
        Paso([&] { Abrir(QStringLiteral("SELECT TOP 1 * FROM AUX_MV_CPTE "), filas_, ado::adOpenDynamic, ado::adLockOptimistic); });
        // Both are counted and then read from their first row: read whole.
        Paso([&] { Abrir(SentenciaAplicaciones(), aplicaciones_, ado::adOpenStatic); });
        // Contar leaves the cursor on the first row, and the MoveFirst steps below repeat that in
        // case counting failed.
        Paso([&] { cantAplicaciones_ = Vacia(aplicaciones_) ? 0 : Contar(aplicaciones_); });
        Paso([&] {
            Abrir(QStringLiteral("SELECT * FROM MV_ASIENTOS WHERE TC = ") + Lit(tc4_) + QStringLiteral(" AND SUCURSAL = ") +
                      Lit(suc_) + QStringLiteral(" AND NUMERO = ") + Lit(num_) + QStringLiteral(" AND LETRA = ") + Lit(letra_),
                  asientos_, ado::adOpenStatic);
        });
        Paso([&] { cantAsientos_ = Vacia(asientos_) ? 0 : Contar(asientos_); });
        Paso([&] {
            if (!Vacia(aplicaciones_)) aplicaciones_->MoveFirst();
        });
        Paso([&] {
            if (!Vacia(asientos_)) asientos_->MoveFirst();
        });
        // With no applications and no entry lines, nothing is written: no blank rows, no copies
        // and no parameters, and Formulas stays as it was.
        if (cantAplicaciones_ == 0 && cantAsientos_ == 0) return;

        // The longer list drives the rows, and ties go to the documents. For example, 3
        // applications and 5 entry lines give 5 rows, entries driving, and rows 4 and 5 get no
        // applied document.
        documentosGuian_ = cantAplicaciones_ >= cantAsientos_;
        ado::RecordsetPtr& guia = documentosGuian_ ? aplicaciones_ : asientos_;
        ado::RecordsetPtr& secundaria = documentosGuian_ ? asientos_ : aplicaciones_;

        while (!AlFinal(guia)) {
            Paso([&] { NuevaFila(); });
            // The left side is filled whenever documents remain, whichever list is driving.
            if (!AlFinal(aplicaciones_)) LadoAplicados();
            // The totals sum the row's own formatted columns. A column left empty, or one that
            // does not read as a number, adds zero.
            Paso([&] { totalComprobantes_ = totalComprobantes_ + Importe(gLibFunciones().ValorCampo(Leer("COLUMNA9"))); });
            Paso([&] { totalAplicado_ = totalAplicado_ + Importe(gLibFunciones().ValorCampo(Leer("COLUMNA3"))); });
            Paso([&] { totalSaldo_ = totalSaldo_ + Importe(gLibFunciones().ValorCampo(Leer("COLUMNA11"))); });
            // LlenarLadoMedios may skip several entry lines no rule takes, so one row can consume
            // more than one entry line.
            if (!AlFinal(asientos_)) LlenarLadoMedios();
            Paso([&] { filas_->Update(); });
            // The driving list moves one row per pass.
            Paso([&] {
                if (!AlFinal(guia)) guia->MoveNext();
            });
            Paso([&] {
                // The other list moves only while both still have rows, so it never runs ahead of
                // the driver's last row.
                if (!AlFinal(guia) && !AlFinal(secundaria)) secundaria->MoveNext();
            });
        }

        // Other vouchers are appended after the pairing loop. aplicaciones_ is reopened for them
        // and then closed.
        AgregarOtrosComprobantes();
        Paso([&] { gBaseDatos->CierraRecordset(aplicaciones_); });

        // -1 turns padding off. Blank rows are added before the copies so that every copy includes
        // them.
        if (items_ != -1) FilasEnBlanco();
        // Copies are numbered 2 to copias_. A copias_ of 1 or less adds none.
        for (int32_t i = 2; i <= copias_; ++i) Paso([&] { Directo(SentenciaCopia(i)); });

        // Runs after the loop because it only fills in amounts the entry lines did not supply.
        TotalesDeCabecera();
        AgregarParametros();
    }

    // Needs a cursor that can move backwards, which is why both lists are opened static.
    static long Contar(const ado::RecordsetPtr& rs) {
        rs->MoveLast();
        const long n = rs->RecordCount();
        rs->MoveFirst();
        return n;
    }

    // Sums per origin document and account, so several applications of one document print as a
    // single row, ordered by origin type and id.
    QString SentenciaAplicaciones() const {
        return QStringLiteral(
                   "SELECT CUENTA,TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, SUM(IMPORTE) AS IMPORTE, TC_PRINT, "
                   "IDCOMPROBANTE_PRINT, SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN From MV_APLICACION  WHERE TC_PRINT = ") +
               Lit(tc4_) + QStringLiteral(" AND IDCOMPROBANTE_PRINT = ") + Lit(idCpte_) +
               QStringLiteral(
                   " GROUP BY CUENTA, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, TC_PRINT, IDCOMPROBANTE_PRINT, SUCURSAL_ORIGEN, "
                   "NUMERO_ORIGEN, LETRA_ORIGEN ORDER BY TCO_ORIGEN, IDCOMPROBANTE_ORIGEN");
    }

    // The copy names its target columns: the print table has more columns than the
    // rows of a receipt use.
    QString SentenciaCopia(int32_t i) const {
        // The copy lists its columns because the print table has more columns than a receipt's
        // rows use.
        static const QString columnas = QStringLiteral(
            "TC, USUARIO, Tipo, Seccion, IDCOMPROBANTE, IDCOMPLEMENTO, COLUMNA1, COLUMNA2, COLUMNA3, COLUMNA4, COLUMNA5, "
            "COLUMNA6, COLUMNA7, COLUMNA8, Encabezado, PieDePagina, COLUMNA9, COLUMNA10, COLUMNA11");
        QString origen = columnas;
        // Turns the Tipo column of the SELECT list into the literal copy number. For example, i =
        // 3 gives "SELECT TC, USUARIO, '3', Seccion, ...", so every copied row gets Tipo '3'.
        origen.replace(QStringLiteral("Tipo"), QLatin1Char('\'') + QString::number(i) + QLatin1Char('\''));
        return QStringLiteral(" INSERT INTO AUX_MV_CPTE (") + columnas + QStringLiteral(") SELECT ") + origen +
               QStringLiteral(" FROM AUX_MV_CPTE WHERE IDCOMPROBANTE = ") + Lit(idCpte_) + QStringLiteral(" AND TC = ") +
               Lit(tc_) + QStringLiteral(" AND USUARIO = ") + Lit(gClaveEstacion) +
               QStringLiteral(" AND TIPO = '1' ORDER BY ID");
    }

    void FilasEnBlanco() {
        long cantidad = 0;
        ado::RecordsetPtr rs;
        Paso([&] {
            Abrir(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE TC = ") + Lit(tc_) +
                      QStringLiteral(" AND IDCOMPROBANTE = ") + Lit(idCpte_) + QStringLiteral(" AND USUARIO = ") +
                      Lit(gClaveEstacion),
                  rs);
        });
        Paso([&] {
            // Counts every row of this voucher and station written so far, including the other
            // vouchers' rows.
            if (!Vacia(rs)) cantidad = gLibFunciones().TextoAEntero(rs->Value(0));
        });
        gBaseDatos->CierraRecordset(rs);
        // For example, items_ 10 and 7 written rows add 3 blank rows whose COLUMNA4 is two blanks.
        // No rows at all, or items_ or more rows, adds none.
        if (cantidad > 0 && cantidad < items_) {
            const QString sql = QStringLiteral(" INSERT INTO AUX_MV_CPTE (TC,IDCOMPROBANTE,IDCOMPLEMENTO, USUARIO,COLUMNA4,TIPO) VALUES (") +
                                Lit(tc_) + QLatin1Char(',') + Lit(idCpte_) + QStringLiteral(",0,") + Lit(gClaveEstacion) +
                                QStringLiteral(",'  ','1')");
            for (long k = cantidad; k < items_; ++k) Paso([&] { Directo(sql); });
        }
    }

    void TotalesDeCabecera() {
        const QString sql = QStringLiteral("SELECT * From V_MV_CPTE  WHERE TC = ") + Lit(tc4_) +
                            QStringLiteral(" AND IDCOMPROBANTE = ") + Lit(idCpte_);
        ado::RecordsetPtr rs;
        auto leer = [&](const char* campo) { return Importe(gLibFunciones().ValorCampo(rs, QLatin1String(campo))); };
        // The header's retention and discount amounts are used only when the entry lines added up
        // to zero for these and there were no entry lines at all.
        if ((totalRetGanancias_ + totalRetIVA_ + totalRetIBrutos_ + totalDescuentos_).EsCero() && cantAsientos_ == 0) {
            Paso([&] { Abrir(sql, rs); });
            if (!Vacia(rs)) {
                Paso([&] { totalRetGanancias_ = leer("RetGan_Importe"); });
                Paso([&] { totalRetIVA_ = leer("RetIVA_importe"); });
                Paso([&] { totalRetIBrutos_ = leer("RETIBR_Importe"); });
                Paso([&] { totalDescuentos_ = leer("ImpDescuento1"); });
                Paso([&] { totalRetSUSS_ = leer("retsuss_importe"); });
            }
            gBaseDatos->CierraRecordset(rs);
        }
        // SUSS is read again whenever it is still zero, even right after the read above, with the
        // same query.
        if (totalRetSUSS_.EsCero()) {
            Paso([&] { Abrir(sql, rs); });
            if (!Vacia(rs)) Paso([&] { totalRetSUSS_ = leer("retsuss_importe"); });
            gBaseDatos->CierraRecordset(rs);
        }
    }

    void AgregarParametros() {
        // posicion_ is incremented before writing, so the first parameter lands at index 1 and
        // index 0 keeps the caller's entry (or an empty one). Each write trims the list to
        // posicion_ + 1 entries, dropping any later entries. Values are not apostrophe-escaped.
        const auto agregar = [&](const char* nombre, const QString& valor) {
            Paso([&] {
                ++posicion_;
                while (formulas_.size() < posicion_ + 1) formulas_.append(QString());
                while (formulas_.size() > posicion_ + 1) formulas_.removeLast();
                formulas_[posicion_] = QLatin1String(nombre) + QStringLiteral(" = '") + valor + QLatin1Char('\'');
            });
        };
        // Only the applied total has its commas turned into dots. For example, "1234,50" becomes
        // "1234.50", while the other amounts keep the workstation separator.
        QString aplicado = Formateado(totalAplicado_);
        aplicado.replace(QLatin1Char(','), QLatin1Char('.'));
        agregar("Prm_ImporteCpte", Formateado(totalComprobantes_));
        agregar("Prm_ImporteAplicado", aplicado);
        agregar("Prm_ImporteSaldo", Formateado(totalSaldo_));
        // The amount in words comes from the payment-means total, always in " Pesos ", and is then
        // title-cased by TipoTitulo.
        agregar("Prm_ImporteEnLetras", TipoTitulo(ImporteEnLetras(totalMediosPago_.Texto(), QVariant(), QStringLiteral(" Pesos "))));
        agregar("Prm_ImporteMP", Formateado(totalMediosPago_));
        agregar("Prm_RetGanancias", Formateado(totalRetGanancias_));
        // Other retentions are added to the IVA parameter rather than getting one of their own.
        agregar("Prm_RetIVA", Formateado(totalRetIVA_ + totalRetOtras_));
        agregar("Prm_RetIBrtos", Formateado(totalRetIBrutos_));
        agregar("Prm_RetSUSS", Formateado(totalRetSUSS_));
        agregar("Prm_DescuentosOtorgados", Formateado(totalDescuentos_));
        // The first non-blank Detalle among the entry lines ClasificarLinea looked at.
        agregar("Prm_Concepto", concepto_);
    }

    // ---- left side: the applied document -------------------------------------
    QString ClausulaCuenta() const {
        // An empty or blank account adds no account filter.
        const QString c = vb::Trim(cuenta_);
        return c.isEmpty() ? QString() : QStringLiteral(" AND CUENTA = ") + Lit(c) + QLatin1Char(' ');
    }
    QVariant Aplicado(const char* campo) { return aplicaciones_->Fields(QLatin1String(campo)).Value(); }

    void LadoAplicados() {
        QString tipo, numero, suc, num, let;  // pieces of the statements
        // Pieza throws on a Null part, so each lookup that calls piezas fails its step when any
        // key part is Null.
        const auto piezas = [&] {
            tipo = gLibFunciones().CompletarAncho(Pieza(Aplicado("TCO_ORIGEN")), 4);
            suc = Pieza(Aplicado("SUCURSAL_ORIGEN"));
            num = Pieza(Aplicado("NUMERO_ORIGEN"));
            let = Pieza(Aplicado("LETRA_ORIGEN"));
            numero = suc + num + let;
        };
        const auto comprobante = [&](const char* tabla) {
            piezas();
            return QStringLiteral("SELECT FECHA,IMPORTE FROM ") + QLatin1String(tabla) + QStringLiteral(" WHERE TC = ") +
                   Lit(tipo) + QStringLiteral(" AND IDCOMPROBANTE = ") + Lit(numero) + QLatin1Char(' ') + ClausulaCuenta();
        };
        const auto hayFila = [&] { return !Vacia(documento_); };
        const auto fecha = [&](const char* campo) { return Texto(gLibFunciones().ValorCampo(documento_, QLatin1String(campo))); };
        const auto monto = [&](const char* campo) {
            return FmtMoneda(TextoDeImporte(gLibFunciones().ValorCampo(documento_, QLatin1String(campo))), -1, false);
        };

        Paso([&] {
            const QVariant t = Aplicado("TCO_ORIGEN"), s = Aplicado("SUCURSAL_ORIGEN"), n = Aplicado("NUMERO_ORIGEN"),
                           l = Aplicado("LETRA_ORIGEN");
            // Any Null part leaves COLUMNA2 Null instead of failing. For example, "FC", "0001",
            // "00000123" and "A" give "FC-000100000123A", with the type unpadded.
            if (t.isNull() || s.isNull() || n.isNull() || l.isNull())
                Escribir("COLUMNA2", QVariant());
            else
                Escribir("COLUMNA2", Texto(t) + QLatin1Char('-') + Texto(s) + Texto(n) + Texto(l));
        });
        // When documents drive, the origin type's SISTEMA in V_TA_CPTE decides whether the
        // document is read from the purchases or the sales view.
        if (documentosGuian_) {
            bool compras = false;
            Paso([&] {
                const QString sistema = vb::Trim(gBaseDatos->DatosTabla(QStringLiteral("V_TA_CPTE"), Pieza(Aplicado("TCO_ORIGEN")),
                                                                        QStringLiteral("SISTEMA"), QStringLiteral("Codigo"), 8,
                                                                        QString(), true, false));
                compras = Igual(sistema, QStringLiteral("COMPRAS"));
            });
            Paso([&] { documento_ = Directo(comprobante(compras ? "C_MV_CPTE" : "V_MV_CPTE")); });
            Paso([&] {
                // BOF on a freshly executed result means no row, and only then are the accounting
                // entries looked up.
                if (documento_ && documento_->State() == ado::adStateOpen && documento_->Bof()) {
                    piezas();
                    // The key parts are also compared one by one, so that the lookup reads
                    // the voucher's lines through the entries' index.
                    documento_ = Directo(QStringLiteral("SELECT FECHA,IMPORTE FROM MV_ASIENTOS WHERE TC = ") + Lit(tipo) +
                                         QStringLiteral(" AND SUCURSAL + NUMERO + LETRA = ") + Lit(numero) +
                                         QStringLiteral(" AND SUCURSAL = ") + Lit(suc) + QStringLiteral(" AND NUMERO = ") +
                                         Lit(num) + QStringLiteral(" AND LETRA = ") + Lit(let) + QLatin1Char(' ') +
                                         ClausulaCuenta());
                }
            });
            Paso([&] { Escribir("COLUMNA1", fecha("FECHA")); });
            Paso([&] { Escribir("COLUMNA9", monto("IMPORTE")); });
        } else {
            // When entries drive, only the sales view is tried. Otherwise the entries are read
            // with their subledger date.
            bool enComprobantes = false;
            Paso([&] { documento_ = Directo(comprobante("V_MV_CPTE")); });
            Paso([&] { enComprobantes = hayFila(); });
            if (enComprobantes) {
                Paso([&] { Escribir("COLUMNA1", fecha("FECHA")); });
                Paso([&] { Escribir("COLUMNA9", monto("IMPORTE")); });
            } else {
                Paso([&] {
                    piezas();
                    documento_ = Directo(QStringLiteral("SELECT FECHA,CABIMPORTE, FECHASUBDIARIO FROM MV_ASIENTOS WHERE TC = ") +
                                         Lit(tipo) + QStringLiteral(" AND SUCURSAL = ") + Lit(suc) +
                                         QStringLiteral(" AND NUMERO = ") + Lit(num) + QStringLiteral(" AND LETRA = ") +
                                         Lit(let) + QLatin1Char(' ') + ClausulaCuenta());
                });
                Paso([&] {
                    const QVariant sub = hayFila() ? documento_->Value(QStringLiteral("FECHASUBDIARIO")) : QVariant();
                    // A non-Null FECHASUBDIARIO wins over FECHA. With no row, the empty QVariant
                    // counts as Null, so FECHA is used.
                    Escribir("COLUMNA1", sub.isNull() ? fecha("FECHA") : Texto(sub));
                });
                Paso([&] { Escribir("COLUMNA9", monto("CABIMPORTE")); });
            }
        }
        // Balance still owed.
        Paso([&] {
            piezas();
            // The outstanding balance of the origin document, restricted to the requested account
            // when one was given.
            documento_ = Directo(QStringLiteral("SELECT SALDO FROM VE_SALDOAPLICACION WHERE TCO_ORIGEN = ") + Lit(tipo) +
                                 QStringLiteral(" AND SUCURSAL_ORIGEN = ") + Lit(suc) + QStringLiteral(" AND NUMERO_ORIGEN = ") +
                                 Lit(num) + QStringLiteral(" AND LETRA_ORIGEN = ") + Lit(let) + QLatin1Char(' ') +
                                 ClausulaCuenta());
        });
        Paso([&] {
            // A Null balance (a document without amount) prints as a zero amount.
            if (hayFila())
                Escribir("COLUMNA11", FmtMoneda(TextoDeImporte(documento_->Value(QStringLiteral("SALDO"))), -1, false));
            else
                Escribir("COLUMNA11", QStringLiteral("0"));
        });
        // The applied amount is the grouped sum, not the document's full amount in COLUMNA9.
        Paso([&] { Escribir("COLUMNA3", FmtMoneda(TextoDeImporte(Aplicado("IMPORTE")), -1, false)); });
    }

    // ---- right side: the payment means ---------------------------------------
    QVariant Linea(const char* campo) { return asientos_->Fields(QLatin1String(campo)).Value(); }
    QString LineaTexto(const char* campo) { return Texto(gLibFunciones().ValorCampo(Linea(campo))); }

    // Stops at the first line a rule takes, leaving the cursor on it for the main loop to move
    // past, or stops at the end of the entries. Lines no rule takes are skipped and print nowhere.
    void LlenarLadoMedios() {
        for (;;) {
            if (ClasificarLinea()) return;
            if (AlFinal(asientos_)) return;
            Paso([&] { asientos_->MoveNext(); });
            if (AlFinal(asientos_)) return;
        }
    }

    // Tests the current entry line against the rules in order; true when one took it.
    bool ClasificarLinea() {
        QString a, descripcion;
        bool deLaCuenta = false;
        Paso([&] { a = LineaTexto("Cuenta"); });
        // Marks lines whose account is both the requested account and the current document's
        // account. The cash, debit and card rules below skip such lines.
        Paso([&] {
            if (!cuenta_.isEmpty() && !AlFinal(aplicaciones_) && Igual(Texto(gLibFunciones().ValorCampo(Aplicado("CUENTA"))), a) &&
                Igual(a, cuenta_))
                deLaCuenta = true;
        });
        if (!deLaCuenta)
            Paso([&] {
                if (EsCuentaEfectivoORetencion(QString(), descripcion, a) && Igual(a, cuenta_)) deLaCuenta = true;
            });
        if (!deLaCuenta)
            Paso([&] {
                // Once a line outside the requested account is seen while the discount account is
                // the requested one, the discount account is cleared for the rest of this build,
                // so no later line counts as a discount.
                if (Igual(ctaDescuento_, cuenta_)) ctaDescuento_.clear();
            });
        Paso([&] {
            if (vb::Trim(concepto_).isEmpty()) concepto_ = vb::Trim(LineaTexto("Detalle"));
        });

        ImporteExacto importe;
        Paso([&] { importe = Importe(gLibFunciones().ValorCampo(Linea("Importe"))); });
        // An empty account is no retention and no discount.
        const bool conCuenta = !a.isEmpty();

        bool regla = false;
        // Rules are tried in this order: other retention, IVA, gross income, earnings, discount,
        // cash, bank, card. The first match wins. Retentions and discounts only add to totals and
        // write nothing on the row.
        Paso([&] { regla = conCuenta && Igual(a, CuentaRetOtra(a)); });
        if (regla) {
            Paso([&] {
                // The setting key is built from the account. For example, account 2105 reads
                // "CTA_RET_OTRA_2105", and the value "SU" moves the amount to the SUSS total.
                if (Igual(vb::Trim(Cfg(QStringLiteral("CTA_RET_OTRA_") + a)), QStringLiteral("SU")))
                    totalRetSUSS_ = totalRetSUSS_ + importe;
                else
                    totalRetOtras_ = totalRetOtras_ + importe;
            });
            return true;
        }
        Paso([&] { regla = conCuenta && Igual(a, CuentaRetIVA(a)); });
        if (regla) {
            totalRetIVA_ = totalRetIVA_ + importe;
            return true;
        }
        Paso([&] { regla = conCuenta && Igual(a, CuentaRetIBrutos(a)); });
        if (regla) {
            totalRetIBrutos_ = totalRetIBrutos_ + importe;
            return true;
        }
        Paso([&] { regla = conCuenta && Igual(a, CuentaRetGanancias(a)); });
        if (regla) {
            totalRetGanancias_ = totalRetGanancias_ + importe;
            return true;
        }
        if (conCuenta && Igual(a, ctaDescuento_)) {
            totalDescuentos_ = totalDescuentos_ + importe;
            return true;
        }
        Paso([&] { regla = EsCuentaEfectivoORetencion(QString(), descripcion, a) && !deLaCuenta; });
        if (regla) {
            Paso([&] { Escribir("COLUMNA4", descripcion); });
            // COLUMNA8 re-reads the line's own Importe with two decimals (Null as zero), while the
            // same amount goes into the payment-means total.
            Paso([&] { Escribir("COLUMNA8", DosDecimales(ImporteDirecto(Linea("Importe")))); });
            totalMediosPago_ = totalMediosPago_ + importe;
            Paso([&] { Escribir("COLUMNA10", QStringLiteral("   1")); });
            return true;
        }
        bool cheque = false, banco = false, debito = false;
        Paso([&] { cheque = EsCuentaCheque(QString(), descripcion, a); });
        Paso([&] {
            QString codigo = a;
            banco = EsCuentaBancaria(QString(), codigo, QString(), descripcion);
        });
        Paso([&] {
            QString codigo = a;
            debito = EsCuentaDebito(QString(), codigo, QString(), descripcion);
        });
        // Cheques and transfers are taken even for lines of the requested account; debits are
        // taken only for lines outside it.
        if (cheque || banco || (debito && !deLaCuenta)) {
            LineaBancaria(descripcion, importe);
            return true;
        }
        Paso([&] { regla = EsCuentaTarjeta(QString(), descripcion, a) && !deLaCuenta; });
        if (regla) {
            LineaTarjeta(descripcion, importe);
            return true;
        }
        return false;
    }

    // Shared tail of the cash, bank and card rows: the amount column, the total and the fixed "
    // 1" in COLUMNA10.
    void Importes(const ImporteExacto& importe) {
        Paso([&] { Escribir("COLUMNA8", DosDecimales(ImporteDirecto(Linea("Importe")))); });
        totalMediosPago_ = totalMediosPago_ + importe;
        Paso([&] { Escribir("COLUMNA10", QStringLiteral("   1")); });
    }

    // Cheque, transfer or debit.
    void LineaBancaria(const QString& descripcion, const ImporteExacto& importe) {
        Paso([&] {
            const QVariant propio = Linea("ChPropio");
            // A Null or invalid ChPropio counts as not own, so no "(Propio)" is added.
            const bool esPropio = propio.isValid() && !propio.isNull() && propio.toBool();
            Escribir("COLUMNA4", esPropio ? descripcion + QStringLiteral("(Propio)") : descripcion);
        });
        Paso([&] {
            const QString numero = LineaTexto("NROCOMPROBANTEBANCARIO").toUpper();
            const QString librador = vb::Trim(LineaTexto("tj_observaciones"));
            // The drawer's text goes through QuitarCaracteres with "-" and "/" before being shown
            // in parentheses after the upper-cased number.
            if (incluirCuit_ && !librador.isEmpty())
                Escribir("COLUMNA5", numero + QStringLiteral(" (") +
                                         gLibFunciones().QuitarCaracteres(librador, QStringLiteral("-"), QStringLiteral("/")) +
                                         QLatin1Char(')'));
            else
                Escribir("COLUMNA5", numero);
        });
        Paso([&] {
            const QString banco = LineaTexto("IdBanco");
            // The bank code, a dash and its V_TA_BANCOS description. An unknown code still prints
            // the code and the dash.
            Escribir("COLUMNA6", banco + QLatin1Char('-') +
                                     gBaseDatos->DatosTabla(QStringLiteral("V_TA_BANCOS"), banco, QStringLiteral("DESCRIPCION"),
                                                            QStringLiteral("IDBANCO"), 8, QString(), true, false));
        });
        Paso([&] { Escribir("COLUMNA7", LineaTexto("Vencimiento")); });
        Importes(importe);
    }

    void LineaTarjeta(const QString& descripcion, const ImporteExacto& importe) {
        // Card rows always carry "(Propio)", unlike bank rows, which check ChPropio.
        Paso([&] { Escribir("COLUMNA4", descripcion + QStringLiteral("(Propio)")); });
        Paso([&] { Escribir("COLUMNA5", LineaTexto("TJ_NroCupon").toUpper()); });
        Paso([&] {
            const QVariant socio = Linea("TJ_NroSocio");
            // A Null member number leaves COLUMNA6 Null instead of printing "Socio: ".
            Escribir("COLUMNA6", socio.isNull() ? QVariant() : QVariant(QStringLiteral("Socio: ") + Texto(socio)));
        });
        Paso([&] { Escribir("COLUMNA7", QStringLiteral(" Nº Cuotas ") + LineaTexto("TJ_cuotas")); });
        Importes(importe);
    }

    // ---- other vouchers printed with the receipt -------------------------------
    void AgregarOtrosComprobantes() {
        // Collections and payments each have their own list of voucher types. Any other receipt
        // type returns without adding rows.
        QString tipos;
        if (esCobranza_)
            tipos = QStringLiteral(" AND (TC = 'NC' OR TC = 'CB' OR TC = 'CBCT' OR TC = 'CBFP') ");
        else if (esPago_)
            tipos = QStringLiteral(
                " AND (TC = 'NCC' OR TC = 'NCCP' OR TC = 'ND' OR TC = 'FC'  OR TC = 'PG' OR TC = 'OPG' OR TC = 'CJA' OR "
                "TC = 'CC' OR TC = 'RC') ");
        else
            return;  // IBR, IVA, GAN: no other vouchers are printed with them
        QString sql = QStringLiteral("SELECT * FROM MV_APLICACION WHERE TC_PRINT = ") + Lit(tc4_) +
                      QStringLiteral(" AND IDCOMPROBANTE_PRINT = ") + Lit(idCpte_) + tipos;
        if (!vb::Trim(cuenta_).isEmpty()) sql += QStringLiteral(" AND CUENTA = ") + Lit(vb::Trim(cuenta_)) + QLatin1Char(' ');
        // The receipt's own application rows stay out whatever padding its type came with.
        sql += QStringLiteral(" AND (TC + IDCOMPROBANTE <> ") + Lit(vb::Trim(tc_) + suc_ + num_ + letra_) +
               QStringLiteral(") ORDER BY IDCOMPROBANTE_PRINT");
        Paso([&] { Abrir(sql, aplicaciones_); });
        if (Vacia(aplicaciones_)) return;
        Paso([&] { aplicaciones_->MoveFirst(); });
        while (!AlFinal(aplicaciones_)) {
            Paso([&] { NuevaFila(); });
            Paso([&] { Escribir("COLUMNA4", Texto(Aplicado("TC"))); });
            Paso([&] { Escribir("COLUMNA6", Texto(Aplicado("TC")) + QLatin1Char(' ') + Texto(Aplicado("IdComprobante"))); });
            Paso([&] { Escribir("COLUMNA8", Formateado(ImporteDirecto(Aplicado("Importe")))); });
            // Each other voucher's amount joins the payment-means total, so the amount in words
            // and Prm_ImporteMP include it.
            Paso([&] { totalMediosPago_ = totalMediosPago_ + Importe(gLibFunciones().ValorCampo(Aplicado("Importe"))); });
            Paso([&] { Escribir("COLUMNA10", QStringLiteral("   1")); });
            Paso([&] { filas_->Update(); });
            Paso([&] { aplicaciones_->MoveNext(); });
        }
    }

    // Arguments and derived keys.
    QString tc_, suc_, num_, letra_, cuenta_;
    // The caller's formula list, filled from index 1 by AgregarParametros.
    QStringList& formulas_;
    int32_t copias_, items_;
    QString idCpte_, tc4_;
    bool esCobranza_ = false, esPago_ = false;

    bool incluirCuit_ = false;
    QString ctaDescuento_, concepto_;
    // Index of the last parameter written into formulas_.
    int posicion_ = 0;

    ado::RecordsetPtr filas_, aplicaciones_, asientos_, documento_;
    long cantAplicaciones_ = 0, cantAsientos_ = 0;
    // True when the applied documents drive the row loop. It decides how LadoAplicados finds each
    // document's date and amount.
    bool documentosGuian_ = true;

    ImporteExacto totalComprobantes_, totalAplicado_, totalSaldo_, totalMediosPago_;
    ImporteExacto totalRetGanancias_, totalRetIVA_, totalRetOtras_, totalRetIBrutos_, totalRetSUSS_, totalDescuentos_;
};

}  // namespace

}  // namespace recibos

void GeneraAuxiliarRecibo_PagoCobranza(const QString& TC, const QString& Sucursal, const QString& Numero,
                                        const QString& Letra, const QString& Cuenta, QStringList& Formulas,
                                        int32_t CopiasPorPagina, int32_t ItemsPorPagina) {
    // A fresh builder per call, so no totals or recordsets carry over from one receipt to the
    // next.
    recibos::Constructor(TC, Sucursal, Numero, Letra, Cuenta, Formulas, CopiasPorPagina, ItemsPorPagina).Ejecutar();
}
