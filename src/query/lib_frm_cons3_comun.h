#pragma once
// What the files of the pick list (Lib_FrmCons3) share: positions given in
// twips as pixels and back, and texts between the toolkit and the system.
#include <QString>
#include <cmath>
#include <string>

#include "app/form_state.h"

namespace query::lista {

inline int Px(double twips) { return static_cast<int>(std::lround(twips / app::kTwipsPorPixel)); }
inline double Tw(int pixels) { return static_cast<double>(pixels) * app::kTwipsPorPixel; }

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }

}  // namespace query::lista
