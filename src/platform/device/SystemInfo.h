#pragma once
// What the app may know of the device: its name and model. Settings "device.name" and
// "device.model" replace them (tests of tablet layouts set a tablet's model).
#include <string>

namespace platform {

class SystemInfo {
public:
    // "device.name", else the host name, else "Linux".
    static std::string deviceName();
    // "device.model", else the machine's product name, else "Linux PC".
    static std::string deviceModel();
};

}  // namespace platform
