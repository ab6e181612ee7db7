/*
 * Takes each value from its setting when that exists, even if its text is empty, then tries a
 * system source, and ends with a fixed text if that yields nothing.
 */
#include "platform/device/SystemInfo.h"

#include <unistd.h>

#include "platform/folders/FileUtil.h"
#include "platform/folders/Settings.h"

namespace platform {
namespace {

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

}  // namespace

std::string SystemInfo::deviceName() {
    if (Settings::Has("device.name")) return Settings::Get("device.name");
    // The zeroed last byte is kept from gethostname, so a name cut to fit still ends in a zero.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0 && host[0]) return host;
    return "Linux";
}

std::string SystemInfo::deviceModel() {
    if (Settings::Has("device.model")) return Settings::Get("device.model");
    if (auto text = ReadFile("/sys/class/dmi/id/product_name", 256)) {
        std::string model = Trimmed(*text);
        if (!model.empty()) return model;
    }
    return "Linux PC";
}

}  // namespace platform
