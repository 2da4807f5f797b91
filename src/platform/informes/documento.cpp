#include "platform/informes/documento.h"

#include "platform/error.h"

#include <QBuffer>
#include <QPainter>
#include <QTextLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace informes {
namespace {

constexpr const char* kFormato = "kaldorine-documento";

QJsonArray Rect(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }

const char* NombreAlineacion(Alineacion a) {
    switch (a) {
        case Alineacion::Centro: return "centro";
        case Alineacion::Derecha: return "derecha";
        default: return "izquierda";
    }
}

// Lays a wrapped text out in lines of `ancho` pixels; returns the block's height.
double Distribuir(QTextLayout& l, double ancho, Qt::Alignment horizontal) {
    QTextOption o(horizontal);
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    l.setTextOption(o);
    double y = 0;
    l.beginLayout();
    for (;;) {
        QTextLine linea = l.createLine();
        if (!linea.isValid()) break;
        linea.setLineWidth(ancho);
        linea.setPosition(QPointF(0, y));
        y += linea.height();
    }
    l.endLayout();
    return y;
}

QString Renglones(const QString& texto) {
    QString t = TextoDibujado(texto);
    t.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    t.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return t;
}

}  // namespace

QString TextoDibujado(const QString& texto) {
    if (!texto.contains(QLatin1Char('\t'))) return texto;
    auto blanco = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    auto corte = [](QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); };
    const qsizetype n = texto.size();
    QString t;
    t.reserve(n);
    for (qsizetype i = 0; i < n;) {
        if (!blanco(texto[i])) {
            t += texto[i++];
            continue;
        }
        // A run of blanks: as written when it holds no tab; else one blank between
        // words, none at the start or the end of the text or of one of its lines.
        qsizetype fin = i;
        bool tab = false;
        for (; fin < n && blanco(texto[fin]); ++fin) tab = tab || texto[fin] == QLatin1Char('\t');
        if (!tab) t += QStringView(texto).sliced(i, fin - i);
        else if (i > 0 && fin < n && !corte(texto[i - 1]) && !corte(texto[fin])) t += QLatin1Char(' ');
        i = fin;
    }
    return t;
}

double AltoTextoAjustado(const QFont& fuente, QPaintDevice* dispositivo, double ancho, const QString& texto) {
    QTextLayout l(Renglones(texto), fuente, dispositivo);
    return Distribuir(l, ancho, Qt::AlignLeft);
}

void DibujarTextoAjustado(QPainter& p, const QRectF& r, Qt::Alignment horizontal, const QString& texto) {
    QTextLayout l(Renglones(texto), p.font(), p.device());
    const double alto = Distribuir(l, r.width(), horizontal);
    const double y = alto <= r.height() + 0.5 ? r.top() + (r.height() - alto) / 2 : r.top();
    l.draw(&p, QPointF(r.left(), y));
}

void Documento::Agregar(const Documento& otro) {
    if (paginas.empty()) {
        *this = otro;
        return;
    }
    for (int i = 0; i < int(otro.paginas.size()); ++i) {
        PaginaDocumento p = otro.paginas[i];
        p.alto = otro.AltoPagina(i);
        p.ancho = otro.AnchoPagina(i);
        if (p.ancho == ancho) p.ancho = 0;
        if (p.alto == alto) p.alto = 0;
        paginas.push_back(std::move(p));
    }
}

QFont FuenteQt(const Fuente& f) {
    QFont q(f.familia);
    q.setPointSizeF(f.tamanio);
    q.setBold(f.negrita);
    q.setItalic(f.cursiva);
    // Any letter spacing other than none turns the shaper's ligatures off; this one
    // is a 64th of a device pixel.
    q.setLetterSpacing(QFont::AbsoluteSpacing, 1.0 / 64);
    return q;
}

QByteArray GuardarDocumento(const Documento& d) {
    QJsonObject raiz;
    raiz["formato"] = kFormato;
    raiz["version"] = 1;
    raiz["titulo"] = d.titulo;
    raiz["ancho"] = d.ancho;
    raiz["alto"] = d.alto;
    QJsonArray paginas;
    for (const PaginaDocumento& p : d.paginas) {
        QJsonArray trazos;
        for (const Trazo& t : p.trazos) {
            QJsonObject o;
            static const char* tipos[] = {"texto", "linea", "caja", "imagen"};
            o["tipo"] = tipos[t.tipo];
            o["r"] = Rect(t.rect);
            if (t.color != Qt::black) o["color"] = t.color.name();
            switch (t.tipo) {
                case Trazo::Texto:
                    o["texto"] = t.texto;
                    o["fuente"] = QJsonObject{{"familia", t.fuente.familia},
                                              {"tamanio", t.fuente.tamanio},
                                              {"negrita", t.fuente.negrita},
                                              {"cursiva", t.fuente.cursiva}};
                    o["alinear"] = NombreAlineacion(t.alineacion);
                    if (t.ajustar) o["ajustar"] = true;
                    break;
                case Trazo::Linea: o["grosor"] = t.grosor; break;
                case Trazo::Caja:
                    o["grosor"] = t.grosor;
                    if (t.relleno) o["relleno"] = t.relleno->name();
                    break;
                case Trazo::Imagen: {
                    QByteArray png;
                    QBuffer b(&png);
                    b.open(QIODevice::WriteOnly);
                    t.imagen.save(&b, "PNG");
                    o["png"] = QString::fromLatin1(png.toBase64());
                    break;
                }
            }
            trazos.append(o);
        }
        if (p.alto > 0 || p.ancho > 0) {
            QJsonObject po{{"trazos", trazos}};
            if (p.alto > 0) po["alto"] = p.alto;
            if (p.ancho > 0) po["ancho"] = p.ancho;
            paginas.append(po);
        } else {
            paginas.append(trazos);
        }
    }
    raiz["paginas"] = paginas;
    return QJsonDocument(raiz).toJson(QJsonDocument::Compact);
}

Documento LeerDocumento(const QByteArray& datos) {
    auto invalido = [] {
        return plataforma::ErrorVB(ErrSalida, QStringLiteral("El archivo no es un documento de informe válido"),
                                   QStringLiteral("LibReporte"));
    };
    QJsonDocument j = QJsonDocument::fromJson(datos);
    if (!j.isObject() || j.object().value("formato").toString() != QLatin1String(kFormato)) throw invalido();
    QJsonObject raiz = j.object();
    Documento d;
    d.titulo = raiz.value("titulo").toString();
    d.ancho = raiz.value("ancho").toDouble();
    d.alto = raiz.value("alto").toDouble();
    if (d.ancho <= 0 || d.alto <= 0) throw invalido();
    for (const QJsonValue& pv : raiz.value("paginas").toArray()) {
        PaginaDocumento p;
        QJsonArray lista = pv.toArray();
        if (pv.isObject()) {
            p.alto = pv.toObject().value("alto").toDouble();
            p.ancho = pv.toObject().value("ancho").toDouble();
            lista = pv.toObject().value("trazos").toArray();
        }
        for (const QJsonValue& tv : lista) {
            QJsonObject o = tv.toObject();
            Trazo t;
            QString tipo = o.value("tipo").toString();
            QJsonArray r = o.value("r").toArray();
            if (r.size() != 4) throw invalido();
            t.rect = QRectF(r[0].toDouble(), r[1].toDouble(), r[2].toDouble(), r[3].toDouble());
            if (o.contains("color")) t.color = QColor::fromString(o.value("color").toString());
            t.grosor = o.value("grosor").toDouble(0.25);
            if (tipo == "texto") {
                t.tipo = Trazo::Texto;
                t.texto = o.value("texto").toString();
                QJsonObject f = o.value("fuente").toObject();
                t.fuente.familia = f.value("familia").toString(t.fuente.familia);
                t.fuente.tamanio = f.value("tamanio").toDouble(t.fuente.tamanio);
                t.fuente.negrita = f.value("negrita").toBool();
                t.fuente.cursiva = f.value("cursiva").toBool();
                QString al = o.value("alinear").toString();
                t.alineacion = al == "centro" ? Alineacion::Centro : al == "derecha" ? Alineacion::Derecha : Alineacion::Izquierda;
                t.ajustar = o.value("ajustar").toBool();
            } else if (tipo == "linea") {
                t.tipo = Trazo::Linea;
            } else if (tipo == "caja") {
                t.tipo = Trazo::Caja;
                if (o.contains("relleno")) t.relleno = QColor::fromString(o.value("relleno").toString());
            } else if (tipo == "imagen") {
                t.tipo = Trazo::Imagen;
                t.imagen.loadFromData(QByteArray::fromBase64(o.value("png").toString().toLatin1()), "PNG");
            } else {
                throw invalido();
            }
            p.trazos.push_back(std::move(t));
        }
        d.paginas.push_back(std::move(p));
    }
    return d;
}

}  // namespace informes
