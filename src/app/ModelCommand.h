#pragma once
// "kestrel model FILE [--clip NAME] [--time SECONDS] [--screenshot FILE] [--size WxH]": prints a
// glTF model's nodes, joints, clips, triangles and real size as JSON; with --screenshot it also
// draws the model headless in a lit three-quarter view at that time of that clip.
#include <iosfwd>
#include <string>
#include <vector>

namespace kestrel {

// Exit status: 0 done, 1 a bad or unreadable model, an unknown clip or no picture; 2 bad usage.
// The JSON goes to `out`, messages (one line naming the file and the reason) to `err`.
int RunModel(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kestrel
