// The lenient JSON reader: trees and error texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json_dump.h"
#include "platform/basic/regional.h"
#include "productinfo/json/json.h"

namespace {

using jsontest::Dump;

struct Caso {
  std::string texto;
  std::string arbol;    // "nothing" when no root comes back
  std::string errores;  // exact, CR LF included
};

std::string Leer(const std::string& texto, std::string* errores) {
  const json::ValorJSON raiz = json::ParsearJSON(std::string_view(texto));
  *errores = json::ObtenerErroresJSON().toStdString();
  return raiz.EsContenedor() ? Dump(raiz) : (raiz.EsVacio() ? "nothing" : "not a container");
}

const std::string kRest300(300, 'x');

const Caso kCasos[] = {
    {"{'a':1,'b':[true,null,'x']}", "{a:1,b:[true,null,\"x\"]}", ""},
    {"( /* note */ {\"a\":1})", "{a:1}", ""},
    {"// line comment\r\n[1 /* in */ 2]", "[1,2]", ""},
    {"[1 2 3]", "[1,2,3]", ""},
    {"{'a':1 'b':2}", "{a:1,b:2}", ""},
    {"{a:1}", "{a:1}", ""},
    {"{\"a\":1}", "{a:1}", ""},
    {"{'a':1}", "{a:1}", ""},
    {"{'first name':1}", "{firstname:1}", ""},
    {"{'a:b':1}", "{a:b:1}", ""},
    {"[\"\\u00e9\\q\\/\\n\"]", "[\"\\u00e9q/\\u000a\"]", ""},
    {"['it\\'s \"q\"', \"\\\"\"]", "[\"it's \\u0022q\\u0022\",\"\\u0022\"]", ""},
    {"[\"\\u00zz\"]", "[\"\\u0000\"]", ""},
    {"[\"a\\bz\"]", "[\"a\\u0008z\"]", ""},
    {"[\"a\\fz\"]", "[\"a\\u000cz\"]", ""},
    {"[\"a\\rz\"]", "[\"a\\u000dz\"]", ""},
    {"[\"a\\tz\"]", "[\"a\\u0009z\"]", ""},
    {"[\"\\u00FF\"]", "[\"\\u00ff\"]", ""},
    {"[\"\\u00ff\"]", "[\"\\u00ff\"]", ""},
    {"[\"\\uABCD\\uEFab\\ucdef\"]", "[\"\\uabcd\\uefab\\ucdef\"]", ""},
    {"[\"\\ud83d\\ude00\", \"\xF0\x9F\x98\x80\", \"\\ud83d\"]",
     "[\"\\ud83d\\ude00\",\"\\ud83d\\ude00\",\"\\ud83d\"]", ""},
    {"[\"abc", "[\"abc\"]", "Missing ']': [\"abc\r\n"},
    {"{\"first\":1,\"second\":2,\"third\":3", "{first:1,second:2,third:empty}",
     "Missing '}': \"second\":2,\"third\":3\r\n"},
    {"{\"a\":1,\"a\":2,\"b\":3}", "{a:1}",
     "This key is already associated with an element of this collection: a\r\n"},
    {"[1,]", "[1]", "Type mismatch: ]\r\n"},
    {"abc", "nothing", "Invalid JSON"},
    {"", "nothing", "Invalid JSON"},
    {"[-12.50e1, 1.50, 0.00, 1e28]", "[-125,1.5,0,10000000000000000000000000000]", ""},
    {"{\"a\":1,}", "{a:1,}:empty}", "Missing '}': {\"a\":1,}\r\n"},
    {"[1", "[empty]", "Missing ']': [1\r\n"},
    {"[True]", "[]", "Type mismatch: True]\r\n"},
    {"[1,2..3,4]", "[1]", "Type mismatch: ,4]\r\n"},
    {"[79228162514264337593543950335]", "[79228162514264337593543950335]", ""},
    {"[79228162514264337593543950336]", "[]", "Overflow: ]\r\n"},
    {"[tru]", "[false]", "Invalid Boolean at position 2 : tru]\r\n"},
    {"[1,nul,2]", "[1,empty]", "Invalid null value at position 4 : nul,2]\r\n"},
    {"{\"a\":[1,x,2],\"b\":3}", "{a:[1]}", "Type mismatch: x,2],\"b\":3}\r\nType mismatch: a\r\n"},
    {"{\"a\":{\"b\":[tru]},\"c\":1}", "{a:{b:[false]}}",
     "Invalid Boolean at position 12 : tru]},\"c\":1}\r\nInvalid Boolean: b\r\n"
     "Invalid Boolean: a\r\n"},
    {"{\"a\" 1}", "{a:1}", "Invalid Key at position 6 : a\r\n"},
    {"[t" + kRest300 + "]", "[false]",
     "Invalid Boolean at position 2 : t" + kRest300.substr(0, 199) + "...\r\n"},
};

TEST(LectorJSON, TreesAndErrorTexts) {
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.texto);
    std::string errores;
    EXPECT_EQ(Leer(c.texto, &errores), c.arbol);
    EXPECT_EQ(errores, c.errores);
  }
}

TEST(LectorJSON, ThePlantsRegionalProfileChangesNothing) {
  basic::ScopedRegional plant(basic::RegionalProfile::Plant());
  std::string errores;
  EXPECT_EQ(Leer("{\"p\":1234.5,\"q\":[-12.50e1]}", &errores), "{p:1234.5,q:[-125]}");
  EXPECT_EQ(errores, "");
}

TEST(LectorJSON, ASecondParseStartsWithAnEmptyErrorTextAndABomIsDropped) {
  std::string errores;
  Leer("abc", &errores);
  EXPECT_EQ(Leer("\xEF\xBB\xBF[1]", &errores), "[1]");
  EXPECT_EQ(errores, "");
  // The re-entrant reading leaves the program-wide text alone.
  const json::LecturaJSON propia = json::LeerJSON(std::string_view("[1,]"));
  EXPECT_EQ(propia.errores.toStdString(), "Type mismatch: ]\r\n");
  EXPECT_EQ(json::ObtenerErroresJSON().toStdString(), "");
}

TEST(LectorJSON, DepthIsBoundedAndEveryContainerAroundRecordsItsLine) {
  std::string errores;
  const std::string ok = std::string(512, '[') + std::string(512, ']');
  EXPECT_EQ(Leer(ok, &errores).size(), 1024u);
  EXPECT_EQ(errores, "");

  const std::string deep = std::string(513, '[') + std::string(513, ']');
  Leer(deep, &errores);
  EXPECT_TRUE(errores.starts_with("Nesting too deep at position 513\r\n")) << errores.substr(0, 80);
  // One line for the refused container, one for each of the 512 around it.
  std::size_t lines = 0;
  for (std::size_t p = errores.find("\r\n"); p != std::string::npos;
       p = errores.find("\r\n", p + 2))
    ++lines;
  EXPECT_EQ(lines, 513u);

  const std::string bomb(100000, '[');
  const json::LecturaJSON r = json::LeerJSON(std::string_view(bomb));
  EXPECT_TRUE(r.raiz.EsLista());
  EXPECT_LE(r.errores.size(), json::kMaxErrores);
}

TEST(LectorJSON, AFloodOfBadLiteralsGivesABoundedErrorText) {
  std::string flood = "{";
  for (int i = 0; flood.size() < 400000; ++i) flood += "k" + std::to_string(i) + ":t ";
  flood += "}";
  const json::LecturaJSON r = json::LeerJSON(std::string_view(flood));
  EXPECT_TRUE(r.raiz.EsObjeto());
  EXPECT_EQ(r.errores.size(), json::kMaxErrores);
}

TEST(LectorJSON, ObjectsFindTheirKeysSmallAndLarge) {
  std::string text = "{";
  for (int i = 0; i < 100; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += "\"k5\":0}";
  const json::LecturaJSON r = json::LeerJSON(std::string_view(text));
  const json::ObjetoJSON& o = r.raiz.Objeto();
  EXPECT_EQ(o.Count(), 100);
  EXPECT_EQ(r.raiz["k99"].ComoLong(), 99);
  EXPECT_EQ(r.raiz["k5"].ComoLong(), 5);
  EXPECT_TRUE(r.raiz["nope"].EsVacio());
  EXPECT_EQ(o.Keys().front(), "k0");
  EXPECT_EQ(r.errores.toStdString(),
            "This key is already associated with an element of this collection: k5\r\n");
}

// An object of `n` members "k0":0 ... whose member at position `repetido`
// takes the key of the member at `original` (written `como`, so that bare
// and quoted keys meet), as the text of a member of an object or as a root.
std::string ObjetoConRepetida(int n, int original, int repetido, const std::string& como = "") {
  std::string texto = "{";
  for (int m = 0; m < n; ++m) {
    const std::string clave = m == repetido
                                  ? (como.empty() ? "\"k" + std::to_string(original) + "\"" : como)
                                  : "\"k" + std::to_string(m) + "\"";
    // Commas are optional: every third member goes without one.
    if (m > 0) texto += m % 3 == 0 ? " " : ",";
    texto += clave + ":" + std::to_string(m);
  }
  return texto + "}";
}

const std::string kRepetida = "This key is already associated with an element of this collection";

// Wherever a repeated key stands, before or past the members that a small
// object scans and past every growth of a large one's table, the object keeps
// the members before it and stops there, with one line that names the key.
TEST(LectorJSON, ARepeatedKeyStopsItsObjectWhereverItStands) {
  struct Tamano {
    int n;
    std::vector<int> originales;  // empty: every position before the repeat
  };
  const Tamano tamanos[] = {{2, {}},
                            {9, {}},
                            {10, {}},
                            {11, {}},
                            {12, {}},
                            {17, {}},
                            {33, {}},
                            {34, {}},
                            {66, {}},
                            {70, {}},
                            {300, {0, 1, 7, 8, 9, 10, 11, 31, 32, 33, 63, 64, 65, 127, 128, 200}}};
  for (const Tamano& t : tamanos) {
    std::vector<int> originales = t.originales;
    if (originales.empty())
      for (int o = 0; o + 1 < t.n; ++o) originales.push_back(o);
    for (int original : originales) {
      for (int repetido = original + 1; repetido < t.n; ++repetido) {
        const json::LecturaJSON r =
            json::LeerJSON(std::string_view(ObjetoConRepetida(t.n, original, repetido)));
        const std::string donde = std::to_string(t.n) + " members, k" + std::to_string(original) +
                                  " again at " + std::to_string(repetido);
        ASSERT_TRUE(r.raiz.EsObjeto()) << donde;
        ASSERT_EQ(r.raiz.Objeto().Count(), repetido) << donde;
        ASSERT_EQ(r.raiz["k" + QString::number(repetido - 1)].ComoLong(), repetido - 1) << donde;
        ASSERT_EQ(r.raiz["k" + QString::number(original)].ComoLong(), original) << donde;
        ASSERT_EQ(r.errores.toStdString(), kRepetida + ": k" + std::to_string(original) + "\r\n")
            << donde;
      }
    }
  }
}

// The same key bare, in either quote and with blanks is one key; an object
// inside another keeps its own keys, so a key of the object around it or of a
// sibling is no repeat; a repeat inside a nested object, past its tenth member
// and past the tenth of the object around it, stops both, each with its line.
TEST(LectorJSON, RepeatedKeysInNestedObjectsAndInEveryQuote) {
  for (const char* como : {"k11", "'k11'", "\"k 11\"", "' k1 1 '"}) {
    SCOPED_TRACE(como);
    const json::LecturaJSON r =
        json::LeerJSON(std::string_view(ObjetoConRepetida(20, 11, 15, como)));
    EXPECT_EQ(r.raiz.Objeto().Count(), 15);
    EXPECT_EQ(r.errores.toStdString(), kRepetida + ": k11\r\n");
  }

  // Fourteen outer members "o0"..., each an object of the same 12 keys k0...:
  // no repeat anywhere.
  std::string limpio = "{";
  for (int m = 0; m < 14; ++m)
    limpio += "\"o" + std::to_string(m) + "\":" + ObjetoConRepetida(12, 0, -1) + ",";
  limpio += "\"k3\":{\"o3\":1,\"k3\":2}}";
  const json::LecturaJSON sin = json::LeerJSON(std::string_view(limpio));
  EXPECT_EQ(sin.errores.toStdString(), "");
  EXPECT_EQ(sin.raiz.Objeto().Count(), 15);
  EXPECT_EQ(sin.raiz["o13"]["k11"].ComoLong(), 11);

  // The twelfth outer member holds an object that repeats k10 at its 14th.
  for (int exterior : {3, 11, 12, 40}) {
    SCOPED_TRACE(exterior);
    std::string texto = "{";
    for (int m = 0; m < exterior; ++m)
      texto += "\"o" + std::to_string(m) + "\":[" + std::to_string(m) + "] ";
    texto += "\"o" + std::to_string(exterior) +
             "\":{\"x\":1,\"inner\":" + ObjetoConRepetida(16, 10, 13) + "},\"after\":1}";
    const json::LecturaJSON r = json::LeerJSON(std::string_view(texto));
    EXPECT_EQ(r.errores.toStdString(), kRepetida + ": k10\r\n" + kRepetida + ": inner\r\n" +
                                           kRepetida + ": o" + std::to_string(exterior) + "\r\n");
    ASSERT_TRUE(r.raiz.EsObjeto());
    EXPECT_EQ(r.raiz.Objeto().Count(), exterior + 1);
    EXPECT_EQ(r.raiz["o" + QString::number(exterior)]["inner"].Objeto().Count(), 13);
    EXPECT_TRUE(r.raiz["after"].EsVacio());
  }
}

}  // namespace
