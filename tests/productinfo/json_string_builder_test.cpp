// The chunked string builder.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/basic/runtime_error.h"
#include "productinfo/json/string_builder.h"

namespace {

using json::cStringBuilder;

struct Caso {
  const char* nombre;
  std::function<void(cStringBuilder&)> pasos;
  // Stays empty when the steps must all succeed.
  std::optional<long> error;  // raised by the last step
  int length;
  // Grows in whole chunks: 8193 characters need two chunks of 8192, which is 16384.
  int capacity;
  QString texto;
};

const QString k10 = QStringLiteral("0123456789");

// Length, capacity and text are checked after a raise too, so a refused step must leave the
// builder as it was. Negative arguments and a zero chunk size raise 5; a position or range past
// the end raises 9.
TEST(StringBuilder, TheBuildersFigures) {
  const Caso casos[] = {
      {"new", [](cStringBuilder&) {}, {}, 0, 0, ""},
      {"append abc", [](cStringBuilder& b) { b.Append("abc"); }, {}, 3, 8192, "abc"},
      {"append 8193",
       [](cStringBuilder& b) { b.Append(QString(8193, 'x')); },
       {},
       8193,
       16384,
       QString(8193, 'x')},
      {"insert at 0",
       [](cStringBuilder& b) {
         b.Append("abc");
         b.Insert(0, "x");
       },
       {},
       4,
       8192,
       "xabc"},
      {"insert at 3",
       [](cStringBuilder& b) {
         b.Append("abc");
         // Positions count from 0, and one equal to the length is allowed: it appends.
         b.Insert(3, "x");
       },
       {},
       4,
       8192,
       "abcx"},
      {"insert at 4",
       [](cStringBuilder& b) {
         b.Append("abc");
         b.Insert(4, "x");
       },
       9, 3, 8192, "abc"},
      {"insert at -1",
       [](cStringBuilder& b) {
         b.Append("abc");
         b.Insert(-1, "x");
       },
       5, 3, 8192, "abc"},
      {"remove 1,1",
       [](cStringBuilder& b) {
         b.Append("abc");
         b.Remove(1, 1);
       },
       {},
       2,
       8192,
       "ac"},
      {"remove 2,2",
       [](cStringBuilder& b) {
         b.Append("abc");
         // The start is inside the text, but 2 + 2 = 4 passes the length of 3, so nothing is
         // removed, not even the last character.
         b.Remove(2, 2);
       },
       9, 3, 8192, "abc"},
      {"remove 3,0",
       [](cStringBuilder& b) {
         b.Append("abc");
         // A start equal to the length is accepted here because 3 + 0 does not pass the end.
         b.Remove(3, 0);
       },
       {},
       3,
       8192,
       "abc"},
      {"remove -1,1",
       [](cStringBuilder& b) {
         b.Append("abc");
         b.Remove(-1, 1);
       },
       5, 3, 8192, "abc"},
      {"remove 1,-1",
       [](cStringBuilder& b) {
         b.Append("abc");
         b.Remove(1, -1);
       },
       5, 3, 8192, "abc"},
      {"insert beyond spare and a chunk",
       [](cStringBuilder& b) {
         b.Append("abc");
         // One insertion may need several chunks at once: 3 + 20000 = 20003 characters take three
         // chunks, 24576, and the tail "bc" must move behind the inserted text.
         b.Insert(1, QString(20000, 'y'));
       },
       {},
       20003,
       24576,
       "a" + QString(20000, 'y') + "bc"},
      {"TheString empty",
       [](cStringBuilder& b) {
         b.Append("abc");
         // Assigning an empty text also gives up the storage, so the capacity returns to 0 instead
         // of staying at one chunk.
         b.TheString("");
       },
       {},
       0,
       0,
       ""},
      {"TheString 10", [](cStringBuilder& b) { b.TheString(k10); }, {}, 10, 8192, k10},
      {"AppendNL", [](cStringBuilder& b) { b.AppendNL("x"); }, {}, 3, 8192, "x\r\n"},
      {"chunk 4",
       [](cStringBuilder& b) {
         b.ChunkSize(4);
         // With chunks of 4, five characters take two chunks, hence a capacity of 8.
         b.Append("12345");
       },
       {},
       5,
       8,
       "12345"},
      {"chunk 0", [](cStringBuilder& b) { b.ChunkSize(0); }, 5, 0, 0, ""},
      {"HeapMinimize",
       [](cStringBuilder& b) {
         // These 20000 characters need 24576; once the ten-character text replaces them and the
         // heap is minimized, a single chunk must remain.
         b.Append(QString(20000, 'z'));
         b.TheString(k10);
         b.HeapMinimize();
       },
       {},
       10,
       8192,
       k10},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    cStringBuilder b;
    std::optional<long> raised;
    try {
      c.pasos(b);
    } catch (const basic::RuntimeError& e) {
      raised = e.Number();
    }
    EXPECT_EQ(raised, c.error);
    EXPECT_EQ(b.Length(), c.length);
    EXPECT_EQ(b.Capacity(), c.capacity);
    EXPECT_EQ(b.toString(), c.texto);
  }
  // The capacities in the table rest on this default, except in the rows that set their own chunk
  // size.
  EXPECT_EQ(cStringBuilder().ChunkSize(), 8192);
}

// Find answers with a position counted from 1, and 0 means not found: XYZ in "abcXYZ" is at 4.
TEST(StringBuilder, FindReportsOnlyOccurrencesWhollyInTheContent) {
  cStringBuilder b;
  b.Append("abcXYZabc");
  // If the removed tail were still searched, "Za" would be found at 6 and "abc" from 2 at 7; both
  // must give 0.
  b.Remove(6, 3);  // "abcXYZ"; the removed characters never count
  struct {
    QString buscar;
    // A negative start searches from the beginning: "abc" from -5 is found at 1.
    int desde;
    // Binary comparison tells case apart, so "xyz" is not found; text comparison finds it at 4.
    int modo;
    int posicion;
  } casos[] = {
      {"XYZ", 0, cStringBuilder::vbBinaryCompare, 4},
      {"Z", 0, cStringBuilder::vbBinaryCompare, 6},  // at the last character
      {"Za", 0, cStringBuilder::vbBinaryCompare, 0},
      {"abc", 2, cStringBuilder::vbBinaryCompare, 0},
      {"abc", -5, cStringBuilder::vbBinaryCompare, 1},
      {"xyz", 0, cStringBuilder::vbBinaryCompare, 0},
      {"xyz", 0, cStringBuilder::vbTextCompare, 4},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.buscar.toStdString() + " from " + std::to_string(c.desde));
    EXPECT_EQ(b.Find(c.buscar, c.desde, c.modo), c.posicion);
  }
}

}  // namespace
