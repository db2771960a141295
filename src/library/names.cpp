// Names that come from outside (folder listings, "working_on.txt", saved files) become
// parts of paths; only a plain name may, so none can lead out of its folder.
#include "library/library.h"

namespace qv {

int plain_name(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return 0;
  return name.find('/') == std::string::npos && name.find('\0') == std::string::npos ? 1 : 0;
}

}  // namespace qv
