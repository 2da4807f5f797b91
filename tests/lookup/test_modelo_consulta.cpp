// The rows of the lookup list: the prefix search on sorted and unsorted rows, and
// sorting that keeps the selection's row.
#include "lookup/ModeloConsulta.h"

#include <gtest/gtest.h>

namespace {

ModeloConsulta* Modelo(const QStringList& textos) {
    auto* m = new ModeloConsulta;
    m->AgregarColumna("A");
    m->AgregarColumna("B");
    std::vector<ModeloConsulta::Fila> filas;
    int i = 0;
    for (const QString& t : textos) filas.push_back({{t, QString::number(i++)}, false, std::nullopt});
    m->AgregarFilas(std::move(filas));
    return m;
}

// The first row that begins with the prefix, by walking the rows.
int Recorrer(const ModeloConsulta& m, int col, const QString& p) {
    for (int i = 0; i < m.Filas(); ++i)
        if (m.Texto(i, col).trimmed().startsWith(p.trimmed(), Qt::CaseInsensitive)) return i;
    return -1;
}

}  // namespace

TEST(ModeloConsulta, BuscarDaLoMismoOrdenadoQueSinOrdenar) {
    const QStringList textos = {"beta", "Alfa", "alfil", "ALFA", "", "gama ", "Zeta", "b", "BETA 2", "álamo", "1x", "10"};
    const QStringList prefijos = {"", "a", "AL", "alfa", "alfi", "b", "beta ", "BETA 2", "g", "gama", "z", "x", "á", "1", "10", "2"};
    std::unique_ptr<ModeloConsulta> m(Modelo(textos));
    for (const QString& p : prefijos) EXPECT_EQ(m->Buscar(0, p), Recorrer(*m, 0, p)) << p.toStdString();
    m->Ordenar(0, Qt::AscendingOrder);
    for (const QString& p : prefijos) {
        const int r = m->Buscar(0, p);
        EXPECT_EQ(r, Recorrer(*m, 0, p)) << p.toStdString();
    }
    // The sorted order, equal texts in their former order.
    EXPECT_EQ(m->Texto(1, 0), "10");
    EXPECT_EQ(m->Texto(3, 0), "Alfa");
    EXPECT_EQ(m->Texto(4, 0), "ALFA");
    m->Ordenar(0, Qt::DescendingOrder);
    for (const QString& p : prefijos) EXPECT_EQ(m->Buscar(0, p), Recorrer(*m, 0, p)) << p.toStdString();
    // A text changed after sorting: the search walks the rows again.
    m->Ordenar(0, Qt::AscendingOrder);
    m->FijarTexto(0, 0, "zzz");
    EXPECT_EQ(m->Buscar(0, "zz"), 0);
    // Further columns and columns past the row's texts.
    EXPECT_EQ(m->Buscar(1, "11"), Recorrer(*m, 1, "11"));
    EXPECT_EQ(m->Buscar(5, "a"), -1);
}

TEST(ModeloConsulta, BlancosInicialesBuscanRecorriendo) {
    std::unique_ptr<ModeloConsulta> m(Modelo({"  zeta", "alfa", " beta"}));
    m->Ordenar(0, Qt::AscendingOrder);
    EXPECT_EQ(m->Buscar(0, "zeta"), Recorrer(*m, 0, "zeta"));
    EXPECT_EQ(m->Buscar(0, "beta"), Recorrer(*m, 0, "beta"));
}
