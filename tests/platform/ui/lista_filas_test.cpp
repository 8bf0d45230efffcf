#include "platform/ui/lista_filas.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QHeaderView>
#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

// A list of one row per text of `codigos`, column 1 holding the row's
// original place as a number.
void Llenar(ui::ListaFilas& lista, const std::vector<QString>& codigos) {
  ui::ModeloFilas& m = lista.Modelo();
  m.FijarTitulos({"Codigo", "Orden"});
  for (size_t i = 0; i < codigos.size(); ++i) {
    const int fila = m.Agregar();
    m.FijarCelda(fila, 0, codigos[i]);
    m.FijarCelda(fila, 1, ui::Celda::Numero(static_cast<qint64>(i)));
  }
  lista.Publicar();
}

std::string Columna(const ui::ListaFilas& lista, int columna) {
  std::string texto;
  for (int i = 0; i < lista.Filas(); ++i) {
    texto += (i ? " " : "") + lista.Texto(i, columna).toStdString();
  }
  return texto;
}

// Sorting as the platform's item lists sort: by the shown texts, equal
// texts keeping their order both ways; numbers compared as their texts.
TEST(ListaFilasTest, SortsByTheShownTextsStablyBothWays) {
  struct Caso {
    std::vector<QString> codigos;
    int columna;
    Qt::SortOrder orden;
    const char* textos;   // column 0 after sorting
    const char* lugares;  // column 1 after sorting
  };
  const Caso casos[] = {
      {{"b", "a", "c", "a"}, 0, Qt::AscendingOrder, "a a b c", "1 3 0 2"},
      {{"b", "a", "c", "a"}, 0, Qt::DescendingOrder, "c b a a", "2 0 1 3"},
      {{"10", "9", "100"}, 0, Qt::AscendingOrder, "10 100 9", "0 2 1"},
      {{"x", "y", "z"}, 1, Qt::DescendingOrder, "z y x", "2 1 0"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.textos);
    ui::ListaFilas lista;
    Llenar(lista, c.codigos);
    lista.sortByColumn(c.columna, c.orden);
    EXPECT_EQ(Columna(lista, 0), c.textos);
    EXPECT_EQ(Columna(lista, 1), c.lugares);
  }
}

// The list orders texts exactly as its collator's own stable sort does, in
// every locale and whatever characters the texts hold: accents and case,
// letters the collation expands or joins ("ß", "æ", "ch"), characters it
// passes over, punctuation, digits, texts beyond the first 256 characters.
TEST(ListaFilasTest, TextsAreOrderedAsTheCollatorOrdersThem) {
  const std::vector<QString> piezas = {
      "",  " ", "a", "A", QString::fromUtf8("á"), QString::fromUtf8("Á"), "b", "c", "ch", "h",
      "l", "ll", "n", QString::fromUtf8("ñ"), QString::fromUtf8("Ñ"), "o", "s", "ss",
      QString::fromUtf8("ß"), "ae", QString::fromUtf8("æ"), QString::fromUtf8("ø"), "1", "9", "10",
      "-", ".", "'", "$", QString(QChar(0x01)), QString(QChar(0xAD)), QString::fromUtf8("中"),
      QString::fromUtf8("e\u0301"), QString::fromUtf8("é"), QString::fromUtf8("Œ"), "z", "Z"};
  // Short texts of those pieces, many of them equal at the first level and
  // some equal outright.
  std::vector<QString> textos;
  uint32_t semilla = 12345;
  const auto azar = [&](uint32_t n) {
    semilla = semilla * 1103515245u + 12345u;
    return (semilla >> 16) % n;
  };
  for (int i = 0; i < 1500; ++i) {
    QString t;
    const uint32_t largo = azar(5);
    for (uint32_t j = 0; j < largo; ++j) t += piezas[azar(static_cast<uint32_t>(piezas.size()))];
    textos.push_back(t);
  }
  // Only ordinary article names: the order the keys give needs no fallback.
  std::vector<QString> articulos;
  for (int i = 0; i < 300; ++i) {
    articulos.push_back(QString::fromUtf8(i % 3 == 0 ? "Asado de Tira %1" : i % 3 == 1 ? "ASADO %1 kg"
                                                                                         : "asado ñandú %1")
                            .arg(azar(50)));
  }
  for (const char* nombre : {"es_AR", "C", "en_US", "de_DE", "sv_SE", "cs_CZ"}) {
    const QCollator collator{QLocale(QString::fromLatin1(nombre))};
    for (const auto& lista : {textos, articulos}) {
      for (const Qt::SortOrder orden : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        SCOPED_TRACE(std::string(nombre) + (orden == Qt::AscendingOrder ? " asc" : " desc"));
        std::vector<int> esperado(lista.size());
        std::iota(esperado.begin(), esperado.end(), 0);
        std::stable_sort(esperado.begin(), esperado.end(), [&](int x, int y) {
          const int c = collator.compare(lista[static_cast<size_t>(x)], lista[static_cast<size_t>(y)]);
          return orden == Qt::AscendingOrder ? c < 0 : c > 0;
        });
        EXPECT_EQ(ui::OrdenDeTextos(lista, collator, orden), esperado);
      }
    }
  }
}

// The current row, its check box and key move with it when the list sorts,
// and rows added to a list that sorts itself are sorted in when shown.
TEST(ListaFilasTest, TheCurrentRowAndItsStateFollowTheSort) {
  ui::ListaFilas lista;
  lista.Modelo().FijarPrefijoClave("D");
  Llenar(lista, {"c", "a", "b"});
  for (int i = 0; i < 3; ++i) {
    lista.Modelo().FijarClave(i, ui::Celda::Numero(10 + i));
    lista.FijarMarca(i, i == 0 ? Qt::Checked : Qt::Unchecked);
  }
  lista.FijarFilaActual(0);
  lista.setSortingEnabled(true);
  lista.sortByColumn(0, Qt::AscendingOrder);
  EXPECT_EQ(Columna(lista, 0), "a b c");
  EXPECT_EQ(lista.FilaActual(), 2);
  EXPECT_TRUE(lista.FilaSeleccionada(2));
  EXPECT_EQ(lista.Marca(2), Qt::Checked);
  EXPECT_EQ(lista.Modelo().Clave(2), "D10");
  EXPECT_EQ(lista.model()->data(lista.model()->index(2, 0), ui::ModeloFilas::kRolClave), "D10");

  const int nueva = lista.Modelo().Agregar();
  lista.Modelo().FijarCelda(nueva, 0, QString("0"));
  EXPECT_EQ(lista.Filas(), 3);  // waiting until shown
  lista.Publicar();
  EXPECT_EQ(Columna(lista, 0), "0 a b c");
  EXPECT_EQ(lista.FilaActual(), 3);

  // A changed text of the sorted column puts its row in place again.
  lista.FijarTexto(0, 0, "z");
  EXPECT_EQ(Columna(lista, 0), "a b c z");
}

// What the view asks of a row: its texts, a check box only where one was
// set (and a click's tick taken), its colour on the chosen columns, bold
// type, its icon; rows that wait are not shown and announce nothing.
TEST(ListaFilasTest, RowsGiveTheViewWhatWasSetOnThem) {
  ui::ListaFilas lista;
  ui::ModeloFilas& m = lista.Modelo();
  m.FijarTitulos({"A", "B", "C"});
  QFont negrita;
  negrita.setBold(true);
  m.FijarFuenteNegrita(negrita);
  int insertadas = 0;
  QObject::connect(&m, &QAbstractItemModel::rowsInserted, [&] { ++insertadas; });
  const int compartido = m.Compartir("06/03/2026");
  for (int i = 0; i < 2; ++i) {
    const int fila = m.Agregar();
    m.FijarCelda(fila, 0, ui::Celda::Numero(-5 + i));
    m.FijarCelda(fila, 1, ui::Celda::Compartida(compartido));
    m.FijarCelda(fila, 2, QString("texto"));
    m.FijarCelda(fila, 3, QString("fuera"));  // no such column
  }
  m.FijarMarca(0, Qt::Unchecked);
  m.FijarColor(1, QColor(255, 0, 0), uint64_t{1} << 2, true);
  QPixmap punto(4, 4);
  punto.fill(Qt::blue);
  m.FijarIcono(1, QIcon(punto));
  EXPECT_EQ(lista.Filas(), 0);
  EXPECT_EQ(insertadas, 0);
  lista.Publicar();
  ASSERT_EQ(insertadas, 1);
  ASSERT_EQ(lista.Filas(), 2);

  const QAbstractItemModel* v = lista.model();
  EXPECT_EQ(v->data(v->index(0, 0)), "-5");
  EXPECT_EQ(v->data(v->index(1, 1)), "06/03/2026");
  EXPECT_EQ(v->data(v->index(1, 2)), "texto");
  EXPECT_EQ(v->columnCount(), 3);
  EXPECT_EQ(v->headerData(1, Qt::Horizontal), "B");

  EXPECT_TRUE(v->flags(v->index(0, 0)) & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(v->flags(v->index(1, 0)) & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(v->data(v->index(1, 0), Qt::CheckStateRole).isValid());
  ASSERT_TRUE(lista.model()->setData(v->index(0, 0), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(lista.Marca(0), Qt::Checked);

  EXPECT_FALSE(v->data(v->index(1, 1), Qt::ForegroundRole).isValid());
  EXPECT_EQ(v->data(v->index(1, 2), Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
  EXPECT_TRUE(v->data(v->index(1, 0), Qt::FontRole).value<QFont>().bold());
  EXPECT_FALSE(v->data(v->index(0, 0), Qt::FontRole).isValid());
  EXPECT_FALSE(v->data(v->index(1, 0), Qt::DecorationRole).value<QIcon>().isNull());
  EXPECT_FALSE(v->data(v->index(0, 0), Qt::DecorationRole).isValid());

  lista.Vaciar();
  EXPECT_EQ(lista.Filas(), 0);
  EXPECT_EQ(lista.Modelo().FilasEnTotal(), 0);
  EXPECT_EQ(lista.Columnas(), 3);
}

}  // namespace
