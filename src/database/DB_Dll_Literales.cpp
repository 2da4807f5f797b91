// DB_Dll: SQL literals, ADO type classifiers and object-name functions.
#include "database/DB_Dll.h"

#include "database/DB_Dll_Texto.h"

#include <initializer_list>

using plataforma::ErrorVB;

namespace {

bool EnCodigos(const QVariant& qtype, std::initializer_list<int> codigos) {
    // Compares the text form of `qtype` with each code written in decimal.
    const QString t = dbtexto::ComoTexto(qtype);
    for (int c : codigos)
        if (t == QString::number(c)) return true;
    return false;
}

[[noreturn]] void ArgumentoNoValido() {
    throw ErrorVB(5, QStringLiteral("Llamada a procedimiento o argumento no válido"));
}

}  // namespace

QString DB_Dll::SQLValue(const QVariant& Valor, const QString& Tipo) const {
    QString prefijo, sufijo;
    const bool nulo = !Valor.isValid() || Valor.isNull();
    QString v;
    if (Tipo == QLatin1String("@") && !nulo) {
        // An amount is read as currency and written with a decimal point in place of any comma.
        v = dbtexto::NumeroTexto(dbtexto::TextoAMoneda(dbtexto::TextoDeValor(Valor))).replace(u',', u'.');
    } else if (!nulo) {
        v = dbtexto::TextoDeValor(Valor);
    }
    if (Tipo == QLatin1String("'")) {
        prefijo = sufijo = QStringLiteral("'");
        // A text literal: its own apostrophes doubled, so the value stays a value.
        v = dbtexto::DuplicarApostrofes(v);
    }
    // A missing value gives the bare word NULL, apostrophes dropped even for "'", except for "@",
    // where an amount becomes 0.
    if (nulo) {
        if (Tipo == QLatin1String("@")) {
            v = QStringLiteral("0");
        } else {
            v = QStringLiteral("NULL");
            prefijo.clear();
            sufijo.clear();
        }
    }
    return prefijo + v + sufijo;
}

bool DB_Dll::adodate(const QVariant& Qtype) { return EnCodigos(Qtype, {7, 133, 134, 135, 137, 64}); }

QString DB_Dll::ADOComilla(const QVariant& Qtype) {
    // Dates and texts are the types whose literals go between apostrophes; any other type gets
    // none.
    return (adodate(Qtype) || ADOText(Qtype)) ? QStringLiteral("'") : QString();
}

bool DB_Dll::ADOText(const QVariant& Qtype) { return EnCodigos(Qtype, {8, 200, 201, 202, 203, 129, 130}); }

bool DB_Dll::ADONumeric(const QVariant& Qtype) {
    return EnCodigos(Qtype, {20, 14, 5, 3, 131, 4, 2, 16, 21, 19, 18, 17});
}

bool DB_Dll::ADOCurrency(const QVariant& Qtype) { return EnCodigos(Qtype, {6}); }

bool DB_Dll::ADOBoolean(const QVariant& Qtype) { return EnCodigos(Qtype, {11}); }

QString DB_Dll::stSTF(QString& rsName, bool rnPart) const {
    const qsizetype punto = rsName.indexOf(u'.');
    // With two dots or more the owner is stripped and `rsName` itself changes: "srv.dbo.t" gives
    // "dbo.t". With one dot, "dbo.t" gives "t" for rnPart and "dbo" otherwise; with no dot rnPart
    // gives the whole name and the other case raises error 5.
    if (punto >= 0 && rsName.indexOf(u'.', punto + 1) >= 0) return StripOwner(rsName);
    if (rnPart) return rsName.mid(punto + 1);
    if (punto < 0) ArgumentoNoValido();
    return rsName.left(punto);
}

QString DB_Dll::AddBrackets(const QString& rObjName) {
    // Only a name with a space that does not already start with "[" is bracketed: "Mi Tabla" gives
    // "[Mi Tabla]".
    if (rObjName.contains(u' ') && !rObjName.startsWith(u'[')) return QStringLiteral("[") + rObjName + QStringLiteral("]");
    return rObjName;
}

QString DB_Dll::StripConnect(const QString& rsTblName) {
    const qsizetype flecha = rsTblName.indexOf(QStringLiteral("->"));
    if (flecha < 0) return rsTblName;
    if (flecha == 0) ArgumentoNoValido();
    // The character just before the arrow is dropped too, so "tabla ->enlace" gives "tabla"; an
    // arrow at the start raises error 5.
    return rsTblName.left(flecha - 1);
}

QString DB_Dll::StripBrackets(const QString& rsObjName) {
    if (!rsObjName.startsWith(u'[')) return rsObjName;
    if (rsObjName.size() < 2) ArgumentoNoValido();
    // Drops the first and last characters: "[Mi Tabla]" gives "Mi Tabla".
    return rsObjName.mid(1, rsObjName.size() - 2);
}

QString DB_Dll::StripOwner(QString& rsTblName) {
    const qsizetype punto = rsTblName.indexOf(u'.');
    // Cuts at the first dot and also changes the caller's text.
    if (punto >= 0) rsTblName = rsTblName.mid(punto + 1);
    return rsTblName;
}

QString DB_Dll::StripFileName(const QString& rsFileName) {
    // The folder part: the text before the last separator ("\" or "/").
    const qsizetype barra = std::max(rsFileName.lastIndexOf(u'\\'), rsFileName.lastIndexOf(u'/'));
    // A name with no folder gives empty text.
    if (barra < 0) return QString();
    return rsFileName.left(barra);
}

void DB_Dll::QConsulta(const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&,
                       const QVariant&) const {}

void DB_Dll::QGridConsulta(const QVariant&, const QVariant&, const QVariant&, const QVariant&,
                           const QVariant&) const {}
