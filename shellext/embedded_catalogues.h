#pragma once
// The catalogues compiled into the library (generated from po/velmormenu at build time).
#include <span>
#include <string_view>

namespace velmor::shell {

struct EmbeddedCatalogue {
  const char* name;        // the language with "_", upper case: "EN_US"
  std::string_view bytes;  // a GNU .mo file
};

std::span<const EmbeddedCatalogue> EmbeddedCatalogues();

}  // namespace velmor::shell
