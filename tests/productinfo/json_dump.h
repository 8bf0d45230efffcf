#pragma once
// A compact dump of a JSON reading for table tests: objects {key:value,...},
// lists [a,b], texts in double quotes with \uXXXX for every unit outside
// printable ASCII, numbers as their decimal text, true, false, null, and
// "empty" for the empty value.
#include <QString>
#include <cstdio>
#include <string>

#include "productinfo/json/valor_json.h"

namespace jsontest {

inline std::string DumpText(const QString& s) {
  std::string out = "\"";
  for (QChar c : s) {
    const char16_t u = c.unicode();
    if (u >= 0x20 && u < 0x7F && u != '"' && u != '\\') {
      out += static_cast<char>(u);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(u));
      out += buf;
    }
  }
  return out + "\"";
}

inline std::string Dump(const json::ValorJSON& v) {
  using json::TipoJSON;
  switch (v.Tipo()) {
    case TipoJSON::Vacio:
      return "empty";
    case TipoJSON::Nulo:
      return "null";
    case TipoJSON::Logico:
      return v.Logico() ? "true" : "false";
    case TipoJSON::Numero:
      return v.Numero().ToString();
    case TipoJSON::Texto:
      return DumpText(v.Texto());
    case TipoJSON::Objeto: {
      std::string out = "{";
      for (const auto& [key, value] : v.Objeto().Miembros()) {
        if (out.size() > 1) out += ",";
        out += key.toStdString() + ":" + Dump(value);
      }
      return out + "}";
    }
    case TipoJSON::Lista: {
      std::string out = "[";
      for (const auto& member : v.Lista().Miembros()) {
        if (out.size() > 1) out += ",";
        out += Dump(member);
      }
      return out + "]";
    }
  }
  return "?";
}

}  // namespace jsontest
