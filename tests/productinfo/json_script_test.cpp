// The JSON command interpreter, with scripted prompts.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/basic/regional.h"
#include "platform/basic/runtime_error.h"
#include "productinfo/cjson_script.h"
#include "support/scripted_prompts.h"

namespace {

using productinfo::cJSONScript;
using testsupport::ScriptedPrompts;

struct Caso {
  const char* nombre;
  std::string script;
  std::string salida;
  // Queues the boxes the script is expected to open; left null in the rows that expect none.
  std::function<void(ScriptedPrompts&)> preguntas = nullptr;
  std::optional<long> error = std::nullopt;  // the evaluation raises this
};

// Wraps one text in the given number of lists: Anidado(2) is [['x']]. In the table, 41 lists still
// evaluate to x, and 42 give the nesting message as ordinary output, not as a raised error.
std::string Anidado(int niveles) {
  return std::string(niveles, '[') + "'x'" + std::string(niveles, ']');
}

// Some rows fix rules that are easy to break. Comparisons ignore case, so 'ABC' equals 'abc' and
// case 'B' picks item 'b'. An unknown comparison type takes the false branch even for equal
// values. A numeric case matches its decimal text. An unknown command is written back in capitals
// with its argument values but without their names, so {Foo:{a:'1',b:'2'}} gives <%FOO(1,2)%>.
TEST(ScriptJSON, EvaluatesScripts) {
  const Caso casos[] = {
      {"texts and null", "['a', null, 'b']", "anullb"},
      {"set then get", "[{set:{name:'n',value:'x'}},{get:{name:'n',default:'d'}}]", "x"},
      {"get unset", "[{get:{name:'never',default:{return:'dflt'}}}]", "dflt"},
      {"if eq", "[{if:{value1:'ABC',value2:'abc',type:'eq',true:'T',false:'F'}}]", "T"},
      {"if gt", "[{if:{value1:'b',value2:'a',type:'GT',true:'T',false:'F'}}]", "T"},
      {"if lte", "[{if:{value1:'b',value2:'a',type:'lte',true:'T',false:'F'}}]", "F"},
      {"if zz", "[{if:{value1:'a',value2:'a',type:'zz',true:'T',false:'F'}}]", "F"},
      {"switch match",
       "[{switch:{default:'d',case:'B',items:[{case:'a',return:'1'},{case:'b',return:'2'}]}}]",
       "2"},
      {"switch no match", "[{switch:{default:'d',case:'z',items:[{case:'a',return:'1'}]}}]", "d"},
      {"switch numeric case", "[{switch:{default:'d',case:'1.5',items:[{case:1.5,return:'one'}]}}]",
       "one"},
      {"unknown command", "[{Foo:{a:'1',b:'2'}}]", "<%FOO(1,2)%>"},
      {"unknown with number", "[{bar:{a:1.5}}, {baz:'t'}, {qux:[1]}]",
       "<%BAR(1.5)%><%BAZ(t)%><%QUX()%>"},
      {"unicode name", "[{\"\xC3\xA9t\xC3\xA9\":'x'}]", "<%\xC3\x89T\xC3\x89(x)%>"},
      {"decimal", "[[1.5]]", "1.5"},
      {"boolean node", "[[true,false]]", "truefalse"},
      {"return", "[{return:'lit'}]", "lit"},
      {"root object", "{return:'r'}", "r"},
      {"ALERT", "[{ALERT:{message:'m',title:'t'}},'after']", "after",
       [](ScriptedPrompts& p) { p.ExpectMsgBox("m", ui::kAnswerOk, ui::kInformation, "t"); }},
      {"input", "[{input:{prompt:'p',title:'t',default:'d'}}]", "typed",
       [](ScriptedPrompts& p) { p.ExpectInputBox("p", "typed", "t"); }},
      {"parse error", "[1,", "",
       [](ScriptedPrompts& p) {
         // The box shows the reader's error text whole, its closing CR LF included, and the
         // evaluation then returns an empty text instead of the part that was read.
         p.ExpectMsgBox("Missing ']': [1,\r\n", ui::kAnswerOk, ui::kExclamation, "Parser Error");
       }},
      {"not JSON", "abc", "",
       [](ScriptedPrompts& p) {
         p.ExpectMsgBox("Invalid JSON", ui::kAnswerOk, ui::kExclamation, "Parser Error");
       }},
      {"41 levels", Anidado(41), "x"},
      {"42 levels", Anidado(42), "ERROR: Nesting level exceeded."},
      {"number at the root", "['a', 1]", "", nullptr, 424},
      {"command without an object", "[{set:'x'}]", "", nullptr, 424},
      {"return of no text", "[{return:1}]", "", nullptr, 13},
      {"null in other's arguments", "[{foo:{a:null}}]", "", nullptr, 94},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ScriptedPrompts prompts;
    // The expected boxes must be queued before Eval, which opens them while it runs.
    if (c.preguntas) c.preguntas(prompts);
    // A new interpreter for each row keeps a variable set in one row, such as n, out of the next.
    cJSONScript script;
    std::optional<long> raised;
    std::string out;
    try {
      out = script.Eval(c.script);
    } catch (const basic::RuntimeError& e) {
      raised = e.Number();
    }
    EXPECT_EQ(raised, c.error);
    // When Eval raises, out is never assigned, so those rows expect an empty text: the 'a' ahead
    // of the number at the root is lost.
    EXPECT_EQ(out, c.salida);
    // Checked after a raise as well: the depth must be unwound when an error leaves Eval.
    EXPECT_EQ(script.Nesting(), 0);
  }
}

TEST(ScriptJSON, NumbersKeepTheirPointUnderThePlantsProfile) {
  basic::ScopedRegional plant(basic::RegionalProfile::Plant());
  cJSONScript script;
  // Numbers are turned into text in two places, as a list member and as a command argument, and
  // both must ignore the regional profile.
  EXPECT_EQ(script.Eval("[[1.5], {x:{a:2.25}}]"), "1.5<%X(2.25)%>");
}

TEST(ScriptJSON, VariablesLiveAcrossEvaluations) {
  cJSONScript script;
  script.Eval("[{set:{name:'v',value:{return:'kept'}}}]");
  // The get names no default, so the text can only come from the variable that the earlier Eval
  // stored in this same object.
  EXPECT_EQ(script.Eval("[{get:{name:'v'}}]"), "kept");
}

}  // namespace
