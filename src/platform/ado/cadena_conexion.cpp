/*
 * Parses connection strings into ordered key/value pairs with case-insensitive lookup, resolves an
 * embedded database name to a .sqlite file in the data folder, recognises "(localdb)" server
 * names, and picks the ODBC driver names from environment variables with fixed defaults.
 */
#include "platform/ado/ado.h"
#include "platform/entorno.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace ado {

// A segment with no '=' before its ';' is skipped, and empty keys are dropped while duplicates are
// kept, so "a={x;y} ; junk; b=1" yields (a,"x;y") and (b,"1").
CadenaConexion CadenaConexion::Leer(const QString& texto) {
    CadenaConexion c;
    // Values may be wrapped in braces ({...}) or quotes and then hold ';'.
    int i = 0;
    const int n = texto.size();
    while (i < n) {
        int igual = texto.indexOf('=', i);
        int punto = texto.indexOf(';', i);
        if (igual < 0 || (punto >= 0 && punto < igual)) {
            if (punto < 0) break;
            i = punto + 1;
            continue;
        }
        QString clave = texto.mid(i, igual - i).trimmed();
        int j = igual + 1;
        while (j < n && texto[j] == ' ') ++j;
        QString valor;
        if (j < n && (texto[j] == '{' || texto[j] == '"' || texto[j] == '\'')) {
            // A quote closes on the same character and a brace on '}'; text after the closer up to
            // the next ';' is discarded, and an unclosed value runs to the end.
            const QChar cierre = texto[j] == '{' ? QChar('}') : texto[j];
            int fin = texto.indexOf(cierre, j + 1);
            if (fin < 0) fin = n;
            valor = texto.mid(j + 1, fin - j - 1);
            int sig = texto.indexOf(';', fin);
            i = sig < 0 ? n : sig + 1;
        } else {
            int fin = texto.indexOf(';', igual + 1);
            if (fin < 0) fin = n;
            valor = texto.mid(igual + 1, fin - igual - 1);
            i = fin + 1;
        }
        if (!clave.isEmpty()) c.pares.emplace_back(clave, valor.trimmed());
    }
    return c;
}

// Among duplicate keys the first pair wins; a missing key gives a null QString.
QString CadenaConexion::Valor(const QString& clave) const {
    for (auto& [k, v] : pares)
        if (k.compare(clave, Qt::CaseInsensitive) == 0) return v;
    return QString();
}

bool CadenaConexion::Tiene(const QString& clave) const {
    for (auto& p : pares)
        if (p.first.compare(clave, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString ArchivoBaseEmbebida(const QString& nombre) {
    QString n = nombre.trimmed();
    // Any separator marks the name as a path, returned as given apart from separator conversion.
    if (n.contains('/') || n.contains('\\')) return QDir::fromNativeSeparators(n);
    const QString carpeta = plataforma::Entorno::CarpetaDatos();
    const QString archivo = n + ".sqlite";
    if (QFileInfo::exists(carpeta + archivo)) return carpeta + archivo;
    // As on a server, the database name does not depend on letter case.
    const QStringList hallados = QDir(carpeta).entryList({QStringLiteral("*.sqlite")}, QDir::Files);
    for (const QString& f : hallados)
        if (f.compare(archivo, Qt::CaseInsensitive) == 0) return carpeta + f;
    // When no file matches, the exact-case path is still returned, so the caller gets a name that
    // may not exist yet.
    return carpeta + archivo;
}

bool EsServidorEmbebido(const QString& servidor) {
    // Matches "(localdb)" alone or followed by a backslash and an instance name, such as
    // "(LocalDB)\MSSQLLocalDB", with optional surrounding whitespace.
    static const QRegularExpression re(QStringLiteral("^\\s*\\(localdb\\)(\\\\[^;]*)?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(servidor).hasMatch();
}

QString DriverOdbcSqlServer() {
    QString d = qEnvironmentVariable("KALDORINE_ODBC_DRIVER");
    // An unset or whitespace-only variable falls back to the default; otherwise the trimmed value
    // is used.
    return d.trimmed().isEmpty() ? QStringLiteral("FreeTDS") : d.trimmed();
}

QString DriverOdbcOracle() {
    QString d = qEnvironmentVariable("KALDORINE_ODBC_ORACLE_DRIVER");
    return d.trimmed().isEmpty() ? QStringLiteral("Oracle") : d.trimmed();
}

}  // namespace ado
