/*
 * Routes prompt calls to an installed object or a lazily built Qt one, and access form requests to
 * a registered handler.
 */
#include "platform/ui/prompts.h"

#include <utility>

#include "platform/ui/qt_prompts.h"

namespace ui {

namespace {

Prompts* g_installed = nullptr;

// The local static is built on first use, so a handler can be registered even during static
// initialisation.
AccessFormHandler& AccessHandler() {
  static AccessFormHandler handler;
  return handler;
}

}  // namespace

Prompts::~Prompts() = default;

Prompts& GetPrompts() {
  if (g_installed != nullptr) {
    return *g_installed;
  }
  static QtPrompts qt_prompts;
  return qt_prompts;
}

void SetPrompts(Prompts* prompts) { g_installed = prompts; }

void SetAccessFormHandler(AccessFormHandler handler) { AccessHandler() = std::move(handler); }

AccessFormResult ShowAccessForm(const AccessFormRequest& prefill) {
  const AccessFormHandler& handler = AccessHandler();
  if (!handler) {
    return CancelledAccessForm(prefill);
  }
  return handler(prefill);
}

}  // namespace ui
