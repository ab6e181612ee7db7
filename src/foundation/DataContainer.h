#pragma once
// A named item list read from the XML text resource
// content/Resources/!TesselKit/Data/<Item>.xml (Config::RESOURCE_DATA_LOAD_PATH() + the item
// class). T derives from ItemData and describes its XML fields (XmlFields.h). All operations are
// static and work on the shared instance. Save, AddNewItem and the deletes serve authoring.
//
// A missing resource leaves the list as it was (empty at first); a broken one logs an error and
// leaves the list empty. Nothing is written until Save.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Config.h"
#include "foundation/ItemData.h"
#include "foundation/ItemListXml.h"
#include "platform/folders/FileUtil.h"
#include "platform/folders/Folders.h"
#include "platform/log/Log.h"

namespace TesselKit {

template <class T>
class DataContainer {
    static_assert(std::is_base_of_v<ItemData, T>, "DataContainer items derive from ItemData");

public:
    std::vector<T> data;

    // Loads the resource first when there is no instance.
    static DataContainer& Instance() {
        if (!instance) Load();
        return *instance;
    }
    static void SetInstance(std::unique_ptr<DataContainer> container) { instance = std::move(container); }

    static int Count() { return static_cast<int>(Instance().data.size()); }

    // Appends an item with ItemData's defaults and id = last item's id + 1 (1 for an empty list),
    // sorts, and returns the new item's index.
    static int AddNewItem() {
        auto& d = Instance().data;
        T item{};
        item.id = d.empty() ? 1 : d.back().id + 1;
        const int id = item.id;
        d.push_back(std::move(item));
        Sort();
        // The sort is stable, so the new item is the last of its id.
        auto it = std::upper_bound(d.begin(), d.end(), id, [](int v, const T& e) { return v < e.id; });
        return static_cast<int>(it - d.begin()) - 1;
    }

    // The item must be one of the list's own (as GetItem returns them).
    static void DeleteItem(const T* item) { DeleteItem(GetIndex(item)); }
    static void DeleteItem(int index) {
        auto& d = Instance().data;
        if (index < 0 || index >= static_cast<int>(d.size())) return;
        d.erase(d.begin() + index);
    }

    static int GetIndex(const T* item) {
        auto& d = Instance().data;
        for (std::size_t i = 0; i < d.size(); ++i)
            if (&d[i] == item) return static_cast<int>(i);
        return -1;
    }
    static int GetIndex(int ID) {
        auto& d = Instance().data;
        for (std::size_t i = 0; i < d.size(); ++i)
            if (d[i].id == ID) return static_cast<int>(i);
        return -1;
    }
    // Exact, case-sensitive.
    static int GetIndex(const std::string& name) {
        auto& d = Instance().data;
        for (std::size_t i = 0; i < d.size(); ++i)
            if (d[i].name == name) return static_cast<int>(i);
        return -1;
    }

    // Null for an index outside the list.
    static T* GetItem(int index) {
        auto& d = Instance().data;
        if (index < 0 || index >= static_cast<int>(d.size())) return nullptr;
        return &d[index];
    }
    static T* GetItemByID(int ID) { return GetItem(GetIndex(ID)); }
    static T* GetItemByName(const std::string& name) { return GetItem(GetIndex(name)); }

    static std::vector<std::string> GetNames() {
        std::vector<std::string> out;
        for (const T& e : Instance().data) out.push_back(e.name);
        return out;
    }
    static std::vector<int> GetIDs() {
        std::vector<int> out;
        for (const T& e : Instance().data) out.push_back(e.id);
        return out;
    }

    // Ascending id.
    static void Sort() {
        auto& d = Instance().data;
        std::stable_sort(d.begin(), d.end(), [](const T& a, const T& b) { return a.id < b.id; });
    }

    static std::string ClassName() { return std::string(T::kClassName); }
    // The resource Load reads: <content>/Resources/!TesselKit/Data/<Item>.xml.
    static std::filesystem::path ResourceFile() {
        return platform::Folders::ResourcesPath() / (Config::RESOURCE_DATA_LOAD_PATH() + ClassName() + Config::EXT_XML_FORMAT);
    }
    // The file Save writes: Config::RESOURCE_DATA_SAVE_PATH()/<Item>.xml, the same file.
    static std::filesystem::path SaveFile() {
        return std::filesystem::path(Config::RESOURCE_DATA_SAVE_PATH()) / (ClassName() + Config::EXT_XML_FORMAT);
    }

    // Writes the list to the container file, replacing it; false with an error line when it cannot.
    static bool Save() {
        const std::string text = ToXml(Instance().data);
        std::error_code ec;
        std::filesystem::create_directories(SaveFile().parent_path(), ec);
        std::string error;
        if (ec || !platform::WriteFileAtomic(SaveFile(), text, &error)) {
            platform::Log::Error("Cannot save " + SaveFile().string() + ": " + (ec ? ec.message() : error));
            return false;
        }
        return true;
    }

    // Reads the resource into a new list. False when it is missing (the list is kept) or broken
    // (the list is emptied, with an error line).
    static bool Load() {
        if (!instance) instance = std::make_unique<DataContainer>();
        const std::filesystem::path file = ResourceFile();
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) return false;
        std::string error;
        auto text = platform::ReadFile(file, ItemListXml::kMaxBytes, &error);
        std::optional<std::vector<T>> items;
        if (text) items = FromXml(*text, error);
        if (!items) {
            platform::Log::Error("The item list " + file.string() + " cannot be read (" + error + "); it is left empty");
            instance->data.clear();
            return false;
        }
        instance->data = std::move(*items);
        return true;
    }

    static std::string ToXml(const std::vector<T>& items) {
        const XmlFields<T> fields = Fields();
        std::vector<ItemListXml::Item> out;
        for (const T& item : items) {
            ItemListXml::Item e;
            for (const auto& f : fields.entries()) e.emplace_back(f.name, f.write(item));
            out.push_back(std::move(e));
        }
        return ItemListXml::Write(ClassName(), out);
    }

    // A field whose text is no value of its type fails the whole list.
    static std::optional<std::vector<T>> FromXml(const std::string& text, std::string& error) {
        auto parsed = ItemListXml::Read(text, ClassName(), error);
        if (!parsed) return std::nullopt;
        const XmlFields<T> fields = Fields();
        std::vector<T> items;
        for (std::size_t i = 0; i < parsed->size(); ++i) {
            T item{};
            for (const auto& [name, value] : (*parsed)[i]) {
                for (const auto& f : fields.entries()) {
                    if (f.name != name) continue;
                    if (!f.read(item, value)) {
                        error = ClassName() + " " + std::to_string(i + 1) + ": <" + name + "> has the bad value \"" + value + "\"";
                        return std::nullopt;
                    }
                    break;
                }
            }
            items.push_back(std::move(item));
        }
        return items;
    }

    // Drops the shared instance (tests).
    static void ForgetInstance() { instance.reset(); }

private:
    static XmlFields<T> Fields() {
        XmlFields<T> fields;
        T::DescribeXml(fields);
        return fields;
    }

    static inline std::unique_ptr<DataContainer> instance;
};

}  // namespace TesselKit
