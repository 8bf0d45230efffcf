#pragma once
// The collections the query forms hand back and forth. As in the original,
// "no collection at all" (nullptr) is kept apart from an empty one.
#include <memory>
#include <string>
#include <vector>

namespace query {

using Coleccion = std::shared_ptr<std::vector<std::string>>;

inline Coleccion NuevaColeccion() { return std::make_shared<std::vector<std::string>>(); }

}  // namespace query
