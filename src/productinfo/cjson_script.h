#pragma once
// cJSONScript evaluates a small command language written in JSON: a list of
// texts (copied to the output) and command objects (message box, input box,
// variables, conditional, switch, literal return). Commands of other names
// are written out as "<%NAME(arguments)%>" for a later stage to replace.
#include <QHash>
#include <QString>
#include <string>

#include "productinfo/json/valor_json.h"

namespace productinfo {

class cJSONScript {
 public:
  // Parses the script and evaluates it. A script that does not parse shows
  // the "Parser Error" box with the reader's text and gives "". Other faults
  // (a root member that is a number or a Boolean, a command whose arguments
  // are not an object, ...) raise basic::RuntimeError.
  std::string Eval(const std::string& sJSON);
  // Evaluates one node; beyond 41 open evaluations it gives
  // "ERROR: Nesting level exceeded." instead.
  std::string ExecCommand(const json::ValorJSON& node);

  int Nesting() const { return nesting_; }

  static constexpr int kMaxNesting = 40;

 private:
  QString Exec(const json::ValorJSON& node);
  QString Command(const QString& name, const json::ValorJSON& value);
  QString Member(const json::ValorJSON& args, const char* key);

  QHash<QString, QString> variables_;
  int nesting_ = 0;
};

}  // namespace productinfo
