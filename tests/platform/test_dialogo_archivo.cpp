// The program's open and save dialogs speak Spanish on a workstation without regional
// settings (C.UTF-8, Debian's default): this test program starts itself again under
// that environment, and the second run opens each dialog on a folder it was given and
// reads what the dialog shows: its texts, and the list's kinds, sizes and dates.
#include "platform/dialogos.h"
#include "platform/idioma.h"
#include "support/soporte.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTreeView>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const char* const kCarpeta = "KAL_DIALOGO_ARCHIVO_CARPETA";

// 16/12/2024 10:30, local time: the date of the folder's entries.
const QDateTime kFecha(QDate(2024, 12, 16), QTime(10, 30));

// Every text the dialog shows: captions, buttons, choices, the list's headings and cells.
QStringList Textos(QFileDialog& d, QTreeView& lista) {
    QStringList t;
    for (const QLabel* l : d.findChildren<QLabel*>())
        if (l->isVisible()) t << l->text();
    for (const QAbstractButton* b : d.findChildren<QAbstractButton*>())
        if (b->isVisible()) t << b->text() << b->toolTip();
    for (const QComboBox* c : d.findChildren<QComboBox*>())
        for (int i = 0; i < c->count(); ++i) t << c->itemText(i);
    const QAbstractItemModel* m = lista.model();
    for (int c = 0; c < m->columnCount(); ++c) t << m->headerData(c, Qt::Horizontal).toString();
    for (int r = 0; r < m->rowCount(lista.rootIndex()); ++r)
        for (int c = 0; c < m->columnCount(); ++c) t << m->index(r, c, lista.rootIndex()).data().toString();
    t.removeAll(QString());
    return t;
}

// The list's row of `nombre`: its four columns.
QStringList Fila(QTreeView& lista, const QString& nombre) {
    const QAbstractItemModel* m = lista.model();
    for (int r = 0; r < m->rowCount(lista.rootIndex()); ++r)
        if (m->index(r, 0, lista.rootIndex()).data().toString() == nombre) {
            QStringList fila;
            for (int c = 0; c < 4; ++c) fila << m->index(r, c, lista.rootIndex()).data().toString();
            return fila;
        }
    return {};
}

}  // namespace

// The second run, under the environment the first gave it. Skipped when not started so.
TEST(DialogoArchivoHijo, TextosYListaEnEspanol) {
    const QString carpeta = qEnvironmentVariable(kCarpeta);
    if (carpeta.isEmpty()) GTEST_SKIP() << "run by DialogoArchivo.EnEspanolSinAjustesRegionales";
    ASSERT_EQ(QLocale::system().language(), QLocale::C) << "not started under C.UTF-8";
    // As the program does at start.
    plataforma::FijarLocalePrograma();
    ASSERT_TRUE(plataforma::InstalarIdioma());
    // English a dialog may leave: words of Qt's own texts, and dates in its forms.
    static const QRegularExpression ingles(QStringLiteral(
        "^(Folder|Drive|Unknown|Look in:|File name:|Files of type:|Open|Save|Cancel|Name|Size|Type|Date Modified|"
        "All Files \\(\\*\\)|Back|Forward|Parent Directory|Create New Folder|List View|Detail View)$|"
        "\\b(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)\\b|\\d{4}-\\d{2}-\\d{2}|\\d\\.\\d+ [KMG]i?B"));
    for (const bool guardar : {false, true}) {
        SCOPED_TRACE(guardar ? "guardar" : "abrir");
        const std::unique_ptr<QFileDialog> d =
            plataforma::CrearDialogoArchivo(QStringLiteral("Bajar Archivo del Servidor"), QString(), carpeta, guardar);
        d->show();
        auto* lista = d->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(lista, nullptr);
        // The folder is read on a thread of Qt's: its entries and their details come
        // as events (waited for, within a bound for a reader that hangs).
        const QDeadlineTimer limite(60000);
        while ((Fila(*lista, QStringLiteral("notas.txt")).value(3).isEmpty() ||
                Fila(*lista, QStringLiteral("Carpeta")).value(3).isEmpty()) &&
               !limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(Fila(*lista, QStringLiteral("Carpeta")),
                  (QStringList{"Carpeta", "", "Carpeta", "16/12/2024 10:30"}));
        const QStringList notas = Fila(*lista, QStringLiteral("notas.txt"));
        ASSERT_EQ(notas.size(), 4);
        EXPECT_EQ(notas[1], "1,50 KiB");
        EXPECT_EQ(notas[3], "16/12/2024 10:30");
        // Every column shows whole in the list, the date last of all, without scrolling
        // (the kinds' Spanish names are longer than Qt's English ones).
        for (int c = 0; c < 4; ++c) {
            const int hasta = lista->header()->sectionViewportPosition(c) + lista->columnWidth(c);
            const QString titulo = lista->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_LE(hasta, lista->viewport()->width()) << titulo.toStdString();
            EXPECT_GT(lista->columnWidth(c), lista->header()->fontMetrics().horizontalAdvance(titulo)) << titulo.toStdString();
            const QModelIndex celda = lista->model()->index(0, c, lista->rootIndex());
            EXPECT_GE(lista->columnWidth(c), lista->sizeHintForIndex(celda).width()) << celda.data().toString().toStdString();
        }
        const QStringList textos = Textos(*d, *lista);
        EXPECT_TRUE(textos.contains(QStringLiteral("Cancelar"))) << textos.join(" | ").toStdString();
        EXPECT_TRUE(textos.contains(QStringLiteral("Nombre de archivo:"))) << textos.join(" | ").toStdString();
        EXPECT_TRUE(textos.contains(QStringLiteral("Tipo de archivo:"))) << textos.join(" | ").toStdString();
        for (const QString& t : textos) EXPECT_FALSE(ingles.match(t).hasMatch()) << t.toStdString();
        d->close();
    }
}

// The first run: the second one under C.UTF-8, on a folder with a folder and a file.
TEST(DialogoArchivo, EnEspanolSinAjustesRegionales) {
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    ASSERT_TRUE(QDir(carpeta.path()).mkdir(QStringLiteral("Carpeta")));
    {
        QFile f(carpeta.filePath(QStringLiteral("notas.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1536, 'x'));
    }
    const timespec fecha{static_cast<time_t>(kFecha.toSecsSinceEpoch()), 0};
    const timespec fechas[2] = {fecha, fecha};
    for (const char* n : {"Carpeta", "notas.txt"})
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(carpeta.filePath(QString::fromLatin1(n))).constData(),
                              fechas, 0),
                  0);
    const soporte::OtraEjecucion hijo = soporte::EjecutarBajoLocale(
        QStringLiteral("DialogoArchivoHijo.*"), QStringLiteral("C.UTF-8"), kCarpeta, carpeta.path());
    ASSERT_TRUE(hijo.terminada);
    EXPECT_EQ(hijo.codigo, 0) << hijo.salida.toStdString();
    EXPECT_TRUE(hijo.salida.contains(QStringLiteral("[  PASSED  ] 1 test"))) << hijo.salida.toStdString();
}
