// module_entry.h -- internal: the module object the entry points made.
#ifndef TOVIK_PEPPER_CPP_MODULE_ENTRY_H_
#define TOVIK_PEPPER_CPP_MODULE_ENTRY_H_

namespace pp {
class Module;
}

namespace pp::internal {

// CurrentModule returns the object made at initialisation, or null before it
// and after shutdown.
Module* CurrentModule();

}  // namespace pp::internal

#endif  // TOVIK_PEPPER_CPP_MODULE_ENTRY_H_
