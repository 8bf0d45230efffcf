/*
 * Evaluates JSON command scripts into text. Eval parses the source and passes its containers to
 * Exec, which turns a node into text by its type and hands each member of an object to Command.
 * Command evaluates most arguments through Member, which calls Exec again, so a command can stand
 * wherever an argument is expected. Variables live in the object and outlast one Eval, so a later
 * script on the same instance sees what an earlier one set. The nesting counter is shared by all
 * of these calls and bounds their recursion.
 */
#include "productinfo/cjson_script.h"

#include "platform/basic/runtime_error.h"
#include "platform/ui/prompts.h"
#include "productinfo/json/json.h"

namespace productinfo {

using json::TipoJSON;
using json::ValorJSON;

namespace {

[[noreturn]] void ObjectRequired() { throw basic::RuntimeError(424, "Object required"); }

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The arguments of a command of the table: an object, or the evaluation ends.
const ValorJSON& Argumentos(const ValorJSON& value) {
  if (!value.EsObjeto()) ObjectRequired();
  return value;
}

// Restores the nesting counter on every way out, a raised error included.
class Nivel {
 public:
  explicit Nivel(int& counter) : counter_(counter), saved_(counter) { ++counter_; }
  ~Nivel() { counter_ = saved_; }
  Nivel(const Nivel&) = delete;
  Nivel& operator=(const Nivel&) = delete;

 private:
  int& counter_;
  int saved_;
};

}  // namespace

std::string cJSONScript::Eval(const std::string& sJSON) {
  const ValorJSON root = json::ParsearJSON(std::string_view(sJSON));
  const QString errors = json::ObtenerErroresJSON();
  // A root that is neither an object nor a list ends here too, even when the reader reported no
  // error.
  if (!errors.isEmpty() || !root.EsContenedor()) {
    ui::GetPrompts().MsgBox(errors.toStdString(), ui::kExclamation, "Parser Error");
    return {};
  }
  const int saved = nesting_;
  QString out;
  try {
    if (root.EsObjeto()) {
      // A root object runs as one command node.
      out = Exec(root);
    } else {
      // The root list is stricter than a nested one: a number here raises 424, while Exec writes
      // the same number out as text inside an inner list.
      for (const ValorJSON& member : root.Lista().Miembros()) {
        if (member.EsNulo())
          out += QStringLiteral("null");
        else if (member.EsTexto())
          out += member.Texto();
        else if (member.EsContenedor())
          out += Exec(member);
        else
          ObjectRequired();
      }
    }
  } catch (...) {
    nesting_ = saved;
    throw;
  }
  return out.toStdString();
}

std::string cJSONScript::ExecCommand(const ValorJSON& node) { return Exec(node).toStdString(); }

// Each argument read this way costs one nesting level, and any command inside it takes effect at
// this moment.
QString cJSONScript::Member(const ValorJSON& args, const char* key) { return Exec(args[key]); }

QString cJSONScript::Exec(const ValorJSON& node) {
  // The test precedes the increment: the outermost call sees 0 and one that sees 40 still runs,
  // making 41 open levels. The message is an ordinary result, so callers append, compare or store
  // it like any other text.
  if (nesting_ > kMaxNesting) return QStringLiteral("ERROR: Nesting level exceeded.");
  Nivel nivel(nesting_);
  switch (node.Tipo()) {
    case TipoJSON::Nulo:
      return QStringLiteral("null");
    case TipoJSON::Texto:
      return node.Texto();
    case TipoJSON::Logico:
      return node.Logico() ? QStringLiteral("true") : QStringLiteral("false");
    case TipoJSON::Objeto: {
      QString out;
      // An object may hold several commands; their outputs are joined in member order.
      for (const auto& [key, value] : node.Objeto().Miembros()) out += Command(key, value);
      return out;
    }
    case TipoJSON::Lista: {
      QString out;
      for (const ValorJSON& member : node.Lista().Miembros()) out += Exec(member);
      return out;
    }
    case TipoJSON::Vacio:
      return {};
    case TipoJSON::Numero:
      return node.ComoTexto();  // always "." as the decimal point
  }
  return {};
}

QString cJSONScript::Command(const QString& name, const ValorJSON& value) {
  // Command names match in any letter case.
  const QString command = name.toLower();
  if (command == QStringLiteral("alert")) {
    const ValorJSON& args = Argumentos(value);
    const QString message = Member(args, "message");
    const QString title = Member(args, "title");
    ui::GetPrompts().MsgBox(message.toStdString(), ui::kInformation, title.toStdString());
    return {};
  }
  if (command == QStringLiteral("input")) {
    const ValorJSON& args = Argumentos(value);
    const QString prompt = Member(args, "prompt");
    const QString title = Member(args, "title");
    const QString def = Member(args, "default");
    return Q(
        ui::GetPrompts().InputBox(prompt.toStdString(), title.toStdString(), def.toStdString()));
  }
  if (command == QStringLiteral("switch")) {
    const ValorJSON& args = Argumentos(value);
    // The default is evaluated before the items are looked at, so a command inside it runs even
    // when a case matches.
    QString result = Member(args, "default");
    const QString wanted = Member(args, "case").toLower();
    const ValorJSON& items = args["items"];
    if (items.EsLista()) {
      for (const ValorJSON& item : items.Lista().Miembros()) {
        if (!item.EsObjeto()) ObjectRequired();
        // An item's case is taken as plain text, not evaluated, and compared without regard to
        // letter case. The first match wins, and only its return is evaluated.
        if (item["case"].ComoTexto().toLower() == wanted) {
          result = Member(item, "return");
          break;
        }
      }
    }
    return result;
  }
  if (command == QStringLiteral("set")) {
    const ValorJSON& args = Argumentos(value);
    // The name is taken literally and is case-sensitive; setting it again replaces the earlier
    // value.
    const QString var = args["name"].ComoTexto();
    variables_.insert(var, Member(args, "value"));
    return {};
  }
  if (command == QStringLiteral("get")) {
    const ValorJSON& args = Argumentos(value);
    QString out = Exec(ValorJSON(variables_.value(args["name"].ComoTexto())));
    // An empty result brings in the default, so a variable set to empty text also falls back to
    // it. The default is evaluated only then.
    if (out.isEmpty()) out = Member(args, "default");
    return out;
  }
  if (command == QStringLiteral("if")) {
    const ValorJSON& args = Argumentos(value);
    const QString first = Member(args, "value1");
    const QString second = Member(args, "value2");
    const QString type = args["type"].ComoTexto().toLower();
    bool holds = false;
    // Only eq ignores letter case. The others order the texts character by character, not as
    // numbers: with "10" and "9", lt holds because "1" sorts before "9". An unknown type leaves
    // the condition false.
    if (type == QStringLiteral("eq"))
      holds = first.toLower() == second.toLower();
    else if (type == QStringLiteral("gt"))
      holds = first > second;
    else if (type == QStringLiteral("lt"))
      holds = first < second;
    else if (type == QStringLiteral("gte"))
      holds = first >= second;
    else if (type == QStringLiteral("lte"))
      holds = first <= second;
    // Only the chosen branch is evaluated, so a set or an input in the other one has no effect.
    return Member(args, holds ? "true" : "false");
  }
  if (command == QStringLiteral("return")) {
    // The text must be literal, as a nested command is not evaluated here. It does not stop the
    // script: members after it still run.
    if (!value.EsTexto()) throw basic::RuntimeError(basic::err::kTypeMismatch, "Type mismatch");
    return value.Texto();
  }
  // Any other name: a placeholder for a later stage.
  QString args;
  // Arguments are written without being evaluated, and their keys are dropped: {"foo": {"a": "x",
  // "b": "y"}} gives <%FOO(x,y)%>. A list gives empty parentheses.
  if (value.EsObjeto()) {
    bool first = true;
    for (const auto& member : value.Objeto().Miembros()) {
      if (!first) args += u',';
      args += member.second.ComoTexto();
      first = false;
    }
  } else if (!value.EsLista()) {
    args = value.ComoTexto();
  }
  return QStringLiteral("<%") + name.toUpper() + QStringLiteral("(") + args + QStringLiteral(")%>");
}

}  // namespace productinfo
