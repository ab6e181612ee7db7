#pragma once
// "kestrel track --targets DIR --camera SOURCE [--frames N] [--json FILE] [--view]": runs the
// card tracker alone and writes one JSON line per processed frame.
#include <iosfwd>
#include <string>
#include <vector>

namespace kestrel {

// Exit status: 0 done, 1 nothing to track with (no usable target, camera or output file),
// 2 bad usage. JSON lines go to --json FILE, else to `out`; messages go to `err`.
int RunTrack(const std::vector<std::string>& args);
int RunTrack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kestrel
