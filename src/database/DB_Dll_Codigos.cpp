// DB_Dll: code searches (greatest and smallest value of a column).
#include "database/DB_Dll.h"

#include "database/DB_Dll_Texto.h"

namespace {

// Opens the aggregate; false when it gives no row, else its value in *valor.
bool LeerAgregado(const ado::ConnectionPtr& cnn, const QString& sql, const QString& columna, QVariant* valor) {
    auto rs = std::make_shared<ado::Recordset>();
    rs->Open(sql, cnn, ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adCmdUnspecified);
    bool hay = false;
    if (!rs->Eof()) {
        rs->MoveFirst();
        *valor = rs->Value(columna);
        hay = true;
    }
    rs->Close();
    return hay;
}

QVariant ComoNumero(const QVariant& valor) { return dbtexto::Val(dbtexto::TextoDeValor(valor)); }

}  // namespace

QVariant DB_Dll::BuscaMaximo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo,
                             QString* Condicion) {
    static const QString kSinCero = QStringLiteral("substring(ltrim(idarticulo),1,1)<>'0'");
    QString local;
    QString* condicion = Condicion;
    // The article-view rule narrows the search once. A second narrowing could not
    // change the result (the extra condition is on idarticulo, so for any other
    // column it would only be appended again and again); the value of the
    // narrowed search is then the answer.
    bool acotado = false;
    for (;;) {
        QString sql = QStringLiteral("SELECT MAX(") + QueCampo + QStringLiteral(") AS MAYOR FROM ") + QueTabla;
        // A blank condition adds no WHERE (a bare WHERE would fail the query).
        if (condicion && !condicion->trimmed().isEmpty()) sql += QStringLiteral(" WHERE ") + condicion->trimmed();
        QVariant valor;
        if (!LeerAgregado(gCnn, sql, QStringLiteral("MAYOR"), &valor)) return QVariant();
        if (!acotado && QueTabla.compare(QStringLiteral("V_MA_ARTICULOS"), Qt::CaseInsensitive) == 0 &&
            dbtexto::TextoDeValor(valor).trimmed().startsWith(u'0')) {
            if (!condicion) condicion = &local;
            if (condicion->isEmpty())
                *condicion = QStringLiteral(" ") + kSinCero;
            else
                *condicion += QStringLiteral(" and ") + kSinCero;
            acotado = true;
            continue;
        }
        if (dbtexto::ComoTexto(Tipo) == QLatin1String("7"))
            return valor.isNull() || !valor.isValid() ? QVariant(QString()) : valor;
        return ComoNumero(valor);
    }
}

QVariant DB_Dll::BuscaMinimo(const QString& QueTabla, const QString& QueCampo, const QVariant& /*Tipo*/,
                             const QVariant& Condicion) {
    QString sql = QStringLiteral("SELECT MIN(") + QueCampo + QStringLiteral(") AS MENOR FROM ") + QueTabla +
                  QStringLiteral("  with(nolock) ");
    if (Condicion.isValid() && !Condicion.toString().trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + Condicion.toString().trimmed();
    QVariant valor;
    if (!LeerAgregado(gCnn, sql, QStringLiteral("MENOR"), &valor)) return QVariant();
    return ComoNumero(valor);
}

QVariant DB_Dll::BuscaUltimoCodigo(const QString& QueTabla, const QString& QueCampo, const QVariant& /*Tipo*/,
                                   const QString& Condicion) {
    QString sql = QStringLiteral("SELECT MAX(") + QueCampo + QStringLiteral(") AS MAYOR FROM ") + QueTabla;
    if (!Condicion.trimmed().isEmpty()) sql += QStringLiteral(" WHERE ") + Condicion;
    QVariant valor;
    if (!LeerAgregado(gCnn, sql, QStringLiteral("MAYOR"), &valor)) return QVariant();
    return ComoNumero(valor);
}
