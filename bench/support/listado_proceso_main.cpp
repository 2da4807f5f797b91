// The pending-order list page written by the program's writer, as a process of its
// own: the program's main connection opened on a company (the data folder's database,
// the user "admin"), the page of the newest `filas` pending orders written to a file,
// the connection closed as the program closes it, and the process ends. The list
// benchmark runs it beside the SQLite shell's "-html" on the same statement and file.
//
//   kal_listado_proceso <data folder> <database> <rows> <page file>
#include "core/Globales.h"
#include "database/DB_Dll.h"
#include "invoicing/clsKaldo.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "use: %s <data folder> <database> <rows> <page file>\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString carpeta = QString::fromLocal8Bit(argv[1]);
    qputenv("KALDORINE_DATA", QFile::encodeName(carpeta));
    plataforma::Entorno::FijarCarpetaPrograma(carpeta + "/");
    plataforma::ServicioDialogos::Instalar(std::make_shared<plataforma::DialogosGuionados>());
    DB_Dll::FijarNombrePrograma(QStringLiteral("KALDORINE"));
    DB_Dll& b = *gBaseDatos;
    b.gServidor = QStringLiteral("(localdb)");
    b.gDBName = QString::fromLocal8Bit(argv[2]);
    b.gUsuario = QStringLiteral("admin");
    b.OpenServerADODB(false, ado::adUseClient, QString(), true, true);
    if (!gBaseDatos->gOpenFlag) {
        std::fprintf(stderr, "the program did not connect\n");
        return 1;
    }
    gTopDefault = QString::fromLocal8Bit(argv[3]);
    QString d, h, cd, ch, nombre, tc, suc, nro, letra, usuario;
    const bool escrita = clsKaldo().writeHTML(QString::fromLocal8Bit(argv[4]), QStringLiteral("Órdenes pendientes"),
                                              QVariant(), d, h, cd, ch, nombre, tc, suc, nro, letra, QVariant(), usuario);
    LiberarInstanciasDB();
    return escrita ? 0 : 1;
}
