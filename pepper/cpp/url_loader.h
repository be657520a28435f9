// url_loader.h -- pp::URLLoader: the loader of a document handed to an
// element.
#ifndef TOVIK_PEPPER_CPP_URL_LOADER_H_
#define TOVIK_PEPPER_CPP_URL_LOADER_H_

#include "pepper/c/pp_types.h"

namespace pp {

// URLLoader names the host's loader resource, alive for the call it is
// passed to.
class URLLoader {
 public:
  explicit URLLoader(PP_Resource resource) : resource_(resource) {}
  PP_Resource pp_resource() const { return resource_; }

 private:
  PP_Resource resource_;
};

}  // namespace pp

#endif  // TOVIK_PEPPER_CPP_URL_LOADER_H_
