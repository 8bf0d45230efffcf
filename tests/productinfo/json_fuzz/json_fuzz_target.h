#pragma once
// One input of the JSON fuzz target: the reader, then the interpreter with
// its boxes answered by a stub. Shared by the fuzzer and by the test that
// replays the seed corpus in every build.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/basic/runtime_error.h"
#include "platform/ui/prompts.h"
#include "productinfo/cjson_script.h"
#include "productinfo/json/json.h"

namespace jsonfuzz {

// Answers every box at once, as a user pressing OK.
class PromptsMudos : public ui::Prompts {
 public:
  int MsgBox(const std::string&, int, const std::string&) override { return ui::kAnswerOk; }
  std::string InputBox(const std::string&, const std::string&, const std::string& d) override {
    return d;
  }
  std::optional<std::string> OpenFile(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> PickFolder(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<basic::Date> PickDate(const std::string&, std::optional<basic::Date>) override {
    return std::nullopt;
  }
  ui::AccessFormResult AccessForm(const ui::AccessFormRequest& prefill) override {
    return ui::CancelledAccessForm(prefill);
  }
  void TimedMessage(const std::string&, int, const std::string&, int) override {}
};

// Runs one input; returns false when a promise of the reader is broken (the
// fuzzer then aborts).
inline bool UnaEntrada(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const json::ValorJSON root = json::ParsearJSON(text);
  const QString errors = json::ObtenerErroresJSON();
  if (errors.size() > json::kMaxErrores) return false;
  if (!root.EsVacio() && !root.EsContenedor()) return false;
  if (!root.EsContenedor() && errors != QStringLiteral("Invalid JSON")) return false;

  PromptsMudos prompts;
  ui::SetPrompts(&prompts);
  productinfo::cJSONScript script;
  try {
    script.Eval(std::string(text));
  } catch (const basic::RuntimeError&) {
    // Raised faults are the interpreter's contract.
  }
  ui::SetPrompts(nullptr);
  return script.Nesting() == 0;
}

}  // namespace jsonfuzz
