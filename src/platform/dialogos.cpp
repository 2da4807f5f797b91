#include "platform/dialogos.h"

#include "platform/idioma.h"

#include <algorithm>

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QIdentityProxyModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeView>
#include <QVBoxLayout>

namespace plataforma {
namespace {

std::shared_ptr<ServicioDialogos>& instalado() {
    static std::shared_ptr<ServicioDialogos> s;
    return s;
}

QString& titulo() {
    static QString t = QStringLiteral("Kaldorine");
    return t;
}

int PrimerBoton(int estilo) {
    switch (estilo & 7) {
        case vbOKCancel: return vbOK;
        case vbAbortRetryIgnore: return vbAbort;
        case vbYesNoCancel:
        case vbYesNo: return vbYes;
        case vbRetryCancel: return vbRetry;
        default: return vbOK;
    }
}

}  // namespace

ServicioDialogos& ServicioDialogos::Actual() {
    if (!instalado()) instalado() = std::make_shared<DialogosQt>();
    return *instalado();
}

void ServicioDialogos::Instalar(std::shared_ptr<ServicioDialogos> servicio) { instalado() = std::move(servicio); }

QString TituloAplicacion() { return titulo(); }
void FijarTituloAplicacion(const QString& t) { titulo() = t; }

int MsgBox(const QString& texto, int estilo, const QString& tit) {
    return ServicioDialogos::Actual().MsgBox(texto, estilo, tit.isEmpty() ? TituloAplicacion() : tit);
}

QString InputBox(const QString& texto, const QString& tit, const QString& porDefecto) {
    return ServicioDialogos::Actual().InputBox(texto, tit.isEmpty() ? TituloAplicacion() : tit, porDefecto).value_or(QString());
}

// ---- Qt ----

namespace {

int AnchoTitulo(const QString& titulo) {
    // The window manager draws the title in a bold face larger than the windows' small
    // font, beside the frame's icon and buttons.
    QFont letra = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    letra.setBold(true);
    if (letra.pointSizeF() > 0 && letra.pointSizeF() < 11) letra.setPointSizeF(11);
    if (letra.pixelSize() > 0 && letra.pixelSize() < 15) letra.setPixelSize(15);
    constexpr int kMarcoYBotones = 130;
    return QFontMetrics(letra).horizontalAdvance(titulo) + kMarcoYBotones;
}

void AnchoParaTitulo(QMessageBox& caja) {
    // A box sizes itself to its text; a short text under a long title would cut the
    // title ("Avi… ario"). A strut as wide as the title keeps the box at least that wide.
    auto* rejilla = qobject_cast<QGridLayout*>(caja.layout());
    if (!rejilla) return;
    rejilla->addItem(new QSpacerItem(AnchoTitulo(caja.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                     rejilla->rowCount(), 0, 1, rejilla->columnCount());
}

}  // namespace

int DialogosQt::MsgBox(const QString& texto, int estilo, const QString& tit) {
    QMessageBox caja(QApplication::activeWindow());
    caja.setWindowTitle(tit);
    caja.setText(texto);
    switch (estilo & 0x70) {
        case vbCritical: caja.setIcon(QMessageBox::Critical); break;
        case vbQuestion: caja.setIcon(QMessageBox::Question); break;
        case vbExclamation: caja.setIcon(QMessageBox::Warning); break;
        case vbInformation: caja.setIcon(QMessageBox::Information); break;
        default: break;
    }
    struct B { QMessageBox::StandardButton b; int r; };
    std::vector<B> botones;
    switch (estilo & 7) {
        case vbOKCancel: botones = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}}; break;
        case vbAbortRetryIgnore:
            botones = {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
            break;
        case vbYesNoCancel:
            botones = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
            break;
        case vbYesNo: botones = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}}; break;
        case vbRetryCancel: botones = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}}; break;
        default: botones = {{QMessageBox::Ok, vbOK}}; break;
    }
    QMessageBox::StandardButtons todos;
    for (auto& b : botones) todos |= b.b;
    caja.setStandardButtons(todos);
    const size_t def = (estilo & 0x300) >> 8;
    if (def < botones.size()) caja.setDefaultButton(botones[def].b);
    AnchoParaTitulo(caja);
    const int r = caja.exec();
    for (auto& b : botones)
        if (b.b == r) return b.r;
    return (estilo & 7) == vbOKOnly ? vbOK : vbCancel;
}

std::optional<QString> DialogosQt::InputBox(const QString& texto, const QString& tit, const QString& porDefecto) {
    bool ok = false;
    QString r = QInputDialog::getText(QApplication::activeWindow(), tit, texto, QLineEdit::Normal, porDefecto, &ok);
    if (!ok) return std::nullopt;
    return r;
}

namespace {
// "Description |*.EXT" → "Description (*.EXT)"
QString FiltroQt(const QString& filtro) {
    QStringList partes = filtro.split('|');
    QStringList filtros;
    for (int i = 0; i + 1 < partes.size(); i += 2)
        filtros << partes[i].trimmed() + " (" + QString(partes[i + 1]).replace(';', ' ') + ")";
    return filtros.join(";;");
}

// The list of a file dialog with its sizes and dates in the program's form: Qt's own
// list writes them in the workstation's locale ("16 Dec 2024 10:30:00" under C.UTF-8),
// not in the program's.
class ListaDeArchivos : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& indice, int rol) const override {
        const auto* archivos = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (rol != Qt::DisplayRole || !archivos || !indice.isValid())
            return QIdentityProxyModel::data(indice, rol);
        const QModelIndex i = mapToSource(indice);
        switch (indice.column()) {
            case 1:  // size (a folder's is left blank, as Qt leaves it)
                if (archivos->isDir(i)) return QString();
                return QLocale().formattedDataSize(archivos->size(i));
            case 3: {  // last change
                const QDateTime d = archivos->lastModified(i);
                return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
            }
            default: return QIdentityProxyModel::data(indice, rol);
        }
    }
};

}  // namespace

std::unique_ptr<QFileDialog> CrearDialogoArchivo(const QString& titulo, const QString& filtro, const QString& carpeta,
                                                 bool guardar) {
    const QString filtros = FiltroQt(filtro);
    auto d = std::make_unique<QFileDialog>(QApplication::activeWindow(), titulo, carpeta,
                                           filtros.isEmpty() ? QStringLiteral("Todos los archivos (*)") : filtros);
    // The desktop's dialog would speak the workstation's language.
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setLocale(LocalePrograma());
    d->setProxyModel(new ListaDeArchivos(d.get()));
    d->setAcceptMode(guardar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(guardar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The program's word for a file, where Qt's Spanish says "fichero".
    d->setLabelText(QFileDialog::FileName, QStringLiteral("Nombre de archivo:"));
    d->setLabelText(QFileDialog::FileType, QStringLiteral("Tipo de archivo:"));
    // Qt's size leaves the date column past the list's right edge once the kinds show
    // their Spanish names ("documento de texto sencillo"): wide enough for every column,
    // the last one (its heading "Última modificación" longer than its dates) taking the
    // rest of the width.
    d->resize(std::max(d->width(), 800), d->height());
    if (auto* vista = d->findChild<QTreeView*>(QStringLiteral("treeView"))) vista->header()->setStretchLastSection(true);
    return d;
}

namespace {
std::optional<QString> ElegirArchivo(const QString& tit, const QString& filtro, const QString& carpeta, bool guardar) {
    const std::unique_ptr<QFileDialog> d = CrearDialogoArchivo(tit, filtro, carpeta, guardar);
    if (d->exec() != QDialog::Accepted) return std::nullopt;
    const QStringList elegidos = d->selectedFiles();
    if (elegidos.isEmpty() || elegidos.first().isEmpty()) return std::nullopt;
    return elegidos.first();
}
}  // namespace

std::optional<QString> DialogosQt::AbrirArchivo(const QString& tit, const QString& filtro, const QString& carpeta) {
    return ElegirArchivo(tit, filtro, carpeta, false);
}

std::optional<QString> DialogosQt::GuardarArchivo(const QString& tit, const QString& filtro, const QString& carpeta) {
    return ElegirArchivo(tit, filtro, carpeta, true);
}

std::optional<QDate> DialogosQt::ElegirFecha(const QDate& inicial, const QString& tit) {
    QDialog d(QApplication::activeWindow());
    d.setWindowTitle(tit);
    auto* lay = new QVBoxLayout(&d);
    auto* cal = new QCalendarWidget(&d);
    // Month and day names as the workstation writes them, in Spanish.
    cal->setLocale(LocalePrograma());
    if (inicial.isValid()) cal->setSelectedDate(inicial);
    lay->addWidget(cal);
    auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    lay->addWidget(bb);
    QObject::connect(bb, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(bb, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    QObject::connect(cal, &QCalendarWidget::activated, &d, &QDialog::accept);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return cal->selectedDate();
}

// ---- scripted ----

int DialogosGuionados::MsgBox(const QString& texto, int estilo, const QString& tit) {
    int r = PrimerBoton(estilo);
    if (!mensajes_.empty()) {
        r = mensajes_.front();
        mensajes_.pop_front();
    }
    mostrados.push_back({DialogoMostrado::Mensaje, tit, texto, estilo, r});
    return r;
}

std::optional<QString> DialogosGuionados::InputBox(const QString& texto, const QString& tit, const QString&) {
    std::optional<QString> r;
    if (!entradas_.empty()) {
        r = entradas_.front();
        entradas_.pop_front();
    }
    mostrados.push_back({DialogoMostrado::Entrada, tit, texto, 0, r ? vbOK : vbCancel});
    return r;
}

std::optional<QString> DialogosGuionados::AbrirArchivo(const QString& tit, const QString& filtro, const QString&) {
    std::optional<QString> r;
    if (!archivos_.empty()) {
        r = archivos_.front();
        archivos_.pop_front();
    }
    mostrados.push_back({DialogoMostrado::Archivo, tit, filtro, 0, r ? vbOK : vbCancel});
    return r;
}

std::optional<QString> DialogosGuionados::GuardarArchivo(const QString& tit, const QString& filtro,
                                                         const QString& carpeta) {
    return AbrirArchivo(tit, filtro, carpeta);
}

std::optional<QDate> DialogosGuionados::ElegirFecha(const QDate& inicial, const QString& tit) {
    std::optional<QDate> r;
    if (!fechas_.empty()) {
        r = fechas_.front();
        fechas_.pop_front();
    }
    mostrados.push_back({DialogoMostrado::Fecha, tit, inicial.toString("dd/MM/yyyy"), 0, r ? vbOK : vbCancel});
    return r;
}

std::vector<DialogoMostrado> DialogosGuionados::mensajes() const {
    std::vector<DialogoMostrado> r;
    for (auto& d : mostrados)
        if (d.tipo == DialogoMostrado::Mensaje) r.push_back(d);
    return r;
}

GuionDialogos::GuionDialogos() : guion_(std::make_shared<DialogosGuionados>()) {
    anterior_ = instalado();
    ServicioDialogos::Instalar(guion_);
}

GuionDialogos::~GuionDialogos() { ServicioDialogos::Instalar(anterior_); }

}  // namespace plataforma
