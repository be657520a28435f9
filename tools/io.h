// io.h -- binary standard input and output for the tovik command.
#ifndef TOVIK_TOOLS_IO_H_
#define TOVIK_TOOLS_IO_H_

#include <string>
#include <string_view>

namespace tovik::tool {

// ReadAllInput returns every byte of standard input.
std::string ReadAllInput();

// WriteOutput writes |bytes| to standard output and reports whether all of
// them were written.
bool WriteOutput(std::string_view bytes);

// DropOneLineBreak removes one trailing "\n" or "\r\n" from |text|.
void DropOneLineBreak(std::string& text);

}  // namespace tovik::tool

#endif  // TOVIK_TOOLS_IO_H_
