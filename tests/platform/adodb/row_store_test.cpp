// The flat rows of a result: every kind of value comes back as it went in,
// texts of any length included, and a copy stands on its own.
#include "platform/adodb/row_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace adodb_test {
namespace {

using basic::Variant;

// Every kind, each at the edges of the sizes a value is kept in.
std::vector<Variant> EveryKind() {
  return {Variant(),
          Variant(basic::Null),
          Variant(true),
          Variant(false),
          Variant(int16_t{-32768}),
          Variant(int16_t{-128}),
          Variant(int16_t{128}),
          Variant(int32_t{2147483647}),
          Variant(int32_t{-128}),
          Variant(int32_t{127}),
          Variant(int32_t{-129}),
          Variant(int32_t{32767}),
          Variant(int32_t{-32769}),
          Variant(int64_t{-9007199254740993}),
          Variant(int64_t{-2147483648}),
          Variant(int64_t{2147483648}),
          Variant(0.1),
          Variant(-0.0),
          Variant(basic::Currency::FromRaw(-922337203685477)),
          Variant(basic::Currency::FromRaw(2147483647)),
          Variant(basic::Currency::FromRaw(2147483648)),
          Variant(basic::Currency::FromRaw(-2147483649)),
          Variant(*basic::Date::FromParts(2026, 3, 16, 23, 59, 59)),
          Variant(*basic::Date::FromParts(2026, 3, 16)),
          Variant(*basic::Date::FromParts(1899, 12, 29, 0, 0, 1)),  // before day zero
          Variant(basic::Date::FromSerial(int64_t{1} << 40, 5)),    // far outside the calendar
          Variant(basic::Date::FromSerial(-(int64_t{1} << 40), 0)),
          Variant(std::string()),
          Variant(std::string("\xC3\xB1"
                              "and\xC3\xBA")),
          Variant(std::string(255, 'c')),    // the longest text kept in the row
          Variant(std::string(256, 'l')),    // the shortest kept apart
          Variant(std::string(40000, 'x')),  // longer than a quarter of a text block
          Variant(std::string("a\0b", 3))};
}

TEST(RowStore, EveryKindOfValueComesBackAsItWentIn) {
  adodb::RowStore rows;
  const std::vector<Variant> fila = EveryKind();
  // Enough rows to fill several blocks of values and of texts.
  for (int r = 0; r < 3000; ++r) rows.push_back(fila);
  ASSERT_EQ(rows.size(), 3000u);
  for (size_t r : {size_t{0}, size_t{1234}, size_t{2999}}) {
    ASSERT_EQ(rows[r].size(), fila.size());
    for (size_t c = 0; c < fila.size(); ++c) {
      EXPECT_EQ(rows[r][c], fila[c]) << "row " << r << " column " << c;
      Variant into("un texto que estaba");
      rows.Get(r, c, into);
      EXPECT_EQ(into, fila[c]) << "row " << r << " column " << c;
    }
    // Value after value, each read giving where the next starts.
    adodb::RowStore::Cell cell = rows.RowStart(r);
    Variant into;
    for (size_t c = 0; c < fila.size(); ++c) {
      const adodb::RowStore::Cell next = adodb::RowStore::Read(cell, into);
      EXPECT_EQ(next, adodb::RowStore::Next(cell)) << "column " << c;
      EXPECT_EQ(into, fila[c]) << "row " << r << " column " << c;
      cell = next;
    }
  }
  EXPECT_TRUE(rows.IsText(5, 28));
  EXPECT_EQ(rows.TextAt(5, 28),
            "\xC3\xB1"
            "and\xC3\xBA");
  EXPECT_EQ(rows.TextAt(5, 30), std::string(256, 'l'));
  EXPECT_FALSE(rows.IsText(5, 7));
  EXPECT_EQ(rows.TextAt(5, 7), "");
}

// A row wider than a whole block is moved while it is built and read back
// whole, and the rows around it stay as they were.
TEST(RowStore, ARowWiderThanABlockComesBackWhole) {
  adodb::RowStore rows;
  std::vector<Variant> narrow(400, Variant(int32_t{7}));
  std::vector<Variant> wide;
  for (int c = 0; c < 400; ++c) wide.push_back(Variant(std::string(200 + c % 50, 'a' + c % 26)));
  for (int r = 0; r < 500; ++r) rows.push_back(r == 250 ? wide : narrow);
  EXPECT_EQ(rows.Row(249), narrow);
  EXPECT_EQ(rows.Row(250), wide);
  EXPECT_EQ(rows.Row(251), narrow);
  // Read value after value, as a recordset reads its current row.
  adodb::RowStore::Cell cell = rows.RowStart(250);
  Variant into(int32_t{1});
  for (size_t c = 0; c < rows.width(); ++c) {
    const adodb::RowStore::Cell next = adodb::RowStore::Read(cell, into);
    EXPECT_EQ(next, adodb::RowStore::Next(cell));
    ASSERT_EQ(into, wide[c]);
    cell = next;
  }
}

// A text repeated down a column is held once, and every row still reads its
// own: after a row of the wrong width is dropped, after a row is replaced,
// and in a copy.
TEST(RowStore, ATextRepeatedDownAColumnIsHeldOnce) {
  const std::string media = "Media res de prueba para medir la lectura";
  const std::string otra = "otra descripcion, mas larga que la de siempre";
  const std::string larga(1000, 'L');
  auto fila = [&](size_t r) {
    return std::vector<Variant>{Variant(r == 5001 ? otra : media), Variant(int32_t(r)),
                                Variant(r < 7000 ? larga : media)};
  };
  adodb::RowStore rows;
  for (size_t r = 0; r < 10000; ++r) {
    rows.push_back(fila(r));
    if (r == 5000) {
      // The next row's first text, in a row one value short: dropped, and
      // the next row written where it stood.
      rows.Add(Variant(otra));
      EXPECT_THROW(rows.EndRow(), std::logic_error);
    }
  }
  // Held apiece, the first column alone would take 430 KB and the third 7 MB.
  EXPECT_LT(rows.BytesHeld(), 10000u * 60u);
  const std::vector<Variant> cambiada = {Variant("cambiada a mano, bastante larga"),
                                         Variant(int32_t{-1}), Variant(media)};
  rows.SetRow(4999, cambiada);
  const adodb::RowStore copia = rows;
  for (const adodb::RowStore* store : {static_cast<const adodb::RowStore*>(&rows), &copia}) {
    for (size_t r :
         {size_t{0}, size_t{4998}, size_t{5000}, size_t{5001}, size_t{5002}, size_t{9999}}) {
      EXPECT_EQ(store->Row(r), fila(r)) << "row " << r;
      EXPECT_EQ(store->TextAt(r, 0), fila(r)[0].AsString()) << "row " << r;
    }
    EXPECT_EQ(store->Row(4999), cambiada);
  }
}

TEST(RowStore, ReplacedValuesAndCopiesStandOnTheirOwn) {
  adodb::RowStore rows;
  rows.push_back({Variant("uno"), Variant(int32_t{1})});
  rows.Add(Variant("dos"));
  rows.AddText("dos bis");
  rows.EndRow();
  rows.AddNull();
  rows.AddDouble(-0.5);
  rows.EndRow();
  rows.AddInt32(-7);
  rows.AddInt64(int64_t{1} << 40);
  rows.EndRow();
  EXPECT_EQ(rows.Row(2), (std::vector<Variant>{Variant(basic::Null), Variant(-0.5)}));
  EXPECT_EQ(rows.Row(3), (std::vector<Variant>{Variant(int32_t{-7}), Variant(int64_t{1} << 40)}));
  adodb::RowStore copia = rows;
  rows.Set(0, 0, Variant(int64_t{7}));
  rows.SetRow(1, {Variant(basic::Null), Variant(std::string(20000, 'z'))});
  EXPECT_EQ(rows.Row(0), (std::vector<Variant>{Variant(int64_t{7}), Variant(int32_t{1})}));
  EXPECT_EQ(rows.Row(1),
            (std::vector<Variant>{Variant(basic::Null), Variant(std::string(20000, 'z'))}));
  EXPECT_EQ(copia.Row(0), (std::vector<Variant>{Variant("uno"), Variant(int32_t{1})}));
  EXPECT_EQ(copia.Row(1), (std::vector<Variant>{Variant("dos"), Variant("dos bis")}));
  EXPECT_THROW(rows.push_back({Variant(1.0)}), std::logic_error);
}

// A result of several megabytes: past the first rows' index into its
// chunks, past the small blocks into the large ones, every row reads back
// its own values, also after one is replaced, in a copy and after a move.
TEST(RowStore, AResultOfManyMegabytesReadsBackEveryRow) {
  auto fila = [](size_t r) {
    return std::vector<Variant>{Variant(int32_t(r)),
                                Variant(std::string(40 + r % 23, 'a' + r % 26)),
                                Variant(basic::Currency::FromRaw(static_cast<int64_t>(r) * 7919)),
                                Variant(r % 5 == 0 ? Variant(basic::Null) : Variant(r * 0.25)),
                                Variant(std::string(r % 1000 == 0 ? 300 : 3, 'x'))};
  };
  constexpr size_t kFilas = 70000;
  adodb::RowStore rows;
  for (size_t r = 0; r < kFilas; ++r) rows.push_back(fila(r));
  ASSERT_EQ(rows.size(), kFilas);
  EXPECT_GT(rows.BytesHeld(), 4u * 1024 * 1024);
  const std::vector<Variant> cambiada = {Variant(int32_t{-1}), Variant("cambiada"),
                                         Variant(basic::Currency::FromRaw(1)), Variant(0.5),
                                         Variant(std::string(500, 'y'))};
  rows.SetRow(kFilas - 2, cambiada);
  const adodb::RowStore copia = rows;
  adodb::RowStore movida = std::move(rows);
  EXPECT_EQ(rows.size(), 0u);  // NOLINT: a store moved from is empty
  for (const adodb::RowStore* store : {&copia, static_cast<const adodb::RowStore*>(&movida)}) {
    ASSERT_EQ(store->size(), kFilas);
    for (size_t r = 0; r < kFilas; ++r) {
      ASSERT_EQ(store->Row(r), r == kFilas - 2 ? cambiada : fila(r)) << "row " << r;
    }
  }
  // Rows added after the move go on where the last one ended.
  movida.push_back(fila(7));
  EXPECT_EQ(movida.Row(kFilas), fila(7));
  EXPECT_EQ(movida.Row(kFilas - 1), fila(kFilas - 1));
}

}  // namespace
}  // namespace adodb_test
