#pragma once
// "kestrel rtl [--number-format arabic|farsi|english|context] [--ltr] [--width PIXELS]": converts
// right-to-left text from standard input for a left-to-right label and writes it to standard output.
#include <iosfwd>
#include <string>
#include <vector>

namespace kestrel {

// Exit status: 0 done, 2 bad usage or input that is not UTF-8 (then nothing is written to out).
int RunRtl(const std::vector<std::string>& args);
int RunRtl(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace kestrel
