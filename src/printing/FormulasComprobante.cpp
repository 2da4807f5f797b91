/*
 * Builds report formula assignments for a voucher print from company settings, the voucher type
 * and the payment applied to the voucher. FormulasEncabezado fills the shared ListaFormulas and
 * also returns the four address assignments; FormulasEmpresa later copies these into F2 to F5, so
 * the heading step has to run first. Each F-set is an array of five optional texts: only the slots
 * a function sets carry a formula, and the rest stay empty. Values pass through Comillas so that
 * their apostrophes are doubled.
 */
#include "printing/FormulasComprobante.h"

#include "core/Configuracion.h"
#include "core/Moneda.h"
#include "database/DB_Dll.h"
#include "platform/lib/vb.h"
#include "printing/ConsultasImpresion.h"
#include "printing/SeleccionComprobante.h"

namespace impresion {

namespace {

// The comparison ignores case but does not trim: "fc" matches "FC", while "FC  " does not.
bool Es(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// A setting as its formula takes it, apostrophes doubled.
QString Ajuste(const char* clave) { return Comillas(Cfg(QLatin1String(clave))); }
// Trimmed of the blanks and tabs at its edges (a value copied from elsewhere often
// brings a tab along, which would print as one more blank and push the end of the
// heading out of its box); a line end, and a tab between words, are kept.
QString AjusteRecortado(const char* clave) {
    // For example, a TELEFONO setting of "\t4444 " yields the quoted value 4444.
    const QString v = Cfg(QLatin1String(clave));
    auto blanco = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype inicio = 0, fin = v.size();
    while (inicio < fin && blanco(v[inicio])) ++inicio;
    while (fin > inicio && blanco(v[fin - 1])) --fin;
    return Comillas(v.mid(inicio, fin - inicio));
}

}  // namespace

void FormulasEncabezado(ListaFormulas& lista, const QString& TC, const QString& TCReporte, bool EsStock,
                        const QString& NombreEmpresa, const QString& CuitEmpresa,
                        const QStringList& FormulasAdicionales, TextosEmpresa& textos) {
    // The texts are reset first. A stock type therefore returns four empty texts and adds nothing,
    // not even the caller's formulas.
    textos = TextosEmpresa{};
    if (EsStock) return;
    // The settings are not trimmed. Street and number are joined by one blank and the floor
    // follows two blanks, so an empty PISO and Departamento leave trailing blanks.
    textos[0] = QStringLiteral("Direccion = '") + Ajuste("CALLE") + QLatin1Char(' ') + Ajuste("NUMERO") +
                QStringLiteral("  ") + Ajuste("PISO") + QLatin1Char(' ') + Ajuste("Departamento") + QLatin1Char('\'');
    textos[1] = QStringLiteral("Localidad= '") + Ajuste("LOCALIDAD") + QLatin1Char('\'');
    textos[2] = QStringLiteral("CodigoPostal= '") + Ajuste("CPOSTAL") + QLatin1Char('\'');
    textos[3] = QStringLiteral("Telefono= 'Telefono:") + AjusteRecortado("TELEFONO") + QLatin1Char('\'');
    // For "IR" the texts are still built and returned, but they are not added to the list.
    if (!Es(TC, "IR")) {
        lista.Agregar(QStringLiteral("NombreEmpresa = '") + Comillas(NombreEmpresa) + QLatin1Char('\''));
        for (const QString& t : textos) lista.Agregar(t);
    }
    const QString reporte = vb::Trim(TCReporte);
    // The report type is trimmed before it is compared; TC is compared as passed.
    if (!Es(reporte, "STK5") && !Es(reporte, "STK7") && !Es(reporte, "RMC") && !Es(reporte, "STK5CLIENTE") &&
        !Es(TC, "T3") && !Es(TC, "IR")) {
        // Looks up the DESCRIPCION of the TA_CONDIVA row whose Codigo is the CONDIVA setting.
        const QString condicion = gBaseDatos->DatosTabla(QStringLiteral("TA_CONDIVA"), Cfg(QStringLiteral("CONDIVA")),
                                                         QStringLiteral("DESCRIPCION"), QStringLiteral("Codigo"), 8,
                                                         QString(), true, false);
        lista.Agregar(QStringLiteral("Condicion IVA= 'IVA:") + Comillas(condicion) + QLatin1Char('\''));
        lista.Agregar(QStringLiteral("CUIT= 'CUIT:") + Comillas(CuitEmpresa) + QLatin1Char('\''));
    }
    // The caller's formulas are appended after the built ones, verbatim and unquoted.
    for (const QString& f : FormulasAdicionales) lista.Agregar(f);
}

// The cash amount is always printed. The card description appears even when the card amount is
// left out for being zero. With no receipt applied, both descriptions are empty.
QString FormulaPiePago(const QString& TC, const QString& IdComprobante) {
    ImporteExacto efectivo, tarjeta;
    QString descEfectivo, descTarjeta;
    ObtenerPagoAplicado(TC, IdComprobante, efectivo, tarjeta, descEfectivo, descTarjeta);
    return QStringLiteral("PieDePagina = 'Su pago: ") + Comillas(descEfectivo) + QLatin1Char(' ') + efectivo.Texto() +
           QLatin1Char(' ') + Comillas(descTarjeta) + QLatin1Char(' ') +
           (tarjeta.EsCero() ? QString() : tarjeta.Texto()) + QLatin1Char('\'');
}

// Zero or negative copy numbers also give ORIGINAL; 3 and every higher number give TRIPLICADO.
QString TextoCopia(int copia) {
    if (copia <= 1) return QStringLiteral("ORIGINAL");
    if (copia == 2) return QStringLiteral("DUPLICADO");
    return QStringLiteral("TRIPLICADO");
}

// Only F4 is set; F1, F2, F3 and F5 stay empty and pass no formula.
FormulasImpresion FormulasCopia(const QString& textoCopia) {
    FormulasImpresion f;
    f[3] = QStringLiteral("Encabezado = '") + Comillas(textoCopia) + QLatin1Char('\'');
    return f;
}

FormulasImpresion FormulasElectronico(const QString& NombreEmpresa, const QString& textoCopia) {
    FormulasImpresion f;
    f[0] = QStringLiteral("NombreEmpresa='") + Comillas(NombreEmpresa) + QLatin1Char('\'');
    f[1] = QStringLiteral("Localidad='Ingresos Brutos: ") + AjusteRecortado("NROINGRESOSBRUTOS") + QLatin1Char('\'');
    f[2] = QStringLiteral("Direccion='Inicio de Actividades: ") + AjusteRecortado("INICIOACTIVIDADES") +
           QLatin1Char('\'');
    // The address line has the form "<CALLE> <NUMERO> (<CPOSTAL>) <Localidad> - <PROVINCIA>
    // Tel:<TELEFONO>", with every setting trimmed of edge blanks and tabs.
    f[3] = QStringLiteral("Encabezado='") + AjusteRecortado("CALLE") + QLatin1Char(' ') + AjusteRecortado("NUMERO") +
           QStringLiteral(" (") + AjusteRecortado("CPOSTAL") + QStringLiteral(") ") + AjusteRecortado("Localidad") +
           QStringLiteral(" - ") + AjusteRecortado("PROVINCIA") + QStringLiteral(" Tel:") + AjusteRecortado("TELEFONO") +
           QLatin1Char('\'');
    f[4] = QStringLiteral("CodigoPostal='") + Comillas(textoCopia) + QLatin1Char('\'');
    return f;
}

// The Nombre setting is not trimmed. F2 to F5 take Direccion, Localidad, CodigoPostal and Telefono
// in that order. After a stock heading these are empty texts, but the slots are still set.
FormulasImpresion FormulasEmpresa(const TextosEmpresa& textos) {
    FormulasImpresion f;
    f[0] = QStringLiteral("Empresa='") + Ajuste("Nombre") + QLatin1Char('\'');
    for (int i = 0; i < 4; ++i) f[i + 1] = textos[i];
    return f;
}

}  // namespace impresion
