// The lenient JSON reader: trees and error texts.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
