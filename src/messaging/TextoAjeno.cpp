#include "messaging/TextoAjeno.h"

QString TextoAjeno(QString texto) {
    for (QChar& c : texto)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            c = u'?';
    return texto;
}

QString NombreEntreComillas(const QString& nombre) {
    QString r;
    r.reserve(nombre.size() + 2);
    r += u'"';
    for (const QChar c : TextoAjeno(nombre)) {
        if (c == u'"' || c == u'\\') r += u'\\';
        r += c;
    }
    r += u'"';
    return r;
}
