#pragma once
// The program-wide error handler: shows an unexpected run-time error to the
// operator, appends one line to KDERR.LOG in the temporary folder and returns
// the answer (4 retry, 5 ignore, anything else leave).
#include <optional>
#include <string>

#include "platform/basic/runtime_error.h"
#include "platform/basic/steps.h"

namespace app {

// Abort/Retry/Ignore buttons with the critical-stop icon.
inline constexpr int kBotonesReportarError = 18;

// Shows the error (nothing when its number is 0) with the style `botones` and
// returns the answer of the message box (0 when nothing was shown). `rutina`
// is the failing procedure's name as the caller spells it; without it the
// title and the log line carry no routine part. Never throws: a log that
// cannot be written loses its line, the answer is returned all the same.
int ReportarError(const basic::RuntimeError& errObj, int botones = kBotonesReportarError,
                  const std::optional<std::string>& rutina = std::nullopt);

// Appends the line ReportarError would write for an error that was already
// shown to the operator in another box (`respuesta` is that box's answer).
void RegistrarErrorEnLog(const basic::RuntimeError& errObj,
                         const std::optional<std::string>& rutina, int respuesta);

// The path of the log that ReportarError appends to: TEMP/TMP as the rule
// goes, else the work folder.
std::string RutaLogErrores();

// A step-runner handler that reports every failing step through
// ReportarError with the given routine name and buttons.
basic::StepHandler ReportarErrorEnPasos(std::string rutina, int botones = kBotonesReportarError);

}  // namespace app
